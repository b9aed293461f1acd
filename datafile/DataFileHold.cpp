/*
 * Keeps one object's hold on a data file: take() gains it, renew() moves it to the file now at the
 * name, and release(), which the destructor also runs, gives it back. m_held says whether m_handle
 * means anything, so a second take() or release() does nothing.
 */
#include "DataFileHold.h"

DataFileHold::DataFileHold(FileCalls& calls) : m_calls(calls) {}

DataFileHold::~DataFileHold()
{
    release();
}

FileErrorCode DataFileHold::take(const QString& dataFileName)
{
    if (m_held)
        return FileError::None;
    // Every path to one file, through a link or not, meets at one hold.
    QString target = dataFileName;
    if (m_calls.resolveLink(dataFileName, target) != FileError::None)
        target = dataFileName;
    FileCalls::Handle handle = -1;
    const FileErrorCode e = m_calls.hold(target, handle);
    if (e == FileError::AlreadyOpen)
        return e;
    if (e == FileError::None) {
        m_handle = handle;
        m_held = true;
    }
    return FileError::None;
}

FileErrorCode DataFileHold::renew()
{
    if (!m_held)
        return FileError::None;
    const FileErrorCode e = m_calls.renewHold(m_handle);
    // Failures other than AlreadyOpen are dropped, and m_held stays true.
    return e == FileError::AlreadyOpen ? e : FileError::None;
}

void DataFileHold::release()
{
    if (!m_held)
        return;
    m_calls.release(m_handle);
    m_held = false;
    m_handle = -1;
}

bool DataFileIsHeld(const QString& dataFileName, FileCalls& calls)
{
    // A hold the probe gains goes with it at the return.
    DataFileHold probe(calls);
    return probe.take(dataFileName) == FileError::AlreadyOpen;
}
