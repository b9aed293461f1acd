/*
 * Prints the entries of the data file as CSV or as an aligned table. CSV needs one pass, since no
 * line depends on another. The table needs two: Widen() measures the cells from the raw bytes,
 * then Line() decodes each record and writes its cells at the widths found. FieldWidth() and
 * NumberWidth() therefore have to agree with TrimmedField() and NumberText(), or the columns no
 * longer line up.
 */
#include "commands/Commands.h"

#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "formats/CsvEntries.h"
#include "text/TextForm.h"
#include "text/TextTable.h"

#include <cmath>

namespace natport {
namespace {

// How many characters the cell of a text field shows, from the field's
// bytes: TrimmedField() of it on one line (OneLineText()). Every byte is one
// character (Windows-1252 has none outside the Basic Multilingual Plane) and a
// CR LF pair one blank.
qsizetype FieldWidth(QByteArrayView field)
{
    // Blanks go at both ends, but NUL bytes at the end alone: two blanks, "Ann", a blank and two
    // NULs give 3.
    qsizetype start = 0;
    qsizetype end = field.size();
    while (start < end && field[start] == ' ')
        ++start;
    while (end > start && (field[end - 1] == ' ' || field[end - 1] == '\0'))
        --end;
    qsizetype width = end - start;
    // Takes one off for each CR LF pair and steps over its LF, so "a", CR, LF, "b" has width 3. A
    // CR or LF on its own keeps its place as one character.
    for (qsizetype i = start; i + 1 < end; ++i) {
        if (field[i] == '\r' && field[i + 1] == '\n') {
            --width;
            ++i;
        }
    }
    return width;
}

// How many characters NumberText() gives.
qsizetype NumberWidth(double value)
{
    // Whole numbers are counted without building a string. The bound keeps the cast within qint64
    // and sends infinity to NumberText(); NaN goes there too, as it never equals itself.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        // Starts at 1 so that 0 has a digit; -12 gives 2 digits and a width of 3.
        qsizetype digits = 1;
        for (auto n = static_cast<qint64>(std::fabs(value)); n >= 10; n /= 10)
            ++digits;
        return 1 + digits; // and the sign or the blank before them
    }
    return NumberText(value).size();
}

// Each column as wide as its widest cell, from the record's bytes in place.
void Widen(TextTable& table, qint32 number, const RawRecord& raw)
{
    // A view into raw, valid until the next record is read into it.
    const QByteArrayView bytes = raw.bytes();
    table.widen(0, QString::number(number).size());
    table.widen(1, FieldWidth(bytes.first(BirthdayRecord::FirstNameWidth)));
    table.widen(
        2, FieldWidth(bytes.sliced(BirthdayRecord::FirstNameWidth, BirthdayRecord::LastNameWidth)));
    table.widen(3, NumberWidth(raw.day()));
    table.widen(4, NumberWidth(raw.month()));
    table.widen(5, NumberWidth(raw.year()));
    // Where the telephone fields start: 24 bytes lie between the end of the last name and the home
    // telephone. The offsets have to follow the record's layout, since sliced() needs each range
    // to lie inside it.
    constexpr qsizetype phones =
        BirthdayRecord::FirstNameWidth + BirthdayRecord::LastNameWidth + 24;
    table.widen(6, FieldWidth(bytes.sliced(phones, BirthdayRecord::HomePhoneWidth)));
    table.widen(7, FieldWidth(bytes.sliced(phones + BirthdayRecord::HomePhoneWidth,
                                           BirthdayRecord::BusinessPhoneWidth)));
    table.widen(8, FieldWidth(bytes.sliced(phones + BirthdayRecord::HomePhoneWidth +
                                               BirthdayRecord::BusinessPhoneWidth,
                                           BirthdayRecord::EmailWidth)));
}

// The line of one entry, a cell at a time.
QByteArray Line(const TextTable& table, qint32 number, const BirthdayRecord& r)
{
    // The column numbers must match those in Widen() and the order of the headings in RunList(),
    // as nothing but the index ties them together.
    QByteArray line;
    line.reserve(160);
    table.appendCell(line, 0, QString::number(number));
    table.appendCell(line, 1, TrimmedField(r.FirstName));
    table.appendCell(line, 2, TrimmedField(r.LastName));
    table.appendCell(line, 3, NumberText(r.Day));
    table.appendCell(line, 4, NumberText(r.Month));
    table.appendCell(line, 5, NumberText(r.Year));
    table.appendCell(line, 6, TrimmedField(r.HomePhone));
    table.appendCell(line, 7, TrimmedField(r.BusinessPhone));
    table.appendCell(line, 8, TrimmedField(r.Email));
    TextTable::endLine(line);
    return line;
}

} // namespace

static int RunList(const Invocation& invocation, Console& console)
{
    DataFileStream stream(console.calls());
    if (!OpenDataFile(invocation, console, stream))
        return FileFailure;
    OutputBuffer out = ConsoleOutput(console);
    qint32 number = 0;
    RawRecord raw;
    QStringList notes;
    if (invocation.csv) {
        CsvWriter writer;
        out.add(writer.begin());
        // The record is decoded here for its text; the table's first pass does without that.
        while (stream.next(number, raw))
            out.add(writer.entry(number, raw.decoded(), notes));
    } else {
        using A = TextTable::Align;
        // Nine headings but six alignments: the telephone and e-mail columns are left to the
        // table's default.
        TextTable table({QStringLiteral("No"), QStringLiteral("First name"),
                         QStringLiteral("Last name"), QStringLiteral("Day"),
                         QStringLiteral("Month"), QStringLiteral("Year"),
                         QStringLiteral("Home phone"), QStringLiteral("Business phone"),
                         QStringLiteral("E-mail")},
                        {A::Right, A::Left, A::Left, A::Right, A::Right, A::Right});
        // The columns' widths first, then the lines.
        stream.comparePasses();
        // Has to see all records before the header is written, because a wide cell in the last one
        // still moves the columns of the first line.
        while (stream.next(number, raw))
            Widen(table, number, raw);
        stream.rewind();
        // After a failed first pass the widths are incomplete, so neither header nor lines are
        // written.
        if (!stream.error()) {
            out.add(table.headerLine());
            while (stream.next(number, raw))
                out.add(Line(table, number, raw.decoded()));
        }
    }
    // A false from next() ends the loops above, and whether the reading went well is settled here,
    // before the final flush and the Success status.
    if (!FinishDataFile(invocation, console, stream))
        return FileFailure;
    out.flush();
    return Success;
}

const CommandSpec& ListCommand(); // named in the registry
const CommandSpec& ListCommand()
{
    // Built at the first call and kept until the program ends, so the reference returned stays
    // valid.
    static const CommandSpec command{
        QStringLiteral("list"),
        QStringLiteral("every entry, in columns or as CSV"),
        QStringLiteral("Usage: natport list [--csv] [--file PATH]\n"),
        QStringLiteral(
            "Shows every entry of the data file: its number, first and last name, day,\n"
            "month and year, home and business telephone and e-mail address, in columns.\n"
            "A tab or a line break in a text is shown as a blank; --csv keeps it.\n"),
        {{QStringLiteral("--csv"),
          {},
          false,
          QStringLiteral("  --csv         the same as CSV (RFC 4180) with a header row, in UTF-8, "
                         "as\n                \"natport export --format csv\" writes it\n")}},
        {},
        [](const GivenOptions& given, QStringList& words, Invocation& inv, QString& error) {
            // The list takes no words besides its options, so the parse succeeds or fails by
            // NoWordsLeft().
            inv.csv = given.has(QStringLiteral("--csv"));
            return NoWordsLeft(words, error);
        },
        RunList,
    };
    return command;
}

} // namespace natport
