#pragma once

#include "FileErrorCode.h"
#include "MessageBoxService.h"
#include "RecordStore.h"

#include <QString>

// What the file-error dialog's answer means: 0 retry, 1 ignore, 2 give up,
// 3 unrecognised.
using FileErrorAction = qint16;

// The editor's file routines: every file the editor opens goes through
// GuardedOpen, which asks the user through FileErrorDialog when a step fails.
class FileRoutines
{
public:
    FileRoutines(RecordStore& store, MessageBoxService& boxes);

    static constexpr qint16 RecordAccessMode = 4;

    // The file number, or 0 when nothing was opened.
    qint16 GuardedOpen(const QString& name, qint16 mode, qint16 recordLength);
    FileErrorAction FileErrorDialog(FileErrorCode code);

    RecordStore& store() { return m_store; }

private:
    RecordStore& m_store;
    MessageBoxService& m_boxes;
};
