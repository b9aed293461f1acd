/*
 * Opens record files through the store it is given, handing back the file number used, or 0 for
 * any failure.
 */
#include "FileRoutines.h"

FileRoutines::FileRoutines(RecordStore& store, MessageBoxService& boxes)
    : m_store(store), m_boxes(boxes)
{
}

qint16 FileRoutines::GuardedOpen(const QString& name, qint16 mode, qint16 recordLength)
{
    // Placeholder until the guarded steps are built: a plain open.
    const qint16 number = m_store.AvailableFileNumber();
    if (mode != RecordAccessMode || number == 0)
        return 0;
    // The store's error code ends here: callers see only 0, whatever the cause.
    return m_store.OpenRecordFile(name, number, recordLength) == FileError::None ? number : 0;
}

FileErrorAction FileRoutines::FileErrorDialog(FileErrorCode)
{
    return 3;
}
