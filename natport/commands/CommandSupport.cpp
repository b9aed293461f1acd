/*
 * Reads the data file for the commands and puts its error codes into words for the user. Loading,
 * opening and finishing all pass their code through ReportedReading, so a caller that gets false
 * has no message of its own to add. A stream is opened, passed over and then finished; finishing
 * also reports an error that stopped a pass early.
 */
#include "commands/CommandSupport.h"

namespace natport {

namespace {

bool ReportedReading(const Invocation& invocation, Console& console, FileErrorCode e)
{
    if (e == FileError::PathNotFound) {
        console.message(QStringLiteral("there is no data file %1").arg(invocation.dataFile));
        return false;
    }
    // The cases a user can act on, by name.
    QString why;
    switch (e) {
    // The only code that gives true; every other one ends in a message and false.
    case FileError::None: return true;
    case FileError::InputPastEnd:
        why = QStringLiteral("another program cut it short while it was read; run the command "
                             "again");
        break;
    // A full data file of 32,767 entries of 164 bytes is 5,373,788 bytes, far below this limit.
    case FileError::FileTooLarge:
        why = QStringLiteral("it is too large to be a data file (more than 2 GB, where a data "
                             "file holds at most 32,767 entries of 164 bytes)");
        break;
    case FileError::PathFileAccess:
        why = QStringLiteral("it is no ordinary file (a folder, a device or a pipe)");
        break;
    case FileError::LinkLoop:
        why = QStringLiteral("its symbolic links lead round in a loop");
        break;
    default: why = FailureText(e); break;
    }
    console.message(
        QStringLiteral("cannot read the data file %1: %2").arg(invocation.dataFile, why));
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
    // The stream is closed even after a failed read, and the read's error, being the earlier one,
    // is told in preference to one from closing.
    FileErrorCode e = stream.error();
    const FileErrorCode closed = stream.close();
    if (!e)
        e = closed;
    if (!ReportedReading(invocation, console, e))
        return false;
    // Asked only once reading and closing have succeeded, so that a read error is not told as a
    // changed file.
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
    // The buffer's function holds a reference to the console, which must outlive the buffer. Its
    // result is false once standard output has failed.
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
