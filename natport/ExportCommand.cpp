/*
 * Turns the loaded records into one block of bytes, then writes that to standard output or to a
 * file. Notes on the conversion are told before anything is written.
 */
#include "Commands.h"

#include "CommandSupport.h"
#include "CsvEntries.h"
#include "ExitStatus.h"
#include "ICalendarExport.h"
#include "VCardEntries.h"

#include <QSaveFile>

namespace natport {

int RunExport(const Invocation& invocation, Console& console)
{
    DataFileContent content;
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;

    QStringList notes;
    QByteArray data;
    // Any format but ics and vcf ends as CSV, so a new one needs its own branch.
    if (invocation.format == u"ics")
        data = EntriesAsICalendar(content.records, console.clock().now(), notes);
    else if (invocation.format == u"vcf")
        data = EntriesAsVCards(content.records, notes);
    else
        data = EntriesAsCsv(content.records);
    Tell(console, notes);

    if (invocation.output.isEmpty()) {
        console.write(data);
        return Success;
    }
    // The file is replaced whole or not at all.
    QSaveFile file(invocation.output);
    // The order matters: a short write stops before commit(), which leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        console.message(
            QStringLiteral("cannot write %1: %2").arg(invocation.output, file.errorString()));
        return FileFailure;
    }
    return Success;
}

} // namespace natport
