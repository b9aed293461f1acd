/*
 * Turns file error codes and the state of an edit into the sentences the editor shows about its
 * data file. The reason for a failure is a clause without a capital or full stop, which the longer
 * messages set after a colon. Messages about failed writes take that clause through a narrower
 * wording first, and those for a save or a changed file also add what becomes of the typed entry,
 * chosen by the moment of the save. The functions only build strings: they keep no state, show no
 * box and touch no file.
 */
#include "FileMessages.h"

namespace natdesk {

// The result has to read on after "cannot be opened: " and before a full stop, so a new case needs
// the same form. In this function `fileExists` matters only for a denied permission, where it
// decides whether the file or its folder is blamed.
QString FileFailureReason(FileErrorCode code, bool fileExists)
{
    switch (code) {
    case FileError::PermissionDenied:
        return fileExists ? QStringLiteral("it may not be written (permission is denied)")
                          : QStringLiteral("its folder may not be written (permission is denied)");
    case FileError::DiskFull: return QStringLiteral("the disk is full");
    case FileError::DeviceIO: return QStringLiteral("the device failed to read or write it");
    case FileError::PathFileAccess:
        return QStringLiteral("a folder, or something else that is no ordinary file, has its name");
    case FileError::LinkLoop: return QStringLiteral("its symbolic links lead round in a loop");
    // The largest data file the text speaks of takes 32,767 × 164 = 5,373,788 bytes, far below 2
    // GB.
    case FileError::FileTooLarge:
        return QStringLiteral("it is too large to be a data file (more than 2 GB, where a data "
                              "file holds at most 32,767 entries of 164 bytes)");
    case FileError::AlreadyOpen: return QStringLiteral("another editor, or an import, has it open");
    case FileError::TooManyFiles: return QStringLiteral("no more files can be opened");
    case FileError::PathNotFound: return QStringLiteral("its folder does not exist");
    case FileError::DeviceUnavailable: return QStringLiteral("its device is unavailable");
    case FileError::DiskNotReady: return QStringLiteral("the disk is not ready");
    case FileError::BadFileName:
    case FileError::BadFileNameOrNumber: return QStringLiteral("its name cannot be used");
    default: break;
    }
    // Codes without a wording of their own still give a usable clause: the general description,
    // with the number in brackets.
    return QStringLiteral("%1 (error %2)")
        .arg(QString::fromLatin1(FileError::describe(code)))
        .arg(code);
}

QString CannotOpenText(const QString& name, FileErrorCode code, bool fileExists)
{
    // All four parts go into one `arg` call, which fills the places in a single pass, so a file
    // name that itself holds "%2" is left as it is. With no file at the name the text says
    // "created", and the closing remark that the file is unchanged is left out.
    return QStringLiteral("%1 cannot be %2: %3.\r\n\r\nThe editor goes on without a data file: "
                          "what you type will not be kept.%4")
        .arg(name, fileExists ? QStringLiteral("opened") : QStringLiteral("created"),
             FileFailureReason(code, fileExists),
             fileExists ? QStringLiteral(" The file is not changed.") : QString());
}

QString NoWholeEntryText(const QString& name, qint64 length)
{
    // The length goes in as finished text so that the unit agrees with it: 1 gives "1 byte", 163
    // gives "163 bytes".
    return QStringLiteral("%1 cannot be used: it holds no whole entry (it is %2 long, and an "
                          "entry takes 164).\r\n\r\nThe editor goes on without a data file: "
                          "what you type will not be kept. The file is not changed.")
        .arg(name, length == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(length));
}

namespace {

// Narrows the general reasons to a write: a device error no longer mentions reading. The other
// codes pass on with `fileExists` true, because the file was already open, so a denied permission
// is put down to the file and not to its folder.
QString WriteFailureReason(FileErrorCode code)
{
    switch (code) {
    case FileError::DiskFull: return QStringLiteral("the disk is full");
    case FileError::DeviceIO: return QStringLiteral("the device failed to write it");
    default: return FileFailureReason(code, true);
    }
}

} // namespace

namespace {

// What becomes of a typed entry that could not be written.
QString StaysText(SaveMoment moment)
{
    // Moving leaves the switch for the text at the end, which promises another try. The two
    // closing moments differ because the first close is refused and the second goes through.
    switch (moment) {
    case SaveMoment::Moving: break;
    case SaveMoment::Closing:
        return QStringLiteral("It stays in the boxes as you typed it, and the editor stays "
                              "open. Closing it again tries once more, and then ends the "
                              "editor in any case.");
    case SaveMoment::ClosingAgain: return QStringLiteral("The editor now ends without it.");
    }
    return QStringLiteral("It stays in the boxes as you typed it; moving to another entry "
                          "or closing the editor tries again.");
}

} // namespace

QString CannotSaveText(FileErrorCode code, SaveMoment moment)
{
    return QStringLiteral("The entry could not be saved: %1.\r\n\r\n%2")
        .arg(WriteFailureReason(code), StaysText(moment));
}

QString CannotAddText(FileErrorCode code)
{
    return QStringLiteral("The new entry could not be added: %1.\r\n\r\nNothing was added to "
                          "the file; New Entry tries again.")
        .arg(WriteFailureReason(code));
}

// Builds the message from what happened, what was left unwritten and what the editor shows now.
// `entry` is used only for a rewritten file. A positive `addedAs` adds a paragraph with the new
// number, while 0 together with an error in `notAdded` gives a different ending that tells what
// becomes of the typed text.
QString ReplacedText(const QString& name, qint32 addedAs, FileChange change, qint32 entry,
                     FileErrorCode notAdded, SaveMoment moment)
{
    QString what;
    QString nothing;
    QString shown = QStringLiteral("the file as it is, from its first entry");
    // Only a replaced file changes `shown`, since another file may now be at the name; the other
    // two cases keep the wording set above.
    switch (change) {
    case FileChange::Replaced:
        what = QStringLiteral("Another program replaced or removed %1 after the editor opened it.")
                   .arg(name);
        nothing = QStringLiteral("Nothing was written to it");
        shown = QStringLiteral("the file found under that name, from its first entry");
        break;
    case FileChange::CutShort:
        what =
            QStringLiteral("Another program cut %1 short while the editor had it open.").arg(name);
        nothing = QStringLiteral("Nothing was written over what it still holds");
        break;
    case FileChange::Rewritten:
        what =
            QStringLiteral("Another program rewrote entry %2 of %1 while the editor had it open.")
                .arg(name)
                .arg(entry);
        nothing = QStringLiteral("Nothing was written over it");
        break;
    }
    // A typed entry that could not be added stays on show instead.
    if (addedAs == 0 && notAdded != FileError::None)
        return QStringLiteral("%1 %2.\r\n\r\nWhat you had typed into the entry on show could "
                              "not be added to that file: %3. %4")
            .arg(what, nothing, WriteFailureReason(notAdded), StaysText(moment));
    // Closing, the editor shows nothing more.
    QString text = moment == SaveMoment::Moving
                       ? QStringLiteral("%1 %2; the editor now shows %3.").arg(what, nothing, shown)
                       : QStringLiteral("%1 %2.").arg(what, nothing);
    // With Moving, a rewritten entry 5 and `addedAs` 12, the text names entry 5 as rewritten, says
    // that the file is shown from its first entry, and ends with "as entry 12."
    if (addedAs > 0)
        text += QStringLiteral("\r\n\r\nWhat you had typed into the entry on show is added to "
                               "that file as entry %1.")
                    .arg(addedAs);
    return text;
}

QString NotDeletedText(const QString& name, qint32 entry)
{
    return QStringLiteral("Another program rewrote entry %2 of %1 while the editor had it open. "
                          "Nothing was deleted; the editor now shows the file as it is.")
        .arg(name)
        .arg(entry);
}

QString CutShortText(const QString& name, qint32 entry)
{
    return QStringLiteral("Another program cut %1 short while the editor had it open: entry %2 "
                          "is no longer in it. The editor now shows the file as it is.")
        .arg(name)
        .arg(entry);
}

} // namespace natdesk
