#include "commands/CommandSupport.h"

namespace natport {

namespace {

bool ReportedReading(const Invocation& invocation, Console& console, FileErrorCode e)
{
    if (e == FileError::PathNotFound) {
        console.message(QStringLiteral("there is no data file %1").arg(invocation.dataFile));
        return false;
    }
    if (e) {
        console.message(QStringLiteral("cannot read the data file %1: %2")
                            .arg(invocation.dataFile, FailureText(e)));
        return false;
    }
    return true;
}

} // namespace

bool LoadDataFile(const Invocation& invocation, Console& console, DataFileContent& content)
{
    return ReportedReading(invocation, console,
                           ReadDataFile(console.calls(), invocation.dataFile, content));
}

bool OpenDataFile(const Invocation& invocation, Console& console, DataFileStream& stream)
{
    return ReportedReading(invocation, console, stream.open(invocation.dataFile));
}

bool FinishDataFile(const Invocation& invocation, Console& console, DataFileStream& stream)
{
    FileErrorCode e = stream.error();
    const FileErrorCode closed = stream.close();
    if (!e)
        e = closed;
    if (!ReportedReading(invocation, console, e))
        return false;
    if (!stream.passesAgree()) {
        console.message(
            QStringLiteral("the data file %1 changed while it was read; run the command again")
                .arg(invocation.dataFile));
        return false;
    }
    return true;
}

OutputBuffer ConsoleOutput(Console& console)
{
    return OutputBuffer([&console](const QByteArray& data) {
        console.write(data);
        return !console.outputFailed();
    });
}

void Tell(Console& console, const QStringList& notes)
{
    for (const QString& note : notes)
        console.message(note);
}

} // namespace natport
