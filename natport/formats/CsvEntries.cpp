#include "CsvEntries.h"

#include "Csv.h"
#include "TextForm.h"

#include <array>
#include <map>

namespace natport {
namespace {

enum Column { Number, First, Last, Day, Month, Year, Home, Business, Email, ColumnCount };

QString Key(const QString& name)
{
    QString key;
    for (const QChar c : name) {
        if (c != u' ' && c != u'-' && c != u'_')
            key += c.toLower();
    }
    return key;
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

bool ReadCsvEntries(const QString& text, ImportReading& reading, QString& error)
{
    QList<CsvRow> rows;
    if (!ParseCsv(text, rows, error))
        return false;
    if (rows.isEmpty()) {
        error = QStringLiteral("no header row");
        return false;
    }

    std::map<QString, Column> known;
    const QStringList names = CsvColumns();
    for (int c = 0; c < ColumnCount; ++c)
        known.emplace(Key(names[c]), Column(c));

    std::array<qsizetype, ColumnCount> at;
    at.fill(-1);
    const CsvRow& header = rows.first();
    for (qsizetype i = 0; i < header.fields.size(); ++i) {
        const auto it = known.find(Key(header.fields[i]));
        if (it == known.end()) {
            reading.notes.append(QStringLiteral("line %1: column \"%2\" is not read")
                                     .arg(header.line)
                                     .arg(header.fields[i]));
            continue;
        }
        if (at[it->second] >= 0) {
            error = QStringLiteral("line %1: column %2 appears twice")
                        .arg(header.line)
                        .arg(names[it->second]);
            return false;
        }
        at[it->second] = i;
    }
    QStringList missing;
    for (const Column c : {First, Last, Day, Month}) {
        if (at[c] < 0)
            missing.append(names[c]);
    }
    if (!missing.isEmpty()) {
        error = QStringLiteral("line %1: the header row has no column %2")
                    .arg(header.line)
                    .arg(missing.join(QStringLiteral(", ")));
        return false;
    }

    for (qsizetype r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        const auto cell = [&](Column c) {
            return at[c] >= 0 && at[c] < row.fields.size() ? row.fields[at[c]] : QString();
        };
        ImportedEntry e;
        e.source = QStringLiteral("line %1").arg(row.line);
        e.firstName = cell(First);
        e.lastName = cell(Last);
        e.homePhone = cell(Home);
        e.businessPhone = cell(Business);
        e.email = cell(Email);
        if (e.firstName.trimmed().isEmpty() && e.lastName.trimmed().isEmpty()) {
            reading.skip(QStringLiteral("%1 skipped: it has no name").arg(e.source));
            continue;
        }
        e.source =
            QStringLiteral("%1 (%2)").arg(e.source, (e.firstName + u' ' + e.lastName).simplified());
        const QString& who = e.source;
        if (cell(Day).trimmed().isEmpty() || cell(Month).trimmed().isEmpty()) {
            reading.skip(QStringLiteral("%1 skipped: it has no birthday").arg(who));
            continue;
        }
        bool numbers = ReadPlainNumber(cell(Day), e.day) && ReadPlainNumber(cell(Month), e.month);
        if (numbers && !cell(Year).trimmed().isEmpty())
            numbers = ReadPlainNumber(cell(Year), e.year);
        if (!numbers) {
            reading.skip(QStringLiteral("%1 skipped: its birthday \"%2\", \"%3\", \"%4\" is not "
                                        "three numbers")
                             .arg(who, cell(Day), cell(Month), cell(Year)));
            continue;
        }
        reading.entries.append(e);
    }
    return true;
}

} // namespace natport
