/*
 * Opens a record file in fixed steps and lets the user decide, through a message box, whether a
 * failed step is tried again. GuardedOpen runs the steps in a loop; each leaves a failure code,
 * and FileErrorDialog turns that code into an action, where 0 repeats the step and anything else
 * gives up. For the default data file the open step also takes a hold, which outlasts the call
 * when the open succeeds. The last failure is kept for callers that word the message themselves.
 */
#include "FileRoutines.h"

namespace {

// The characters that no name given to GuardedOpen may hold.
bool IsRefusedNameCharacter(QChar c)
{
    switch (c.unicode()) {
    case 32: // blank
    case 42: // *
    case 59: // ;
    case 60: // <
    case 61: // =
    case 62: // >
    case 63: // ?
    case 91: // [
    case 93: // ]
        return true;
    default: return false;
    }
}

// An empty name passes, as do path separators and dots; only the characters listed above are
// refused.
bool NamePassesCheck(const QString& name)
{
    for (const QChar c : name) {
        if (IsRefusedNameCharacter(c))
            return false;
    }
    return true;
}

} // namespace

FileRoutines::FileRoutines(RecordStore& store, MessageBoxService& boxes)
    : m_store(store), m_boxes(boxes), m_hold(store.calls())
{
}

qint16 FileRoutines::GuardedOpen(const QString& name, qint16 mode, qint16 recordLength)
{
    // The order of the names is the order of the work, because success moves on with `++step`. A
    // new step belongs at its place before Done.
    enum Step { CheckName, Probe, TakeNumber, CheckMode, Open, Done };

    qint16 number = 0;
    bool holdTakenHere = false;
    bool heldElsewhere = false; // the failure is the hold's refusal
    m_lastFailure = FileError::None;
    int step = CheckName;
    while (step != Done) {
        FileErrorCode failure = FileError::None;
        switch (step) {
        case CheckName:
            if (!NamePassesCheck(name))
                failure = FileError::BadFileName;
            break;
        case Probe: {
            // Only a query that cannot be answered counts, not its answer.
            bool exists = false;
            failure = m_store.calls().isOrdinaryFile(name, exists);
            break;
        }
        case TakeNumber:
            number = m_store.AvailableFileNumber();
            if (number == 0)
                failure = FileError::TooManyFiles;
            break;
        case CheckMode:
            // A wrong mode returns 0 without a box and leaves the last failure at None, so a
            // caller cannot tell this case by the code. The hold is not yet taken here, so there
            // is none to give back.
            if (mode != RecordAccessMode)
                return 0;
            break;
        case Open:
            heldElsewhere = false;
            // A hold from an earlier open, or from an earlier try of this step, is not taken
            // again. On such a retry `holdTakenHere` keeps its value, so giving up later still
            // releases what this call took.
            if (name == DefaultDataFileName() && !m_hold.held()) {
                failure = m_hold.take(name);
                holdTakenHere = m_hold.held();
                heldElsewhere = failure == FileError::AlreadyOpen;
            }
            if (failure == FileError::None)
                failure = m_store.OpenRecordFile(name, number, recordLength);
            // The file opened may be new (made now, or put at the name by a
            // rename since the hold was taken): the hold takes it too.
            if (failure == FileError::None && name == DefaultDataFileName()) {
                failure = m_hold.renew();
                heldElsewhere = failure == FileError::AlreadyOpen;
                // The file is closed before the failure is handled, so that a retry can open it
                // afresh and giving up leaves nothing open.
                if (failure != FileError::None)
                    m_store.CloseFile(number);
            }
            break;
        }
        if (failure == FileError::None) {
            ++step;
            m_lastFailure = FileError::None;
            continue;
        }
        // Retry runs the failed step again from its beginning; every other
        // answer gives up with nothing left open.
        m_lastFailure = failure;
        // The box is skipped only when the hold was refused and the caller has asked to tell it.
        // An AlreadyOpen that comes from opening the record file itself still goes to the dialog.
        if ((heldElsewhere && m_heldFileToldByCaller) || FileErrorDialog(failure) != 0) {
            // A hold that was there before this call stays, since it belongs to an earlier open.
            if (holdTakenHere)
                m_hold.release();
            return 0;
        }
    }
    return number;
}

FileErrorAction FileRoutines::FileErrorDialog(FileErrorCode code)
{
    QString message;
    // Only the unavailable device changes this to a box with Retry; the other messages offer OK
    // alone.
    int boxCode = BoxCode::OKWithExclamation;
    switch (code) {
    case FileError::BadFileNameOrNumber:
    case FileError::BadFileName: message = QStringLiteral("That filename is illegal."); break;
    case FileError::BadFileMode:
        message = QStringLiteral("Can't open your file for that type of access.");
        break;
    case FileError::AlreadyOpen: message = QStringLiteral("That file is already open."); break;
    // A device error is no full disk: the box says what failed.
    case FileError::DeviceIO:
        message = QStringLiteral("The device failed to read or write the file.");
        break;
    case FileError::InputPastEnd:
        message = QStringLiteral("This file has a nonstandard end-of-file marker,") +
                  QStringLiteral("or an attempt was made to read beyond ") +
                  QStringLiteral("the end-of-file marker.");
        break;
    case FileError::DeviceUnavailable:
        message = QStringLiteral("That device appears to be unavailable.");
        boxCode = BoxCode::RetryCancelWithExclamation;
        break;
    case FileError::DiskNotReady: message = QStringLiteral("The disk is not ready."); break;
    case FileError::PathNotFound: message = QStringLiteral("That path doesn't exist."); break;
    // Codes without a message, such as TooManyFiles or DiskFull, show no box, and GuardedOpen
    // takes the 3 as giving up.
    default: return 3;
    }

    // Only Retry gives 0. GuardedOpen treats 1, 2 and 3 alike, so Ignore does not carry on past
    // the failed step there.
    switch (m_boxes.show(message, boxCode, QStringLiteral("File Error"))) {
    case BoxAnswer::Retry: return 0;
    case BoxAnswer::Ignore: return 1;
    case BoxAnswer::OK:
    case BoxAnswer::Cancel:
    case BoxAnswer::Abort: return 2;
    default: return 3;
    }
}
