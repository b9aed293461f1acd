/*
 * Turns a CSV input into imported entries, handed out one per call of next(). The first call reads
 * the header row: it finds the separator, matches the column names to a layout and settles the
 * order of day and month, for which it may read rows ahead into a queue. Later calls empty that
 * queue before they read on, and each row goes through readRow, which checks and decodes its
 * cells, and then ReadRow, which fills the entry. A row that cannot be used is skipped, with a
 * line in the report unless it is blank, while a failure of the input, the header or the date
 * order ends the import.
 */
#include "formats/CsvImport.h"

#include "FieldText.h"

#include "formats/Csv.h"
#include "formats/CsvColumnsHint.h"
#include "formats/ImportFormats.h"
#include "formats/NameReadings.h"
#include "formats/PhoneChoice.h"
#include "text/BirthdayText.h"
#include "text/DateProblems.h"
#include "text/TextForm.h"
#include "text/ValueText.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace natport {
namespace {

// Knows the three separators SniffedCsvSeparator can return; a character that is neither a
// semicolon nor a tab is called commas.
QString SeparatorName(QChar separator)
{
    if (separator == u';')
        return QStringLiteral("semicolons");
    if (separator == u'\t')
        return QStringLiteral("tabs");
    return QStringLiteral("commas");
}

// Used for the error about an unknown header, so a wide table is cut short: 15 columns give the
// first 12 in quotes and then " and 3 more".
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

// Column names, quoted, as one line: "A", "B" and "C"; the first 40 of more.
QString NamesList(const QStringList& names)
{
    constexpr qsizetype shown = 40;
    QStringList quoted;
    for (qsizetype i = 0; i < names.size() && i < shown; ++i)
        quoted.append(u'"' + fieldtext::OneLineText(names[i]) + u'"');
    if (names.size() > shown)
        return quoted.join(QStringLiteral(", ")) +
               QStringLiteral(" and %1 more").arg(names.size() - shown);
    // The list must hold at least one name here, as takeLast needs an element. Callers see to that
    // by testing the size first. With one name the rest is empty and the name stands alone,
    // without "and".
    const QString last = quoted.takeLast();
    return quoted.isEmpty() ? last
                            : quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// What a telephone column of the layout, or a Google Contacts type ("* Home",
// "Work Fax", "Mobile"), makes of its number.
PhoneKind KindOf(CsvField field, const QString& type)
{
    // The type text matters for PhoneValue alone, so callers with the other fields pass an empty
    // one. OtherPhone has no case of its own and becomes Plain through the default.
    switch (field) {
    case CsvField::Home: return PhoneKind::Home;
    case CsvField::Business: return PhoneKind::Work;
    case CsvField::Mobile: return PhoneKind::Mobile;
    case CsvField::NotVoice: return PhoneKind::NotVoice;
    case CsvField::PhoneValue: return PhoneKindOfLabel(type);
    default: return PhoneKind::Plain;
    }
}

// Splits a cell that packs several values with ":::" between them: "a ::: b" gives "a" and "b".
// Blank parts are dropped, so an empty cell gives an empty list and its callers add nothing.
QStringList Several(const QString& cell)
{
    QStringList values;
    for (const QString& v : cell.split(QStringLiteral(":::"))) {
        if (!v.trimmed().isEmpty())
            values.append(v.trimmed());
    }
    return values;
}

// The first Birthday column, or -1 when the layout has none, as with separate Day and Month
// columns. Callers test for -1 or rely on value() giving an empty cell for it.
qsizetype BirthdayColumn(const CsvLayout& layout)
{
    for (qsizetype i = 0; i < layout.columns.size(); ++i) {
        if (layout.columns[i].field == CsvField::Birthday)
            return i;
    }
    return -1;
}

// Reads one row into `e`; false, with `why`, when it cannot be an entry.
bool ReadRow(const QStringList& cells, const QStringList& header, const CsvLayout& layout,
             DateOrder order, bool yearFirst, ImportedEntry& e, ImportReport& report, QString& why,
             bool& slashed)
{
    QString middle;
    QString fullName;
    QString firstReading;
    QString lastReading;
    QString birthday;
    QString day;
    QString month;
    QString year;
    QList<OfferedPhone> phones;
    QStringList emails;
    // The types are collected in a pass of their own, keyed by group, because a number's type
    // column may stand to the right of the number. In a single pass such a number would be filed
    // without its type.
    QMap<int, QString> phoneTypes;
    for (qsizetype i = 0; i < layout.columns.size(); ++i) {
        if (layout.columns[i].field == CsvField::PhoneType)
            phoneTypes[layout.columns[i].group] = cells.value(i);
    }
    for (qsizetype i = 0; i < layout.columns.size(); ++i) {
        // A row may be shorter than the header; value() then gives an empty string, so missing
        // cells at the end read like empty ones.
        const QString& cell = cells.value(i);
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
            // The test is on what UnpaddedField leaves of the cell, but the number is stored as it
            // stands in the cell. The column's own name goes along as its label.
            if (!UnpaddedField(cell).isEmpty())
                phones.append({KindOf(c.field, {}), cell, header.value(i).trimmed()});
            break;
        case CsvField::PhoneValue: {
            // A group without a type column gives an empty type here. Every number packed into the
            // cell shares the one type.
            const QString type = phoneTypes.value(c.group);
            for (const QString& number : Several(cell))
                phones.append({KindOf(c.field, type), number, type.trimmed()});
            break;
        }
        case CsvField::EmailValue: emails += Several(cell); break;
        case CsvField::FirstReading: firstReading = cell; break;
        case CsvField::LastReading: lastReading = cell; break;
        }
    }
    // There is no field for a middle name, so it joins the first: "Anna" and "Maria" become "Anna
    // Maria". The outer trim removes the space left over when the first name is empty.
    if (!middle.trimmed().isEmpty())
        e.firstName = (e.firstName.trimmed() + u' ' + middle.trimmed()).trimmed();
    // The full name is a last resort, used when neither name column gave anything. A middle name
    // has already been moved into the first name by now, so it also keeps the full name from being
    // used.
    if (e.firstName.trimmed().isEmpty() && e.lastName.trimmed().isEmpty()) {
        NameFromFullName(e, fullName);
    }

    if (e.firstName.trimmed().isEmpty() && e.lastName.trimmed().isEmpty()) {
        why = QStringLiteral("it has no name");
        return false;
    }
    // Has to come after the name is settled and before the notes further down that quote e.source.
    NameTheSource(e);
    PreferReadings(e, firstReading, lastReading, report);

    // Separate day and month cells win over a Birthday cell as soon as either is filled, and then
    // both are needed. A year alone does not count: with only Year and Birthday filled, the
    // Birthday cell is read. With all of them empty this branch reports the missing birthday.
    if (!day.trimmed().isEmpty() || !month.trimmed().isEmpty() || birthday.trimmed().isEmpty()) {
        if (day.trimmed().isEmpty() || month.trimmed().isEmpty()) {
            why = QStringLiteral("it has no birthday");
            return false;
        }
        // Filled by ReadBirthdayNumbers when it has something to say about how it read the cells;
        // the row is still imported and the text becomes a note.
        QString read;
        if (!ReadBirthdayNumbers(day, month, year, e.day, e.month, e.year, why, &read))
            return false;
        if (!read.isEmpty())
            report.note(QStringLiteral("%1: %2").arg(e.source, read));
    } else {
        const QString text = fieldtext::OneLineText(birthday.trimmed());
        // The \1 asks for the same sign in both places, so "3/4/1990" and "3-4-1990" match but
        // "3/4-1990" does not. Under ymd the order passed in is day first, so without this test
        // such a date would be read that way although the user said the year leads.
        static const QRegularExpression yearLast(
            QStringLiteral("^\\d{1,2}([/-])\\d{1,2}\\1\\d{4}$"));
        if (yearFirst && yearLast.match(text).hasMatch()) {
            why = QStringLiteral("its birthday \"%1\" does not begin with its year, as "
                                 "--date-order ymd says the dates do")
                      .arg(text);
            return false;
        }
        switch (ReadBirthdayText(text, order, e.day, e.month, e.year)) {
        case BirthdayTextForm::Empty: why = QStringLiteral("it has no birthday"); return false;
        case BirthdayTextForm::NoDate:
            why = QStringLiteral("its birthday \"%1\" is no date").arg(text);
            return false;
        case BirthdayTextForm::TwoDigitYear:
            why = QStringLiteral("its birthday \"%1\" has a two-digit year").arg(text);
            return false;
        // Tells the caller that the order of day and month mattered for this date, so that it can
        // mention an order taken from the user's language.
        case BirthdayTextForm::Slashed: slashed = true; break;
        case BirthdayTextForm::Date: break;
        }
        // Reached for the two forms that gave a date; having the form of a date does not yet mean
        // that it can be stored.
        if (const QString problem = ImportedDateProblem(e.day, e.month, e.year);
            !problem.isEmpty()) {
            why = QStringLiteral("its birthday \"%1\" cannot be stored: %2").arg(text, problem);
            return false;
        }
    }

    // Left until the birthday has been accepted, so that a row skipped for its date does not also
    // leave lines about numbers or addresses that were not imported.
    ChoosePhones(phones, e, report);
    for (const QString& address : emails) {
        // A filled Email column keeps its place. Otherwise the first address found becomes the
        // entry's, and each further one is reported instead of being lost silently.
        if (e.email.trimmed().isEmpty())
            e.email = address;
        else
            report.leftOutEmail(
                QStringLiteral("%1: the e-mail address %2 is not imported: the entry "
                               "has one e-mail field")
                    .arg(e.source, fieldtext::OneLineText(address)));
    }
    return true;
}

// The rows read for the sample of a --columns hint: at most this many, and
// this many bytes.
constexpr qsizetype kHintRows = 200;
constexpr qsizetype kHintBytes = qsizetype(1) << 20;

// The rows read ahead of the first entry, to learn the order of day and
// month that the file's dates are in: at most this many, and this many bytes.
constexpr qsizetype kLookAheadRows = 20000;
constexpr qsizetype kLookAheadBytes = qsizetype(16) << 20;

// Reads a CSV input row by row. Only where a layout's slashed dates may be in
// either order are rows read ahead (bounded) until one shows the order.
class CsvReader final : public EntryReader
{
public:
    // The comma is a placeholder until start() knows the real separator and replaces m_records.
    // The callback captures this, so the reader must stay at one address, and the input, options
    // and report are held by reference and must outlive it.
    CsvReader(ImportInput& input, const ImportOptions& options, ImportReport& report)
        : m_input(input), m_options(options), m_report(report),
          m_records([this](QByteArray& line, QByteArray& end,
                           bool& cut) { return nextLine(line, end, cut); },
                    ',')
    {
    }

    // Loops until there is an entry, the end or a failure, so callers do not see skipped rows as
    // steps. The header is read on the first call, which means that header errors come from here
    // and not from construction.
    Step next(ImportedEntry& entry) override
    {
        if (!m_started) {
            m_started = true;
            if (!start())
                return Step::Failed;
        }
        while (true) {
            Row row;
            // Rows read ahead come first and in their order in the file. Damaged ones are queued
            // too and reported only when their turn comes, which keeps the report in file order.
            if (!m_ahead.isEmpty()) {
                row = m_ahead.takeFirst();
            } else {
                const CsvRecords::Got got = m_records.next(row.record, row.why);
                if (got == CsvRecords::Got::End)
                    return end();
                if (got == CsvRecords::Got::Failed)
                    return fail(row.why);
                row.damaged = got == CsvRecords::Got::Damaged;
            }
            if (row.damaged) {
                m_report.damaged(damagedLine(row.why));
                continue;
            }
            ImportedEntry e;
            if (readRow(row.record, e)) {
                entry = e;
                return Step::Entry;
            }
            // readRow returns false both for a row that is left out and for a failure that ends
            // the import; whether error() is set tells the two apart.
            if (!error().isEmpty())
                return Step::Failed;
        }
    }

private:
    // A record with the outcome of reading it, so that a row taken from the queue is handled just
    // like one read directly. The reason in why is used when damaged is set.
    struct Row
    {
        CsvRawRecord record;
        bool damaged = false;
        QString why;
    };

    // The input's lines, the first one (read to find the separator) again.
    bool nextLine(QByteArray& line, QByteArray& end, bool& cut)
    {
        // Gives the stored first line back once, with the line end and cut mark saved along with
        // it, since m_input keeps those for the line it read last.
        if (m_held) {
            m_held = false;
            line = m_firstLine;
            end = m_firstEnd;
            cut = m_firstCut;
            return true;
        }
        // False stands for the end of the input and for a read error alike; end() asks m_input
        // which of them it was.
        if (!m_input.nextLine(line))
            return false;
        end = m_input.lineEnd();
        cut = m_input.lineCut();
        return true;
    }

    static QString damagedLine(const QString& why)
    {
        // "line 7: text after ..." as "line 7 skipped as damaged: text after ...".
        const qsizetype colon = why.indexOf(QStringLiteral(": "));
        return colon < 0 ? why
                         : QStringLiteral("%1 skipped as damaged: %2")
                               .arg(why.left(colon), why.mid(colon + 2));
    }

    // Keeps a read error from passing as the end of the file, which would make a partly read input
    // look complete.
    Step end()
    {
        if (m_input.failed())
            return fail(QStringLiteral("cannot read on after line %1: %2")
                            .arg(m_input.lineNumber())
                            .arg(m_input.error()));
        return Step::End;
    }

    // The user's option comes first, then the encoding the input itself is marked with, then
    // UTF-8.
    QString encoding() const
    {
        if (!m_options.encoding.isEmpty())
            return m_options.encoding;
        return m_input.markedEncoding().isEmpty() ? QStringLiteral("UTF-8")
                                                  : m_input.markedEncoding();
    }

    // One cell as text; a cell whose bytes are no text in its character set
    // is left out with a line that names it.
    QString cell(const CsvRawRecord& record, qsizetype i, const QString& column)
    {
        const QByteArray bytes = record.fields.value(i);
        if (bytes.isEmpty())
            return {};
        // True when the user or the input's mark named the character set; otherwise encoding() is
        // merely the UTF-8 default, and ReadValueBytes is told so.
        const bool forced = !m_options.encoding.isEmpty() || !m_input.markedEncoding().isEmpty();
        QString text;
        switch (ReadValueBytes(bytes, encoding(), forced, text)) {
        case ValueReading::Text: return FromSpreadsheetCell(text);
        // The value is kept, and the report records the line so that the user can check the
        // letters.
        case ValueReading::ReadAsWindows1252:
            m_report.readAsWindows1252(QStringLiteral("line %1").arg(record.line));
            return FromSpreadsheetCell(text);
        case ValueReading::Spoiled: break;
        }
        const QString line =
            QStringLiteral("line %1: column \"%2\" holds \"%3\", which is not valid "
                           "%4; it is left out")
                .arg(record.line)
                .arg(fieldtext::OneLineText(column), fieldtext::OneLineText(text), encoding());
        // A set the user named that does not hold the bytes: something in the
        // file could not be read.
        if (!m_options.encoding.isEmpty())
            m_report.spoiled(line);
        else
            m_report.note(line);
        return {};
    }

    // The steps build on each other: the separator is needed to split the header, the header to
    // find the layout, and the layout to decide whether rows must be read ahead for the dates. On
    // false an error has been set through fail().
    bool start()
    {
        // The separator is the one the first line uses most.
        if (!m_input.nextLine(m_firstLine)) {
            fail(m_input.failed() ? m_input.error() : QStringLiteral("no header row"));
            return false;
        }
        m_firstEnd = m_input.lineEnd();
        m_firstCut = m_input.lineCut();
        m_held = true;
        // Latin-1 turns each byte into one character and cannot fail, so the separator can be
        // found before the cells are decoded. In UTF-8 text the quotes, commas, semicolons and
        // tabs keep their single-byte values.
        m_separator = SniffedCsvSeparator(QString::fromLatin1(m_firstLine));
        // A fresh record reader with the right separator. As m_held is set, it gets the first line
        // again and parses it as the header. The cast to char loses nothing, because the separator
        // is one of three ASCII characters.
        m_records = CsvRecords([this](QByteArray& line, QByteArray& end,
                                      bool& cut) { return nextLine(line, end, cut); },
                               static_cast<char>(m_separator.unicode()));

        CsvRawRecord header;
        QString why;
        switch (m_records.next(header, why)) {
        case CsvRecords::Got::Record: break;
        case CsvRecords::Got::End: fail(QStringLiteral("no header row")); return false;
        case CsvRecords::Got::Damaged:
        case CsvRecords::Got::Failed: fail(why); return false;
        }
        m_firstLine.clear();
        // The columns have no names yet, so a message about a bad header cell names it by its
        // position, counted from 1. An undecodable name becomes empty but keeps its place, so that
        // later columns still line up with their cells.
        for (qsizetype i = 0; i < header.fields.size(); ++i)
            m_header.append(cell(header, i, QStringLiteral("%1").arg(i + 1)).trimmed());

        if (!FindCsvLayout(m_header, m_options.columns, m_layout, why)) {
            QString error = QStringLiteral("line %1: %2; it has the columns %3, parted by %4")
                                .arg(header.line)
                                .arg(why, ColumnsFound(m_header), SeparatorName(m_separator));
            // A user who already wrote the option gets the plain error. Taking the sample uses up
            // rows of the input, which is acceptable here because the import ends with this error.
            if (m_options.columns.isEmpty())
                error += hintLines(header.line);
            fail(error);
            return false;
        }
        if (m_separator != u',')
            m_report.note(QStringLiteral("line %1: the columns are parted by %2")
                              .arg(header.line)
                              .arg(SeparatorName(m_separator)));
        // Such a layout is announced by its name, and the loop below then collects nothing, so its
        // unread columns are not listed.
        if (!m_layout.noteUnread)
            m_report.note(QStringLiteral("line %1: the columns are those of a CSV file from %2")
                              .arg(header.line)
                              .arg(m_layout.name));
        QStringList unread;
        // Relies on the layout having one column for each header cell, in the same order.
        for (qsizetype i = 0; m_layout.noteUnread && i < m_header.size(); ++i) {
            if (m_layout.columns[i].field == CsvField::None)
                unread.append(m_header[i]);
        }
        if (unread.size() == 1)
            m_report.note(QStringLiteral("line %1: column \"%2\" is not read")
                              .arg(header.line)
                              .arg(fieldtext::OneLineText(unread.first())));
        else if (unread.size() > 1)
            m_report.note(QStringLiteral("line %1: the columns %2 are not read")
                              .arg(header.line)
                              .arg(NamesList(unread)));
        // Comes last because it needs the layout and may already take data rows from the input.
        return settleDateOrder();
    }

    // For a header row no layout reads: the --columns option to write, with
    // the lines that say which of it is guessed and which columns it leaves
    // unread, from the names and the values of the rows below (a bounded
    // sample).
    QString hintLines(qsizetype line)
    {
        QList<QStringList> rows;
        qsizetype bytes = 0;
        while (rows.size() < kHintRows && bytes < kHintBytes) {
            CsvRawRecord record;
            QString why;
            const CsvRecords::Got got = m_records.next(record, why);
            // A read failure merely ends the sample: the caller is about to report the unknown
            // header, and the rows gathered so far still help with the hint.
            if (got == CsvRecords::Got::End || got == CsvRecords::Got::Failed)
                break;
            if (got == CsvRecords::Got::Damaged)
                continue;
            QStringList cells;
            for (const QByteArray& field : record.fields) {
                // The fixed 16 bounds wide tables with little in them: rows of 1,000 empty cells
                // count 16,000 each and end the sample after 66 rows instead of 200. The limits
                // are tested before a row is read, so the last row may go past them.
                bytes += field.size() + 16; // an empty cell costs too
                cells.append(quietCell(field).trimmed());
            }
            rows.append(cells);
        }
        const CsvColumnsHint hint = ColumnsHintFor(m_header, rows);
        // Without an option to suggest, the error stays as it is, with the columns found.
        if (hint.option.isEmpty())
            return {};
        QString text =
            hint.isTemplate
                ? QStringLiteral("; to read it, say which column holds which field, with "
                                 "FirstName, LastName, Day, Month, Year, Birthday, HomePhone, "
                                 "BusinessPhone or Email in place of each FIELD, leaving out "
                                 "the columns that hold none: %1")
                : QStringLiteral("; to read it, say which column holds which field: %1");
        // The further lines are formatted on their own before they are appended, so a "%1" inside
        // a column name put in here is not taken for a placeholder.
        text = text.arg(fieldtext::OneLineText(hint.option));
        if (!hint.guesses.isEmpty())
            text += QStringLiteral("\nline %1: guessed in that option, to be checked: %2")
                        .arg(line)
                        .arg(fieldtext::OneLineText(hint.guesses.join(QStringLiteral(", "))));
        if (!hint.unread.isEmpty())
            text += QStringLiteral("\nline %1: that option leaves the column%2 %3 unread")
                        .arg(line)
                        .arg(hint.unread.size() == 1 ? QString() : QStringLiteral("s"),
                             NamesList(hint.unread));
        return text;
    }

    // A cell as text for the sample of a hint: empty when it is no text in
    // the input's character set.
    QString quietCell(const QByteArray& bytes) const
    {
        // Decodes as cell() does but writes nothing to the report, since these rows are a sample
        // and are not imported.
        const bool forced = !m_options.encoding.isEmpty() || !m_input.markedEncoding().isEmpty();
        QString text;
        return ReadValueBytes(bytes, encoding(), forced, text) == ValueReading::Spoiled
                   ? QString()
                   : FromSpreadsheetCell(text);
    }

    // The order of day and month in the layout's slashed dates: fixed by the
    // layout, or what the file's own dates show (a first number above 12 is a
    // day), else the user's language.
    bool settleDateOrder()
    {
        if (!m_options.dateOrder.isEmpty()) {
            // The user's word decides; "ymd" leaves day and month after the
            // year, where no order is in doubt.
            m_order = m_options.dateOrder == u"mdy" ? DateOrder::MonthFirst : DateOrder::DayFirst;
            // With the order given by the user, neither the note about the language's order nor
            // the check for dates that contradict it applies.
            m_fromLocale = false;
            return true;
        }
        // The layout's own order if it has one, else the user's language as a preliminary answer
        // that the rows read ahead may overturn.
        m_order = m_layout.dateOrder.value_or(LocaleDateOrder());
        m_fromLocale = !m_layout.dateOrder;
        const qsizetype at = BirthdayColumn(m_layout);
        // Nothing to look for when the layout fixes the order, when its dates do not depend on the
        // language, or when there is no Birthday column. m_lookedAhead then stays false, which
        // also turns off the check in readRow.
        if (m_layout.dateOrder || !m_layout.localeDates || at < 0)
            return true;
        qsizetype bytes = 0;
        while (m_ahead.size() < kLookAheadRows && bytes < kLookAheadBytes) {
            Row row;
            const CsvRecords::Got got = m_records.next(row.record, row.why);
            if (got == CsvRecords::Got::End)
                break;
            if (got == CsvRecords::Got::Failed) {
                fail(row.why);
                return false;
            }
            row.damaged = got == CsvRecords::Got::Damaged;
            // Counts memory rather than file size: rows of 20 fields with 10 bytes each count
            // 1,160, so the byte limit stops the search after 14,464 rows, before the row limit
            // does.
            for (const QByteArray& f : row.record.fields)
                bytes += f.size() + 48; // with what holding a field costs
            // 0 means that the date shows no order, 1 that the day comes first, and any other
            // value that the month does. A damaged row is not consulted, as its fields may be out
            // of place.
            const int hint =
                row.damaged ? 0 : DateOrderHint(QString::fromLatin1(row.record.fields.value(at)));
            // Queued before the hint is acted on, so the row that settles the order is itself
            // imported.
            m_ahead.append(row);
            if (hint != 0) {
                m_order = hint == 1 ? DateOrder::DayFirst : DateOrder::MonthFirst;
                m_fromLocale = false;
                break;
            }
        }
        // Set even when the whole file fitted into the queue or a date settled the order; in the
        // latter case m_fromLocale is false and keeps the check in readRow from running.
        m_lookedAhead = true;
        return true;
    }

    // Checks and decodes one record, then leaves the fields to ReadRow. The number of fields is
    // tested first, before cells are matched to columns by position. Fewer fields than the header
    // has are accepted and read as empty cells.
    bool readRow(const CsvRawRecord& record, ImportedEntry& e)
    {
        e.source = QStringLiteral("line %1").arg(record.line);
        // Even an empty field too many: "1,5" in a Day column before an empty
        // last column would otherwise move every later field along.
        if (record.fields.size() > m_header.size()) {
            m_report.damaged(QStringLiteral("%1 skipped as damaged: it has %2 fields where the "
                                            "header row has %3 (a decimal comma outside quotes "
                                            "parts a number in two)")
                                 .arg(e.source, QString::number(record.fields.size()),
                                      QString::number(m_header.size())));
            return false;
        }
        // What spreadsheets write for the empty rows below a table.
        if (std::all_of(record.fields.begin(), record.fields.end(),
                        [](const QByteArray& f) { return QByteArrayView(f).trimmed().isEmpty(); }))
            return false;
        QStringList cells;
        cells.reserve(record.fields.size());
        for (qsizetype i = 0; i < record.fields.size(); ++i) {
            // Cells of unread columns are not decoded, so bad bytes in a column nobody uses cause
            // no message. An empty string holds their place and keeps the positions in step with
            // the layout.
            const QString text = m_layout.columns.value(i).field == CsvField::None
                                     ? QString()
                                     : cell(record, i, m_header.value(i));
            // Some layouts ask for their cells exactly as written, spaces at the ends included;
            // for the others the spaces go here.
            cells.append(m_layout.exactCells ? text : text.trimmed());
        }
        // Holds when the rows read ahead showed no order and the user's language was used. A later
        // date such as 25/12/1990 under month/day/year then stops the import, because the entries
        // already handed out may have day and month swapped and cannot be taken back.
        if (m_fromLocale && m_lookedAhead) {
            // A date beyond the rows read ahead that shows the other order:
            // the dates before it may have been read the wrong way round.
            const QString date = cells.value(BirthdayColumn(m_layout));
            const int hint = DateOrderHint(date);
            // Compares two answers to "is the day first?", so a date that confirms the order in
            // use passes.
            if (hint != 0 && (hint == 1) != (m_order == DateOrder::DayFirst)) {
                fail(QStringLiteral("%1: its birthday \"%2\" shows that the dates are %3, but "
                                    "the %4 rows before it were read as %5, the order of the "
                                    "user's language")
                         .arg(e.source, fieldtext::OneLineText(date),
                              hint == 1 ? QStringLiteral("day/month/year")
                                        : QStringLiteral("month/day/year"))
                         .arg(kLookAheadRows)
                         .arg(m_order == DateOrder::DayFirst ? QStringLiteral("day/month/year")
                                                             : QStringLiteral("month/day/year")));
                return false;
            }
        }
        QString why;
        bool slashed = false;
        if (!ReadRow(cells, m_header, m_layout, m_order, m_options.dateOrder == u"ymd", e, m_report,
                     why, slashed)) {
            m_report.skip(QStringLiteral("%1 skipped: %2").arg(e.source, why));
            return false;
        }
        // A slashed date that reads either way round.
        if (slashed && e.day <= 12 && e.month <= 12 && e.day != e.month) {
            // Said once for the whole input, at the first date it matters for: 3/4 could be either
            // day, while 5/5 is the same both ways and 25/12 can be read in one way only.
            if (m_fromLocale && !m_saidLocale) {
                m_saidLocale = true;
                m_report.note(QStringLiteral("the dates of column Birthday are read as %1, the "
                                             "order of the user's language, as none of them "
                                             "shows the order (a first or second number above "
                                             "12); --date-order dmy, mdy or ymd says it")
                                  .arg(m_order == DateOrder::DayFirst
                                           ? QStringLiteral("day/month/year")
                                           : QStringLiteral("month/day/year")));
            }
        }
        return true;
    }

    ImportInput& m_input;
    const ImportOptions& m_options;
    ImportReport& m_report;
    bool m_started = false;
    // True from the moment start() has read the first line until nextLine() has given it out
    // again.
    bool m_held = false;
    QByteArray m_firstLine;
    QByteArray m_firstEnd;
    bool m_firstCut = false;
    QChar m_separator = u',';
    CsvRecords m_records;
    QStringList m_header;
    CsvLayout m_layout;
    DateOrder m_order = DateOrder::DayFirst;
    // True while the order is the language's, with no word from the user, the layout or a date in
    // the file.
    bool m_fromLocale = false;
    bool m_saidLocale = false;
    bool m_lookedAhead = false;
    // Filled by settleDateOrder() and emptied from the front by next(); nothing is added once
    // entries are being handed out.
    QList<Row> m_ahead;
};

} // namespace

// Counts the three candidates outside quotes up to the first line break that is not quoted. For
// "a,b";c;d the comma is inside quotes, so two semicolons against no comma give a semicolon.
QChar SniffedCsvSeparator(const QString& text)
{
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote inside a quoted name flips the state twice and so leaves it as it was.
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
    // A comma wins any tie it is part of and is also the answer when no separator is found, as in
    // a file with one column. Between semicolons and tabs in equal number, both ahead of the
    // commas, the semicolon wins.
    if (semicolons > commas && semicolons >= tabs)
        return u';';
    if (tabs > commas && tabs > semicolons)
        return u'\t';
    return u',';
}

// Reads nothing yet. The three arguments are kept as references and must live as long as the
// reader does.
std::unique_ptr<EntryReader> MakeCsvReader(ImportInput& input, const ImportOptions& options,
                                           ImportReport& report)
{
    return std::make_unique<CsvReader>(input, options, report);
}

} // namespace natport
