#pragma once

#include "BirthdayRecord.h"
#include "FileCalls.h"

#include <map>

// Open files named by small file numbers from 1 upward, read and written a
// whole record at a time by record number (from 1). Each record is one
// positioned read or write: nothing is cached, nothing is reopened.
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
    FileErrorCode OpenRecordFile(const QString& name, qint16 number, qint16 recordLength,
                                 FileCalls::Access access = FileCalls::Access::ReadWrite);
    FileErrorCode RecordFileLength(qint16 number, qint32& length);
    // A record past the end of the file reads as blanks and zeros.
    FileErrorCode ReadRecord(qint16 number, qint32 n, BirthdayRecord& record);
    FileErrorCode WriteRecord(qint16 number, qint32 n, const BirthdayRecord& record);
    // `count` whole records from record `first` on, in one read, laid end to
    // end in `bytes`; records past the end of the file read as blanks and
    // zeros, as ReadRecord gives them. For files of RecordLength records.
    FileErrorCode ReadRecords(qint16 number, qint32 first, qint32 count, QByteArray& bytes);
    // Whole records laid end to end, written in one call from record `first` on.
    FileErrorCode WriteRecords(qint16 number, qint32 first, const QByteArray& bytes);
    FileErrorCode CloseFile(qint16 number);
    void CloseAllFiles();
    FileErrorCode CountRecords(qint16 number, qint32& count);

    bool isOpen(qint16 number) const { return m_files.count(number) != 0; }
    FileCalls& calls() { return m_calls; }
    // The platform handle of an open file, for callers that need more than records.
    FileCalls::Handle handle(qint16 number) const;

private:
    struct OpenFile
    {
        FileCalls::Handle handle;
        qint16 recordLength;
    };
    const OpenFile* find(qint16 number) const;

    FileCalls& m_calls;
    std::map<qint16, OpenFile> m_files;
};
