#include "commands/Commands.h"

#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "formats/CsvEntries.h"
#include "text/TextForm.h"
#include "text/TextTable.h"

namespace natport {
namespace {

QStringList Cells(qint32 number, const BirthdayRecord& r)
{
    return {QString::number(number),   TrimmedField(r.FirstName),     TrimmedField(r.LastName),
            NumberText(r.Day),         NumberText(r.Month),           NumberText(r.Year),
            TrimmedField(r.HomePhone), TrimmedField(r.BusinessPhone), TrimmedField(r.Email)};
}

} // namespace

int RunList(const Invocation& invocation, Console& console)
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
        stream.rewind();
        if (!stream.error()) {
            out.add(table.headerLine());
            while (stream.next(number, raw))
                out.add(table.line(Cells(number, raw.decoded())));
        }
    }
    if (!FinishDataFile(invocation, console, stream))
        return FileFailure;
    out.flush();
    return Success;
}

} // namespace natport
