/*
 * Writes entries as CSV records under the header row of CsvColumns(), whose order CsvEntryRecord()
 * has to follow. The texts go out without an apostrophe before a formula character; quoting is
 * left to CsvRecord().
 */
#include "CsvExport.h"

#include "Csv.h"
#include "CsvEntries.h"
#include "TextForm.h"

namespace natport {
namespace {

class CsvWriter final : public EntryWriter
{
public:
    QByteArray start() override { return CsvRecord(CsvColumns()); }
    QByteArray entry(qsizetype number, const BirthdayRecord& record, QStringList&) override
    {
        return CsvEntryRecord(number, record);
    }
};

} // namespace

QByteArray CsvEntryRecord(qsizetype number, const BirthdayRecord& r)
{
    return CsvRecord({QString::number(number), TrimmedField(r.FirstName), TrimmedField(r.LastName),
                      PlainNumber(r.Day), PlainNumber(r.Month), PlainNumber(r.Year),
                      TrimmedField(r.HomePhone), TrimmedField(r.BusinessPhone),
                      TrimmedField(r.Email)});
}

// The settings are not used: this form is the same under all of them.
std::unique_ptr<EntryWriter> MakeCsvWriter(const ExportSettings&)
{
    return std::make_unique<CsvWriter>();
}

} // namespace natport
