#include "CsvEntries.h"

#include "Csv.h"
#include "TextForm.h"

namespace natport {

QStringList CsvColumns()
{
    return {
        QStringLiteral("Number"),    QStringLiteral("FirstName"),     QStringLiteral("LastName"),
        QStringLiteral("Day"),       QStringLiteral("Month"),         QStringLiteral("Year"),
        QStringLiteral("HomePhone"), QStringLiteral("BusinessPhone"), QStringLiteral("Email")};
}

QByteArray EntriesAsCsv(const QList<BirthdayRecord>& records)
{
    QByteArray out = CsvRecord(CsvColumns());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const BirthdayRecord& r = records[i];
        out += CsvRecord({QString::number(i + 1), TrimmedField(r.FirstName),
                          TrimmedField(r.LastName), PlainNumber(r.Day), PlainNumber(r.Month),
                          PlainNumber(r.Year), TrimmedField(r.HomePhone),
                          TrimmedField(r.BusinessPhone), TrimmedField(r.Email)});
    }
    return out;
}

} // namespace natport
