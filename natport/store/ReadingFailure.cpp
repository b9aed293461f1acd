/*
 * Turns the outcome of reading a data file into one message, empty when all went well.
 * FinishedReadingText() ends a stream and passes its error, if any, to ReadingFailureText(), which
 * picks the wording.
 */
#include "store/ReadingFailure.h"

#include "store/DataFileReading.h"

namespace natport {

QString ReadingFailureText(const QString& dataFile, FileErrorCode e)
{
    if (e == FileError::PathNotFound)
        return QStringLiteral("there is no data file %1").arg(dataFile);
    // The cases a user can act on, by name.
    QString why;
    switch (e) {
    case FileError::None: return {};
    case FileError::InputPastEnd:
        why = QStringLiteral("another program cut it short while it was read; run the command "
                             "again");
        break;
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
    return QStringLiteral("cannot read the data file %1: %2").arg(dataFile, why);
}

QString FinishedReadingText(const QString& dataFile, DataFileStream& stream)
{
    // Taken before close(), which runs whatever the error was: an earlier error is the one
    // reported, and a failure to close counts only when there was none.
    FileErrorCode e = stream.error();
    const FileErrorCode closed = stream.close();
    if (!e)
        e = closed;
    if (e)
        return ReadingFailureText(dataFile, e);
    // Reached only without an error, so a difference between passes is told as a change of the
    // file.
    if (!stream.passesAgree())
        return QStringLiteral("the data file %1 changed while it was read; run the command again")
            .arg(dataFile);
    return {};
}

} // namespace natport
