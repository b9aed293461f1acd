#include "Commands.h"

#include "CommandSupport.h"
#include "CsvEntries.h"
#include "ExitStatus.h"
#include "ICalendarExport.h"
#include "VCardEntries.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace natport {

int RunExport(const Invocation& invocation, Console& console)
{
    // Text written over the data file would take every entry with it; by
    // any path or link to it, it is refused before anything is read.
    if (!invocation.output.isEmpty()) {
        bool same = false;
        if (console.calls().sameFile(invocation.output, invocation.dataFile, same) ==
                FileError::None &&
            same) {
            console.message(QStringLiteral("%1 is the data file %2; nothing written. Give "
                                           "the export another name.")
                                .arg(invocation.output, invocation.dataFile));
            return UsageError;
        }
    }
    DataFileContent content;
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;

    QStringList notes;
    QByteArray data;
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
    // A device or a pipe (/dev/stdout, a named pipe) is written to; replacing
    // it would put an ordinary file in its place.
    if (const QFileInfo target(invocation.output);
        target.exists() && !target.isFile() && !target.isDir()) {
        QFile device(invocation.output);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            device.write(data) != data.size()) {
            console.message(
                QStringLiteral("cannot write %1: %2").arg(invocation.output, device.errorString()));
            return FileFailure;
        }
        return Success;
    }
    // A file is replaced whole or not at all.
    QSaveFile file(invocation.output);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        console.message(
            QStringLiteral("cannot write %1: %2").arg(invocation.output, file.errorString()));
        return FileFailure;
    }
    return Success;
}

} // namespace natport
