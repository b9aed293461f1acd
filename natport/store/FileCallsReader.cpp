/*
 * Serves QIODevice reads from a FileCalls handle: openFile() gets the handle and opens the device,
 * and readData() then reads at the device's own position.
 */
#include "store/FileCallsReader.h"

#include "store/DataFileReading.h"

namespace natport {

FileCallsReader::~FileCallsReader()
{
    close();
}

FileErrorCode FileCallsReader::openFile(const QString& name)
{
    // Lets one reader be used for several files in turn; the old handle would leak otherwise.
    close();
    if (const FileErrorCode e = m_calls.open(name, FileCalls::Access::ReadOnly, m_handle)) {
        setErrorString(FailureText(e));
        return e;
    }
    m_open = true;
    // Unbuffered, so that ordinary reads go straight to readData().
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return FileError::None;
}

void FileCallsReader::close()
{
    if (m_open) {
        m_calls.close(m_handle);
        m_open = false;
    }
    if (isOpen())
        QIODevice::close();
}

qint64 FileCallsReader::size() const
{
    qint64 bytes = 0;
    return m_open && m_calls.size(m_handle, bytes) == FileError::None ? bytes : 0;
}

qint64 FileCallsReader::readData(char* data, qint64 maxSize)
{
    qint64 got = 0;
    if (const FileErrorCode e = m_calls.readAt(m_handle, pos(), data, maxSize, got)) {
        setErrorString(FailureText(e));
        return -1;
    }
    return got;
}

} // namespace natport
