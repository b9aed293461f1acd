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
