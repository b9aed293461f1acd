#pragma once

#include "BirthdayRecord.h"
#include "FileCalls.h"

#include <QList>
#include <QString>

namespace natport {

// The data file as it lies on the disk: its length and its whole records.
struct DataFileContent
{
    qint64 length = 0;
    QList<BirthdayRecord> records;
    // Bytes after the last whole record: no record, never read.
    qint64 strayBytes() const { return length - qint64(records.size()) * RecordLength; }
};

// Reads every whole record of the data file, opened for reading only; a
// missing file is not created. FileError::PathNotFound when it is missing.
FileErrorCode ReadDataFile(FileCalls& calls, const QString& path, DataFileContent& content);

// "permission denied (error 70)": a failure's code as a reader sees it.
QString FailureText(FileErrorCode code);

} // namespace natport
