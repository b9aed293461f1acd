#pragma once

#include "DataFileHold.h"
#include "FileErrorCode.h"
#include "MessageBoxService.h"
#include "RecordStore.h"

#include <QString>

// What the file-error dialog's answer means: 0 retry, 1 ignore, 2 give up,
// 3 unrecognised.
using FileErrorAction = qint16;

// The editor's file routines: the editor opens its data file through
// GuardedOpen, which asks the user through FileErrorDialog when a step fails.
// (The temporary file of a whole-file change is made as a new file of its own,
// see FileReplacement.)
//
// Opening the data file (DefaultDataFileName(), "Birthday.bdy") also holds it
// for this program until the routines go or the program ends: a second
// editor's GuardedOpen of the same file then fails with "That file is already
// open." and returns 0, and DataFileIsHeld tells any program so. Closing,
// replacing and reopening the file in between, as compaction does, keeps the
// hold. Other names are opened without a hold.
class FileRoutines
{
public:
    FileRoutines(RecordStore& store, MessageBoxService& boxes);
    FileRoutines(const FileRoutines&) = delete;
    FileRoutines& operator=(const FileRoutines&) = delete;

    static constexpr qint16 RecordAccessMode = 4;
    static QString DefaultDataFileName() { return QStringLiteral("Birthday.bdy"); }

    // The file number, or 0 when nothing was opened.
    qint16 GuardedOpen(const QString& name, qint16 mode, qint16 recordLength);
    FileErrorAction FileErrorDialog(FileErrorCode code);

    void releaseDataFile() { m_hold.release(); }

    // Whether a data file that another program holds is refused with the
    // file-error dialog's "That file is already open." (the default), or
    // without a box, for a caller that tells it in its own words (lastFailure()
    // is then FileError::AlreadyOpen).
    void setHeldFileToldByCaller(bool byCaller) { m_heldFileToldByCaller = byCaller; }

    RecordStore& store() { return m_store; }
    // The code of the failure with which the last GuardedOpen gave up
    // (None after an open that succeeded).
    FileErrorCode lastFailure() const { return m_lastFailure; }

private:
    RecordStore& m_store;
    MessageBoxService& m_boxes;
    DataFileHold m_hold;
    FileErrorCode m_lastFailure = FileError::None;
    bool m_heldFileToldByCaller = false;
};
