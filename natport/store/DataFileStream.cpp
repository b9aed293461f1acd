#include "store/DataFileStream.h"

#include <cstring>

namespace natport {
namespace {

// A cheap sum of a record's bytes, enough to tell that the file changed.
// Each word is mixed with its place on its own, so that the words of a
// record are summed side by side; the record's sum is then mixed into the
// sum of those before it.
quint64 Summed(quint64 sum, QByteArrayView bytes)
{
    quint64 record = 0;
    for (qsizetype at = 0; at < bytes.size(); at += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes.data() + at, size_t(qMin<qsizetype>(8, bytes.size() - at)));
        record += (word ^ (quint64(at) * 0x9e3779b97f4a7c15ULL)) * 0xff51afd7ed558ccdULL;
    }
    sum = (sum ^ record) * 0x100000001b3ULL;
    return sum ^ (sum >> 29);
}

} // namespace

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
    if (!e)
        e = m_store.calls().identifyOpen(m_store.handle(number), m_fileId);
    if (e) {
        // m_number is already set here, so the file just opened must be closed again.
        close();
        return e;
    }
    m_length = length;
    m_next = 1;
    m_sum = 0;
    m_passed = false;
    m_passesAgree = true;
    return FileError::None;
}

bool DataFileStream::next(qint32& number, RawRecord& record)
{
    // After a failure it stays false, even after rewind(); only open() clears the error.
    if (m_error || m_number == 0 || m_next > m_count)
        return false;
    QByteArrayView bytes;
    if (const FileErrorCode e = m_store.ReadRecordBytes(m_number, m_next, bytes)) {
        m_error = e;
        return false;
    }
    number = m_next++;
    record = RawRecord(bytes);
    if (m_comparing)
        m_sum = Summed(m_sum, bytes);
    return true;
}

bool DataFileStream::passesAgree() const
{
    // The latest pass may be complete but not yet rewound, so its sum is compared here.
    const bool lastPassWhole = m_passed && m_next > m_count && !m_error;
    return m_passesAgree && !(lastPassWhole && m_sum != m_firstSum);
}

void DataFileStream::rewind()
{
    // A pass broken off early is not compared, as its sum covers only some of the records.
    if (m_next > m_count && !m_error) {
        if (!m_passed)
            m_firstSum = m_sum;
        else if (m_sum != m_firstSum)
            m_passesAgree = false;
        m_passed = true;
    }
    m_sum = 0;
    m_next = 1;
}

FileErrorCode DataFileStream::close()
{
    // m_number is 0 when nothing is open, so closing twice does no harm.
    if (m_number == 0)
        return FileError::None;
    const FileErrorCode e = m_store.CloseFile(m_number);
    m_number = 0;
    return e;
}

} // namespace natport
