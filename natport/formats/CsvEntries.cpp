#include "formats/CsvEntries.h"

#include "formats/Csv.h"
#include "text/TextForm.h"

namespace natport {

QStringList CsvColumns()
{
    return {
        QStringLiteral("Number"),    QStringLiteral("FirstName"),     QStringLiteral("LastName"),
        QStringLiteral("Day"),       QStringLiteral("Month"),         QStringLiteral("Year"),
        QStringLiteral("HomePhone"), QStringLiteral("BusinessPhone"), QStringLiteral("Email")};
}

QByteArray CsvWriter::begin()
{
    return CsvRecord(CsvColumns());
}

QByteArray CsvWriter::entry(qint32 number, const BirthdayRecord& r, QStringList&)
{
    return CsvRecord({QString::number(number), TrimmedField(r.FirstName), TrimmedField(r.LastName),
                      PlainNumber(r.Day), PlainNumber(r.Month), PlainNumber(r.Year),
                      TrimmedField(r.HomePhone), TrimmedField(r.BusinessPhone),
                      TrimmedField(r.Email)});
}

QByteArray EntriesAsCsv(const QList<BirthdayRecord>& records)
{
    CsvWriter writer;
    QStringList notes;
    return WriteEntries(writer, records, notes);
}

} // namespace natport
