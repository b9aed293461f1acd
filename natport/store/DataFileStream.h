#pragma once

#include "BirthdayRecord.h"
#include "Cp1252.h"
#include "FileCalls.h"
#include "RecordStore.h"

#include <QByteArrayView>
#include <QString>

namespace natport {

// One record of the data file as it lies on the disk. Its numbers are read in
// place; its text is decoded only when asked for.
class RawRecord
{
public:
    RawRecord() = default;
    explicit RawRecord(QByteArrayView bytes) : m_bytes(bytes) {}

    double day() const { return RecordDay(m_bytes.data()); }
    double month() const { return RecordMonth(m_bytes.data()); }
    double year() const { return RecordYear(m_bytes.data()); }
    BirthdayRecord decoded() const { return BirthdayRecord::decode(m_bytes); }
    // The record with only its two names decoded, the rest left empty.
    BirthdayRecord names() const
    {
        BirthdayRecord r;
        r.FirstName = cp1252::toUnicode(m_bytes.first(BirthdayRecord::FirstNameWidth));
        r.LastName = cp1252::toUnicode(
            m_bytes.sliced(BirthdayRecord::FirstNameWidth, BirthdayRecord::LastNameWidth));
        return r;
    }
    QByteArrayView bytes() const { return m_bytes; }

private:
    QByteArrayView m_bytes;
};

// The data file read from its first whole record to its last, a block at a
// time: however long the file, only one block is held. The file is opened for
// reading only; a missing file is not created.
class DataFileStream
{
public:
    explicit DataFileStream(FileCalls& calls);
    ~DataFileStream();
    DataFileStream(const DataFileStream&) = delete;
    DataFileStream& operator=(const DataFileStream&) = delete;

    // FileError::PathNotFound when the file is missing.
    FileErrorCode open(const QString& path);
    // Which file was opened: a writer replaces the data file only while its
    // name still leads to this one.
    const FileCalls::FileId& fileId() const { return m_fileId; }
    // The length and the records counted when it was opened.
    qint64 length() const { return m_length; }
    qint32 count() const { return m_count; }
    // Bytes after the last whole record: no record, never read.
    qint64 strayBytes() const { return m_length - qint64(m_count) * RecordLength; }

    // The next record and its number (from 1); false after the last one and
    // on a failure, which error() then tells. The record's bytes last until
    // the next call.
    bool next(qint32& number, RawRecord& record);
    FileErrorCode error() const { return m_error; }
    // Back to the first record, for one more pass.
    void rewind();
    // For a command that passes over the file more than once: from now on
    // each pass is summed, and after two or more whole passes passesAgree()
    // tells whether every pass read the same bytes. Another program may write
    // the file between two passes; what a command worked out in one pass then
    // need not hold in the next.
    void comparePasses() { m_comparing = true; }
    bool passesAgree() const;
    FileErrorCode close();

private:
    RecordStore m_store;
    qint16 m_number = 0;
    FileCalls::FileId m_fileId;
    qint64 m_length = 0;
    qint32 m_count = 0;
    qint32 m_next = 1;
    FileErrorCode m_error = FileError::None;
    quint64 m_sum = 0;      // of the bytes read in this pass so far
    quint64 m_firstSum = 0; // of the first whole pass
    bool m_comparing = false;
    bool m_passed = false; // a whole pass is behind
    bool m_passesAgree = true;
};

} // namespace natport
