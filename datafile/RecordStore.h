#pragma once

#include "BirthdayRecord.h"
#include "FileCalls.h"

#include <map>

// Open files named by small file numbers from 1 upward, read and written a
// whole record at a time by record number (from 1). In a file opened for
// reading only, a read that follows the record read before it fetches a block
// of records ahead, so that a pass from the first record to the last costs one
// system call per block; any write through the store (to any of its files,
// since two numbers may name one file), a close or a use of the raw handle
// forgets what was read ahead. A file opened for writing is read a record at
// a time, as it is on the disk at that moment; writes go straight to the file.
class RecordStore
{
public:
    explicit RecordStore(FileCalls& calls = SystemFileCalls());
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    static constexpr qint16 MaxFileNumber = 511;

    // The lowest number no open file uses, or 0 when all are taken. It is not
    // reserved until a file is opened under it.
    qint16 AvailableFileNumber() const;
    // FileError::PathFileAccess for a name that stands for no ordinary file
    // (a folder, a device, a pipe).
    FileErrorCode OpenRecordFile(const QString& name, qint16 number, qint16 recordLength,
                                 FileCalls::Access access = FileCalls::Access::ReadWrite);
    FileErrorCode RecordFileLength(qint16 number, qint32& length);
    // FileError::InputPastEnd for a record that the file does not hold whole
    // (past its end, or cut short since it was counted).
    FileErrorCode ReadRecord(qint16 number, qint32 n, BirthdayRecord& record);
    // The RecordLength bytes of record n as ReadRecord decodes them, without
    // decoding them. The view lasts until the next call on this store.
    FileErrorCode ReadRecordBytes(qint16 number, qint32 n, QByteArrayView& bytes);
    // Record n and the records after it that are read ahead with it, laid end
    // to end: at least one record's bytes, as ReadRecordBytes gives them. For
    // files of RecordLength records; the view lasts until the next call.
    FileErrorCode ReadRecordRun(qint16 number, qint32 n, QByteArrayView& bytes);
    FileErrorCode WriteRecord(qint16 number, qint32 n, const BirthdayRecord& record);
    // `count` whole records from record `first` on, in one read, laid end to
    // end in `bytes`; InputPastEnd when the file does not hold them all. For
    // files of RecordLength records.
    FileErrorCode ReadRecords(qint16 number, qint32 first, qint32 count, QByteArray& bytes);
    FileErrorCode CloseFile(qint16 number);
    void CloseAllFiles();
    FileErrorCode CountRecords(qint16 number, qint32& count);

    bool isOpen(qint16 number) const { return m_files.count(number) != 0; }
    FileCalls& calls() { return m_calls; }
    // The platform handle of an open file, for callers that need more than
    // records. What was read ahead of that file is forgotten, since the caller
    // may change the file through it.
    FileCalls::Handle handle(qint16 number);

    // How many bytes a sequential read fetches at once.
    static constexpr qint64 ReadAheadBytes = 64 * 1024;

private:
    struct OpenFile
    {
        FileCalls::Handle handle;
        qint16 recordLength;
        bool readAhead;
        // Bytes read ahead, from byte `aheadAt` of the file on.
        QByteArray ahead;
        qint64 aheadAt = 0;
        qint32 lastRead = 0; // the record number read last, 0 for none
    };
    const OpenFile* find(qint16 number) const;
    OpenFile* find(qint16 number);
    void forgetReadAhead();

    FileCalls& m_calls;
    std::map<qint16, OpenFile> m_files;
};
