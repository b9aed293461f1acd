/*
 * Shared steps that turn a data file failure into a message for the user and a plain false, so
 * that a command only has to stop. Output goes the other way, through a buffer that passes its
 * blocks to the console.
 */
#include "commands/CommandSupport.h"

#include "store/ReadingFailure.h"

namespace natport {

namespace {

bool ReportedReading(const Invocation& invocation, Console& console, FileErrorCode e)
{
    if (e == FileError::None)
        return true;
    console.message(ReadingFailureText(invocation.dataFile, e));
    return false;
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
    // An empty text means that the passes ended well; any other text is the reason, ready to show.
    const QString failure = FinishedReadingText(invocation.dataFile, stream);
    if (failure.isEmpty())
        return true;
    console.message(failure);
    return false;
}

OutputBuffer ConsoleOutput(Console& console)
{
    // The buffer keeps a reference to the console, which must outlive it. The console is asked
    // after each write whether output has failed, and false reports that block as not written.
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
