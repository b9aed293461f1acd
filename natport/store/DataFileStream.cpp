#include "DataFileStream.h"

namespace natport {

DataFileStream::DataFileStream(FileCalls& calls) : m_store(calls) {}

DataFileStream::~DataFileStream()
{
    close();
}

FileErrorCode DataFileStream::open(const QString& path)
{
    close();
    m_error = FileError::None;
    const qint16 number = m_store.AvailableFileNumber();
    if (const FileErrorCode e =
            m_store.OpenRecordFile(path, number, RecordLength, FileCalls::Access::ReadOnly))
        return e;
    m_number = number;
    qint32 length = 0;
    FileErrorCode e = m_store.RecordFileLength(number, length);
    if (!e)
        e = m_store.CountRecords(number, m_count);
    if (e) {
        close();
        return e;
    }
    m_length = length;
    m_next = 1;
    return FileError::None;
}

bool DataFileStream::next(qint32& number, RawRecord& record)
{
    if (m_error || m_number == 0 || m_next > m_count)
        return false;
    QByteArrayView bytes;
    if (const FileErrorCode e = m_store.ReadRecordBytes(m_number, m_next, bytes)) {
        m_error = e;
        return false;
    }
    number = m_next++;
    record = RawRecord(bytes);
    return true;
}

FileErrorCode DataFileStream::close()
{
    if (m_number == 0)
        return FileError::None;
    const FileErrorCode e = m_store.CloseFile(m_number);
    m_number = 0;
    return e;
}

} // namespace natport
