/*
 * Keeps open files under numbers from 1 to MaxFileNumber and reads and writes their fixed-length
 * records by record number, leaving the file access itself to a FileCalls object. ReadRecord and
 * ReadRecordRun both go through ReadRecordBytes, which serves records from a buffer kept for each
 * file; ReadRecords reads straight into the caller's array. Writing, closing a file or asking for
 * a handle empties the buffers of all files. A view from ReadRecordBytes or ReadRecordRun points
 * into such a buffer, so it must be used before any of these calls or the next read on the same
 * number.
 */
#include "RecordStore.h"

#include <limits>

RecordStore::RecordStore(FileCalls& calls) : m_calls(calls) {}

RecordStore::~RecordStore()
{
    // Closing goes through m_calls, so the FileCalls object passed in must outlive the store.
    CloseAllFiles();
}

qint16 RecordStore::AvailableFileNumber() const
{
    for (qint16 n = 1; n <= MaxFileNumber; ++n) {
        if (!isOpen(n))
            return n;
    }
    return 0;
}

const RecordStore::OpenFile* RecordStore::find(qint16 number) const
{
    const auto it = m_files.find(number);
    return it == m_files.end() ? nullptr : &it->second;
}

RecordStore::OpenFile* RecordStore::find(qint16 number)
{
    const auto it = m_files.find(number);
    return it == m_files.end() ? nullptr : &it->second;
}

FileCalls::Handle RecordStore::handle(qint16 number)
{
    OpenFile* f = find(number);
    if (!f)
        return -1;
    // The caller may write through the handle without this class knowing, so blocks read earlier
    // can no longer be relied on.
    forgetReadAhead();
    return f->handle;
}

// Every file's, not only the written one's: two numbers may name one file.
void RecordStore::forgetReadAhead()
{
    for (auto& [number, f] : m_files) {
        f.ahead.clear();
        f.aheadAt = 0;
        f.lastRead = 0;
    }
}

FileErrorCode RecordStore::OpenRecordFile(const QString& name, qint16 number, qint16 recordLength,
                                          FileCalls::Access access)
{
    if (number < 1 || number > MaxFileNumber || recordLength < 1)
        return FileError::BadFileNameOrNumber;
    if (isOpen(number))
        return FileError::AlreadyOpen;
    // Records are kept in an ordinary file: a device at the name (or at the
    // end of its links) is none, whatever reading it gives.
    QString target = name;
    FileCalls::Entry entry;
    // Only a name found to be a folder or device is refused here. When either call fails, the open
    // below still runs and reports its own code.
    if (m_calls.resolveLink(name, target) == FileError::None &&
        m_calls.inspect(target, entry) == FileError::None &&
        (entry.kind == FileCalls::Entry::Kind::Other ||
         entry.kind == FileCalls::Entry::Kind::Folder))
        return FileError::PathFileAccess;
    FileCalls::Handle h;
    if (const FileErrorCode e = m_calls.open(name, access, h))
        return e;
    // Read-ahead is on only for files opened ReadOnly. The last 0 is lastRead, so a first read of
    // record 1 already counts as sequential.
    m_files.emplace(number,
                    OpenFile{h, recordLength, access == FileCalls::Access::ReadOnly, {}, 0, 0});
    return FileError::None;
}

FileErrorCode RecordStore::RecordFileLength(qint16 number, qint32& length)
{
    const OpenFile* f = find(number);
    if (!f)
        return FileError::BadFileNameOrNumber;
    qint64 size = 0;
    if (const FileErrorCode e = m_calls.size(f->handle, size))
        return e;
    // Record numbers and lengths are 32-bit: no data file is this long.
    if (size > std::numeric_limits<qint32>::max())
        return FileError::FileTooLarge;
    length = static_cast<qint32>(size);
    return FileError::None;
}

FileErrorCode RecordStore::CountRecords(qint16 number, qint32& count)
{
    const OpenFile* f = find(number);
    if (!f)
        return FileError::BadFileNameOrNumber;
    qint32 length = 0;
    if (const FileErrorCode e = RecordFileLength(number, length))
        return e;
    // A partial record at the end is not counted: 250 bytes at a recordLength of 100 give 2.
    count = length / f->recordLength;
    return FileError::None;
}

FileErrorCode RecordStore::ReadRecord(qint16 number, qint32 n, BirthdayRecord& record)
{
    QByteArrayView bytes;
    if (const FileErrorCode e = ReadRecordBytes(number, n, bytes))
        return e;
    record = BirthdayRecord::decode(bytes);
    return FileError::None;
}

FileErrorCode RecordStore::ReadRecordBytes(qint16 number, qint32 n, QByteArrayView& bytes)
{
    OpenFile* f = find(number);
    if (!f)
        return FileError::BadFileNameOrNumber;
    if (n < 1)
        return FileError::BadRecordNumber;
    // Record numbers start at 1, so record 3 at a recordLength of 100 begins at byte 200. Widening
    // before the multiplication keeps large offsets from overflowing 32 bits.
    const qint64 offset = qint64(n - 1) * f->recordLength;
    const qint64 inBuffer = offset - f->aheadAt;
    if (!f->readAhead || inBuffer < 0 || inBuffer + RecordLength > f->ahead.size()) {
        // A pass record after record reads a block; a jump reads one record.
        const bool sequential = f->readAhead && n == f->lastRead + 1;
        const qint64 want =
            sequential ? qMax<qint64>(ReadAheadBytes / f->recordLength, 1) * f->recordLength
                       : RecordLength;
        f->ahead.resize(qMax<qint64>(want, RecordLength));
        f->aheadAt = offset;
        qint64 got = 0;
        const FileErrorCode e = m_calls.readAt(f->handle, offset, f->ahead.data(), want, got);
        // Cut to the bytes that arrived, so the buffer's size marks where real data ends, both for
        // the check below and for later calls.
        f->ahead.resize(e ? 0 : got);
        if (e) {
            f->lastRead = 0;
            return e;
        }
    }
    f->lastRead = n;
    const qint64 at = offset - f->aheadAt;
    if (at + RecordLength <= f->ahead.size()) {
        bytes = QByteArrayView(f->ahead.constData() + at, RecordLength);
        return FileError::None;
    }
    // The file ends before the record does (it was cut since it was
    // counted): a record that is not there is never read as a blank one.
    f->ahead.clear();
    f->lastRead = 0;
    return FileError::InputPastEnd;
}

FileErrorCode RecordStore::ReadRecordRun(qint16 number, qint32 n, QByteArrayView& bytes)
{
    if (const FileErrorCode e = ReadRecordBytes(number, n, bytes))
        return e;
    OpenFile* f = find(number);
    // With another record length the records do not lie back to back at RecordLength, so the view
    // stays at one record.
    if (f->recordLength != RecordLength)
        return FileError::None;
    // The run reaches from record n to the last whole record in the buffer. If the buffer holds
    // records 1 to 10 and n is 3, the view covers 8 records and lastRead becomes 10, so asking for
    // record 11 next reads a block again.
    const qint64 at = bytes.data() - f->ahead.constData();
    const qint64 records = (f->ahead.size() - at) / RecordLength;
    bytes = QByteArrayView(bytes.data(), records * RecordLength);
    f->lastRead = n + static_cast<qint32>(records) - 1;
    return FileError::None;
}

FileErrorCode RecordStore::WriteRecord(qint16 number, qint32 n, const BirthdayRecord& record)
{
    const OpenFile* f = find(number);
    if (!f)
        return FileError::BadFileNameOrNumber;
    if (n < 1)
        return FileError::BadRecordNumber;
    // Done before the write, because even a write that fails may have changed part of the file.
    forgetReadAhead();
    const QByteArray bytes = record.encode();
    const qint64 offset = qint64(n - 1) * f->recordLength;
    return m_calls.writeAt(f->handle, offset, bytes.constData(), bytes.size());
}

FileErrorCode RecordStore::ReadRecords(qint16 number, qint32 first, qint32 count, QByteArray& bytes)
{
    const OpenFile* f = find(number);
    if (!f)
        return FileError::BadFileNameOrNumber;
    // One read covers the whole run, which works only when records follow each other at exactly
    // RecordLength.
    if (f->recordLength != RecordLength)
        return FileError::BadFileMode;
    if (first < 1 || count < 0)
        return FileError::BadRecordNumber;
    const qint64 length = qint64(count) * RecordLength;
    bytes.resize(length);
    qint64 got = 0;
    if (const FileErrorCode e =
            m_calls.readAt(f->handle, qint64(first - 1) * RecordLength, bytes.data(), length, got))
        return e;
    if (got < length) {
        bytes.clear();
        return FileError::InputPastEnd;
    }
    return FileError::None;
}

FileErrorCode RecordStore::CloseFile(qint16 number)
{
    const auto it = m_files.find(number);
    if (it == m_files.end())
        return FileError::BadFileNameOrNumber;
    const FileCalls::Handle h = it->second.handle;
    // The entry goes before the close, so the number is free again even when closing reports a
    // failure. CloseAllFiles relies on this: its loop ends because each pass removes an entry.
    m_files.erase(it);
    forgetReadAhead();
    return m_calls.close(h);
}

void RecordStore::CloseAllFiles()
{
    while (!m_files.empty())
        CloseFile(m_files.begin()->first);
}
