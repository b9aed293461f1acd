#include "CsvImport.h"

#include "BirthdayText.h"
#include "Csv.h"
#include "DateProblems.h"
#include "MessageText.h"
#include "TextForm.h"

#include <QMap>

#include <algorithm>

namespace natport {
namespace {

QString SeparatorName(QChar separator)
{
    if (separator == u';')
        return QStringLiteral("semicolons");
    if (separator == u'\t')
        return QStringLiteral("tabs");
    return QStringLiteral("commas");
}

QString ColumnsFound(const QStringList& header)
{
    constexpr qsizetype shown = 12;
    QStringList quoted;
    for (qsizetype i = 0; i < header.size() && i < shown; ++i) {
        quoted.append(u'"' + OnOneLine(header[i]) + u'"');
    }
    QString text = quoted.join(QStringLiteral(", "));
    if (header.size() > shown)
        text += QStringLiteral(" and %1 more").arg(header.size() - shown);
    return text;
}

// The order of day and month in a layout's slashed dates: what the file's own
// dates show (a first number above 12 is a day), else the user's language.
DateOrder OrderOfDates(const QList<CsvRow>& rows, const CsvLayout& layout, bool& fromLocale)
{
    fromLocale = false;
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < layout.columns.size(); ++i) {
            if (layout.columns[i].field == CsvField::Birthday)
                return i;
        }
        return qsizetype(-1);
    }();
    bool dayFirst = false;
    bool monthFirst = false;
    for (qsizetype r = 1; at >= 0 && r < rows.size(); ++r) {
        const int hint = DateOrderHint(rows[r].fields.value(at));
        dayFirst = dayFirst || hint == 1;
        monthFirst = monthFirst || hint == 2;
    }
    if (dayFirst != monthFirst)
        return dayFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
    fromLocale = true;
    return LocaleDateOrder();
}

bool PhoneIsOfType(const QString& type, const char16_t* wanted)
{
    return type.contains(QString::fromUtf16(wanted), Qt::CaseInsensitive);
}

QStringList Several(const QString& cell)
{
    QStringList values;
    for (const QString& v : cell.split(QStringLiteral(":::"))) {
        if (!v.trimmed().isEmpty())
            values.append(v.trimmed());
    }
    return values;
}

// Reads one row into `e`; false, with `why`, when it cannot be an entry.
bool ReadRow(const CsvRow& row, const CsvLayout& layout, DateOrder order, ImportedEntry& e,
             QStringList& notes, QString& why, bool& slashed)
{
    QString middle;
    QString fullName;
    QString birthday;
    QString day;
    QString month;
    QString year;
    QList<std::pair<QString, QString>> phones; // type, number
    QStringList emails;
    QMap<int, QString> phoneTypes;
    for (qsizetype i = 0; i < layout.columns.size(); ++i) {
        if (layout.columns[i].field == CsvField::PhoneType)
            phoneTypes[layout.columns[i].group] = FromSpreadsheetCell(row.fields.value(i));
    }
    for (qsizetype i = 0; i < layout.columns.size(); ++i) {
        const QString cell = FromSpreadsheetCell(row.fields.value(i));
        const CsvColumn& c = layout.columns[i];
        switch (c.field) {
        case CsvField::None:
        case CsvField::Number:
        case CsvField::PhoneType: break;
        case CsvField::First: e.firstName = cell; break;
        case CsvField::Middle: middle = cell; break;
        case CsvField::Last: e.lastName = cell; break;
        case CsvField::FullName: fullName = cell; break;
        case CsvField::Day: day = cell; break;
        case CsvField::Month: month = cell; break;
        case CsvField::Year: year = cell; break;
        case CsvField::Birthday: birthday = cell; break;
        case CsvField::Home: e.homePhone = cell; break;
        case CsvField::Business: e.businessPhone = cell; break;
        case CsvField::Email: e.email = cell; break;
        case CsvField::OtherPhone:
            if (!cell.trimmed().isEmpty())
                phones.append({QString(), cell.trimmed()});
            break;
        case CsvField::PhoneValue:
            for (const QString& number : Several(cell))
                phones.append({phoneTypes.value(c.group), number});
            break;
        case CsvField::EmailValue: emails += Several(cell); break;
        }
    }
    if (!middle.trimmed().isEmpty())
        e.firstName = (e.firstName.trimmed() + u' ' + middle.trimmed()).trimmed();
    if (e.firstName.trimmed().isEmpty() && e.lastName.trimmed().isEmpty()) {
        // As a vCard's FN: the last word is the last name.
        const QString full = fullName.simplified();
        const qsizetype blank = full.lastIndexOf(u' ');
        e.firstName = blank < 0 ? full : full.left(blank);
        e.lastName = blank < 0 ? QString() : full.mid(blank + 1);
    }

    if (e.firstName.trimmed().isEmpty() && e.lastName.trimmed().isEmpty()) {
        why = QStringLiteral("it has no name");
        return false;
    }
    e.source =
        QStringLiteral("%1 (%2)").arg(e.source, (e.firstName + u' ' + e.lastName).simplified());

    if (!day.trimmed().isEmpty() || !month.trimmed().isEmpty() || birthday.trimmed().isEmpty()) {
        if (day.trimmed().isEmpty() || month.trimmed().isEmpty()) {
            why = QStringLiteral("it has no birthday");
            return false;
        }
        bool numbers = ReadPlainNumber(day, e.day) && ReadPlainNumber(month, e.month);
        if (numbers && !year.trimmed().isEmpty())
            numbers = ReadPlainNumber(year, e.year);
        if (!numbers) {
            why = QStringLiteral("its birthday \"%1\", \"%2\", \"%3\" is not three numbers")
                      .arg(OnOneLine(day), OnOneLine(month), OnOneLine(year));
            return false;
        }
        if (const QString problem = ImportedDateProblem(e.day, e.month, e.year);
            !problem.isEmpty()) {
            why = QStringLiteral("its birthday \"%1\", \"%2\", \"%3\" cannot be stored: %4")
                      .arg(day, month, year, problem);
            return false;
        }
    } else {
        const QString text = OnOneLine(birthday.trimmed());
        switch (ReadBirthdayText(text, order, e.day, e.month, e.year)) {
        case BirthdayTextForm::Empty: why = QStringLiteral("it has no birthday"); return false;
        case BirthdayTextForm::NoDate:
            why = QStringLiteral("its birthday \"%1\" is no date").arg(text);
            return false;
        case BirthdayTextForm::TwoDigitYear:
            why = QStringLiteral("its birthday \"%1\" has a two-digit year").arg(text);
            return false;
        case BirthdayTextForm::Slashed: slashed = true; break;
        case BirthdayTextForm::Date: break;
        }
        if (const QString problem = ImportedDateProblem(e.day, e.month, e.year);
            !problem.isEmpty()) {
            why = QStringLiteral("its birthday \"%1\" cannot be stored: %2").arg(text, problem);
            return false;
        }
    }

    QStringList others;
    for (const auto& [type, number] : phones) {
        if (PhoneIsOfType(type, u"home") && e.homePhone.trimmed().isEmpty())
            e.homePhone = number;
        else if (PhoneIsOfType(type, u"work") && e.businessPhone.trimmed().isEmpty())
            e.businessPhone = number;
        else
            others.append(number);
    }
    for (const QString& number : others) {
        if (e.homePhone.trimmed().isEmpty())
            e.homePhone = number;
        else if (e.businessPhone.trimmed().isEmpty())
            e.businessPhone = number;
        else
            notes.append(QStringLiteral("%1: the telephone number %2 is not imported: both "
                                        "telephone fields are taken")
                             .arg(e.source, OnOneLine(number)));
    }
    for (const QString& address : emails) {
        if (e.email.trimmed().isEmpty())
            e.email = address;
        else
            notes.append(QStringLiteral("%1: the e-mail address %2 is not imported: the entry "
                                        "has one e-mail field")
                             .arg(e.source, OnOneLine(address)));
    }
    return true;
}

} // namespace

QChar SniffedCsvSeparator(const QString& text)
{
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\n' || c == u'\r')
            break;
        else if (c == u',')
            ++commas;
        else if (c == u';')
            ++semicolons;
        else if (c == u'\t')
            ++tabs;
    }
    if (semicolons > commas && semicolons >= tabs)
        return u';';
    if (tabs > commas && tabs > semicolons)
        return u'\t';
    return u',';
}

bool ReadCsvInput(const InputBytes& input, const CsvColumnMap& map, ImportReading& reading,
                  QString& error)
{
    const QString text = DecodedText(input.bytes, input.encoding);
    if (input.guessed)
        reading.readAsWindows1252 = true;
    const QChar separator = SniffedCsvSeparator(text);
    QList<CsvRow> rows;
    if (!ParseCsv(text, rows, error, separator))
        return false;
    if (rows.isEmpty()) {
        error = QStringLiteral("no header row");
        return false;
    }

    const CsvRow& header = rows.first();
    CsvLayout layout;
    QString why;
    if (!FindCsvLayout(header.fields, map, layout, why)) {
        error = QStringLiteral("line %1: %2; it has the columns %3, parted by %4")
                    .arg(header.line)
                    .arg(why, ColumnsFound(header.fields), SeparatorName(separator));
        return false;
    }
    if (separator != u',')
        reading.notes.append(QStringLiteral("line %1: the columns are parted by %2")
                                 .arg(header.line)
                                 .arg(SeparatorName(separator)));
    if (!layout.noteUnread) {
        reading.notes.append(QStringLiteral("line %1: the columns are those of a CSV file from %2")
                                 .arg(header.line)
                                 .arg(layout.name));
    }
    for (qsizetype i = 0; layout.noteUnread && i < header.fields.size(); ++i) {
        if (layout.columns[i].field == CsvField::None)
            reading.notes.append(QStringLiteral("line %1: column \"%2\" is not read")
                                     .arg(header.line)
                                     .arg(OnOneLine(header.fields[i])));
    }

    bool fromLocale = false;
    const DateOrder order =
        layout.localeDates ? OrderOfDates(rows, layout, fromLocale) : LocaleDateOrder();
    bool slashedFromLocale = false;

    for (qsizetype r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        ImportedEntry e;
        e.source = QStringLiteral("line %1").arg(row.line);
        // Even an empty field too many: "1,5" in a Day column before an empty
        // last column would otherwise move every later field along.
        if (row.fields.size() > header.fields.size()) {
            reading.skip(QStringLiteral("%1 skipped: it has %2 fields where the header row has "
                                        "%3 (a decimal comma outside quotes parts a number "
                                        "in two)")
                             .arg(e.source)
                             .arg(row.fields.size())
                             .arg(header.fields.size()));
            continue;
        }
        // What spreadsheets write for the empty rows below a table.
        if (std::all_of(row.fields.begin(), row.fields.end(),
                        [](const QString& f) { return f.trimmed().isEmpty(); }))
            continue;
        bool slashed = false;
        if (!ReadRow(row, layout, order, e, reading.notes, why, slashed)) {
            reading.skip(QStringLiteral("%1 skipped: %2").arg(e.source, why));
            continue;
        }
        if (fromLocale && slashed && e.day <= 12 && e.month <= 12 && e.day != e.month)
            slashedFromLocale = true;
        reading.entries.append(e);
    }
    if (slashedFromLocale)
        reading.notes.append(QStringLiteral("the dates of column Birthday are read as %1, the "
                                            "order of the user's language")
                                 .arg(order == DateOrder::DayFirst
                                          ? QStringLiteral("day/month/year")
                                          : QStringLiteral("month/day/year")));
    return true;
}

bool ReadCsvEntries(const QString& text, ImportReading& reading, QString& error)
{
    InputBytes input;
    input.bytes = text.toUtf8();
    input.encoding = QStringLiteral("UTF-8");
    return ReadCsvInput(input, {}, reading, error);
}

} // namespace natport
