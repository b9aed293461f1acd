#include "commands/Commands.h"

#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "formats/ExportFormats.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace natport {
namespace {

// Every entry through the writer into `out`, after the passes its
// preparation needs; its notes go to the user as they come.
bool WriteAllEntries(const Invocation& invocation, Console& console, DataFileStream& stream,
                     EntryWriter& writer, OutputBuffer& out)
{
    qint32 number = 0;
    RawRecord raw;
    if (writer.preparationPasses() > 0)
        stream.comparePasses();
    for (int pass = 0; pass < writer.preparationPasses(); ++pass) {
        while (stream.next(number, raw))
            writer.prepare(pass, raw.decoded());
        if (stream.error())
            return FinishDataFile(invocation, console, stream);
        stream.rewind();
    }
    QStringList notes;
    out.add(writer.begin());
    while (!stream.error() && stream.next(number, raw)) {
        out.add(writer.entry(number, raw.decoded(), notes));
        Tell(console, notes);
        notes.clear();
    }
    if (!FinishDataFile(invocation, console, stream))
        return false;
    out.add(writer.end());
    return out.flush();
}

} // namespace

int RunExport(const Invocation& invocation, Console& console)
{
    // "-o -" is standard output, as "-" is standard input for import.
    const bool toStandardOutput = invocation.output.isEmpty() || invocation.output == u"-";
    // Text written over the data file would take every entry with it; by
    // any path or link to it, it is refused before anything is read.
    if (!toStandardOutput) {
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
    DataFileStream stream(console.calls());
    if (!OpenDataFile(invocation, console, stream))
        return FileFailure;
    ExportSettings settings;
    settings.stamp = console.clock().now();
    settings.today = console.clock().today();
    settings.entries = stream.count();
    settings.alarmDays = invocation.alarmDays;
    settings.warnDays = invocation.warnDays;
    const std::unique_ptr<EntryWriter> writer = FindExportFormat(invocation.format)->make(settings);

    if (toStandardOutput) {
        OutputBuffer out = ConsoleOutput(console);
        // A failing standard output is told once, after the command.
        return WriteAllEntries(invocation, console, stream, *writer, out) || out.failed()
                   ? Success
                   : FileFailure;
    }
    // A device or a pipe (/dev/stdout, a named pipe) is written to; replacing
    // it would put an ordinary file in its place.
    if (const QFileInfo target(invocation.output);
        target.exists() && !target.isFile() && !target.isDir()) {
        QFile device(invocation.output);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            console.message(
                QStringLiteral("cannot write %1: %2").arg(invocation.output, device.errorString()));
            return FileFailure;
        }
        OutputBuffer out(
            [&device](const QByteArray& data) { return device.write(data) == data.size(); });
        if (!WriteAllEntries(invocation, console, stream, *writer, out)) {
            if (out.failed())
                console.message(QStringLiteral("cannot write %1: %2")
                                    .arg(invocation.output, device.errorString()));
            return FileFailure;
        }
        return Success;
    }
    // A file is replaced whole or not at all.
    QSaveFile file(invocation.output);
    if (!file.open(QIODevice::WriteOnly)) {
        console.message(
            QStringLiteral("cannot write %1: %2").arg(invocation.output, file.errorString()));
        return FileFailure;
    }
    OutputBuffer out([&file](const QByteArray& data) { return file.write(data) == data.size(); });
    if (!WriteAllEntries(invocation, console, stream, *writer, out)) {
        if (out.failed())
            console.message(
                QStringLiteral("cannot write %1: %2").arg(invocation.output, file.errorString()));
        file.cancelWriting();
        return FileFailure;
    }
    if (!file.commit()) {
        console.message(
            QStringLiteral("cannot write %1: %2").arg(invocation.output, file.errorString()));
        return FileFailure;
    }
    return Success;
}

} // namespace natport
