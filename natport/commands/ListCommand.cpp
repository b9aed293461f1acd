/*
 * Prints the data file's entries to the console, as CSV or in aligned columns. ListCommand hands
 * out the description of the command; its check sets csv in the Invocation, and RunList picks the
 * form from it. CSV goes out in a single pass, while the table reads the stream twice, once for
 * the widths and once for the lines, so the rows need not be collected first. Both forms gather
 * their text in an OutputBuffer.
 */
#include "commands/Commands.h"

#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "formats/CsvEntries.h"
#include "text/TextForm.h"
#include "text/TextTable.h"

namespace natport {
namespace {

// The nine cells must stay in the order of the headers in RunList. Both passes over the file call
// this, so the text measured is the text printed.
QStringList Cells(qint32 number, const BirthdayRecord& r)
{
    return {QString::number(number),   TrimmedField(r.FirstName),     TrimmedField(r.LastName),
            NumberText(r.Day),         NumberText(r.Month),           NumberText(r.Year),
            TrimmedField(r.HomePhone), TrimmedField(r.BusinessPhone), TrimmedField(r.Email)};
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
        while (stream.next(number, raw))
            out.add(writer.entry(number, raw.decoded(), notes));
    } else {
        using A = TextTable::Align;
        TextTable table({QStringLiteral("No"), QStringLiteral("First name"),
                         QStringLiteral("Last name"), QStringLiteral("Day"),
                         QStringLiteral("Month"), QStringLiteral("Year"),
                         QStringLiteral("Home phone"), QStringLiteral("Business phone"),
                         QStringLiteral("E-mail")},
                        {A::Right, A::Left, A::Left, A::Right, A::Right, A::Right});
        // The columns' widths first, then the lines.
        stream.comparePasses();
        while (stream.next(number, raw))
            table.widen(Cells(number, raw.decoded()));
        // The first pass has read to the end of the stream. If an error stands after the rewind,
        // not even the header is written, and FinishDataFile below settles the result.
        stream.rewind();
        if (!stream.error()) {
            out.add(table.headerLine());
            while (stream.next(number, raw))
                out.add(table.line(Cells(number, raw.decoded())));
        }
    }
    if (!FinishDataFile(invocation, console, stream))
        return FileFailure;
    // The buffer passes text on by itself only from 64 KiB and does not flush when destroyed, so a
    // short list would never appear without this call.
    out.flush();
    return Success;
}

const CommandSpec& ListCommand(); // named in the registry
const CommandSpec& ListCommand()
{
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
            inv.csv = given.has(QStringLiteral("--csv"));
            return NoWordsLeft(words, error);
        },
        RunList,
    };
    return command;
}

} // namespace natport
