/*
 * Gives the header row and then one CSV record for each entry. The order of the values in entry()
 * has to match CsvColumns(), since nothing else ties a value to its column.
 */
#include "formats/CsvEntries.h"

#include "formats/Csv.h"
#include "text/TextForm.h"

namespace natport {
namespace {

// Padding comes off before the apostrophe is decided on: " =1" would otherwise hide its "=" behind
// the blank.
QString Text(const QString& field)
{
    return SpreadsheetCell(UnpaddedField(field));
}

} // namespace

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
    // The numbers are numbers to a spreadsheet too: "-3" stays a number.
    return CsvRecord({QString::number(number), Text(r.FirstName), Text(r.LastName),
                      PlainNumber(r.Day), PlainNumber(r.Month), PlainNumber(r.Year),
                      Text(r.HomePhone), Text(r.BusinessPhone), Text(r.Email)});
}

} // namespace natport
