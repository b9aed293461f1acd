/*
 * Loads the whole data file into memory through a RecordStore, and words failure codes for
 * messages. The first failure ends the reading and is the one returned.
 */
#include "store/DataFileReading.h"

#include "RecordStore.h"

namespace natport {

FileErrorCode ReadDataFile(FileCalls& calls, const QString& path, DataFileContent& content)
{
    RecordStore store(calls);
    const qint16 number = store.AvailableFileNumber();
    if (const FileErrorCode e =
            store.OpenRecordFile(path, number, RecordLength, FileCalls::Access::ReadOnly))
        return e;
    DataFileContent read;
    qint32 length = 0;
    qint32 count = 0;
    FileErrorCode e = store.RecordFileLength(number, length);
    if (!e)
        e = store.CountRecords(number, count);
    read.length = length;
    for (qint32 n = 1; !e && n <= count; ++n) {
        BirthdayRecord record;
        e = store.ReadRecord(number, n, record);
        read.records.append(record);
    }
    // Runs after a failed read too, so the file does not stay open; the read's error goes before
    // that of closing.
    const FileErrorCode closed = store.CloseFile(number);
    if (e)
        return e;
    if (closed)
        return closed;
    // Set only when all went well; on a failure the caller's content is unchanged.
    content = read;
    return FileError::None;
}

QString FailureText(FileErrorCode code)
{
    return QStringLiteral("%1 (error %2)")
        .arg(QString::fromLatin1(FileError::describe(code)))
        .arg(code);
}

} // namespace natport
