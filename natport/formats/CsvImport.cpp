#include "formats/CsvImport.h"

#include "FieldText.h"

#include "formats/Csv.h"
#include "formats/ImportFormats.h"
#include "text/BirthdayText.h"
#include "text/DateProblems.h"
#include "text/TextForm.h"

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
        quoted.append(u'"' + fieldtext::OneLineText(header[i]) + u'"');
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

// What a Google Contacts telephone type ("* Home", "Work Fax", "Mobile")
// makes of its number.
CsvField PhoneOfType(const QString& type)
{
    const auto has = [&type](const char16_t* word) {
        return type.contains(QString::fromUtf16(word), Qt::CaseInsensitive);
    };
    if (has(u"fax") || has(u"pager"))
        return CsvField::NotVoice;
    if (has(u"home"))
        return CsvField::Home;
    if (has(u"work"))
        return CsvField::Business;
    if (has(u"mobile") || has(u"cell"))
        return CsvField::Mobile;
    return CsvField::OtherPhone;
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
    QList<std::pair<CsvField, QString>> phones; // kind, number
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
        case CsvField::Email: e.email = cell; break;
        case CsvField::Home:
        case CsvField::Business:
        case CsvField::Mobile:
        case CsvField::OtherPhone:
        case CsvField::NotVoice:
            if (!cell.trimmed().isEmpty())
                phones.append({c.field, cell.trimmed()});
            break;
        case CsvField::PhoneValue:
            for (const QString& number : Several(cell))
                phones.append({PhoneOfType(phoneTypes.value(c.group)), number});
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
                      .arg(fieldtext::OneLineText(day), fieldtext::OneLineText(month),
                           fieldtext::OneLineText(year));
            return false;
        }
        if (const QString problem = ImportedDateProblem(e.day, e.month, e.year);
            !problem.isEmpty()) {
            why = QStringLiteral("its birthday \"%1\", \"%2\", \"%3\" cannot be stored: %4")
                      .arg(day, month, year, problem);
            return false;
        }
    } else {
        const QString text = fieldtext::OneLineText(birthday.trimmed());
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

    // The home field takes a home number, else a mobile one, else one of no
    // place; the business field a business number; fax and pager numbers
    // neither.
    const auto first = [&phones](CsvField kind) {
        for (qsizetype i = 0; i < phones.size(); ++i) {
            if (phones[i].first == kind)
                return i;
        }
        return qsizetype(-1);
    };
    qsizetype home = first(CsvField::Home);
    if (home < 0)
        home = first(CsvField::Mobile);
    if (home < 0)
        home = first(CsvField::OtherPhone);
    const qsizetype business = first(CsvField::Business);
    if (home >= 0)
        e.homePhone = phones[home].second;
    if (business >= 0)
        e.businessPhone = phones[business].second;
    for (qsizetype i = 0; i < phones.size(); ++i) {
        const auto& [kind, number] = phones[i];
        if (i == home || i == business)
            continue;
        if (kind == CsvField::NotVoice)
            notes.append(QStringLiteral("%1: the fax or pager number %2 is not imported")
                             .arg(e.source, fieldtext::OneLineText(number)));
        else
            notes.append(QStringLiteral("%1: the telephone number %2 is not imported: the %3 "
                                        "field takes %4")
                             .arg(e.source, fieldtext::OneLineText(number),
                                  kind == CsvField::Business ? QStringLiteral("business phone")
                                                             : QStringLiteral("home phone"),
                                  fieldtext::OneLineText(
                                      kind == CsvField::Business ? e.businessPhone : e.homePhone)));
    }
    for (const QString& address : emails) {
        if (e.email.trimmed().isEmpty())
            e.email = address;
        else
            notes.append(QStringLiteral("%1: the e-mail address %2 is not imported: the entry "
                                        "has one e-mail field")
                             .arg(e.source, fieldtext::OneLineText(address)));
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
        if (const QString option = ColumnsOptionFor(header.fields);
            map.isEmpty() && !option.isEmpty())
            error += QStringLiteral("; to read it, say which column holds which field: %1")
                         .arg(fieldtext::OneLineText(option));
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
                                     .arg(fieldtext::OneLineText(header.fields[i])));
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

namespace {

class WholeCsvReader final : public EntryReader
{
public:
    WholeCsvReader(ImportInput& input, const ImportOptions& options, ImportReport& report)
        : m_input(input), m_options(options), m_report(report)
    {
    }

    Step next(ImportedEntry& entry) override
    {
        if (!m_read) {
            m_read = true;
            QByteArray bytes;
            QByteArray line;
            while (m_input.nextLine(line)) {
                bytes += line;
                bytes += m_input.lineEnd() == "\r" ? QByteArray("\n") : m_input.lineEnd();
            }
            if (m_input.failed())
                return fail(QStringLiteral("cannot read on after line %1: %2")
                                .arg(m_input.lineNumber())
                                .arg(m_input.error()));
            const QString chosen =
                m_options.encoding.isEmpty() ? m_input.markedEncoding() : m_options.encoding;
            ImportReading reading;
            QString error;
            if (!ReadCsvInput(PreparedInput(bytes, chosen), m_options.columns, reading, error))
                return fail(error);
            m_windows1252 = reading.readAsWindows1252;
            for (const QString& note : reading.notes) {
                if (note.contains(QStringLiteral(" skipped: ")))
                    m_report.skip(note);
                else
                    m_report.note(note);
            }
            if (m_windows1252)
                m_report.readAsWindows1252(QStringLiteral("line 1"));
            m_entries = std::move(reading.entries);
        }
        if (m_next >= m_entries.size())
            return Step::End;
        entry = m_entries[m_next++];
        return Step::Entry;
    }

private:
    ImportInput& m_input;
    const ImportOptions& m_options;
    ImportReport& m_report;
    bool m_read = false;
    bool m_windows1252 = false;
    QList<ImportedEntry> m_entries;
    qsizetype m_next = 0;
};

} // namespace

std::unique_ptr<EntryReader> MakeCsvReader(ImportInput& input, const ImportOptions& options,
                                           ImportReport& report)
{
    return std::make_unique<WholeCsvReader>(input, options, report);
}

bool ReadCsvEntries(const QString& text, ImportReading& reading, QString& error)
{
    InputBytes input;
    input.bytes = text.toUtf8();
    input.encoding = QStringLiteral("UTF-8");
    return ReadCsvInput(input, {}, reading, error);
}

} // namespace natport
