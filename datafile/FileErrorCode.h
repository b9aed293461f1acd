#pragma once

#include <QtGlobal>

// The number by which a failing file operation reports what went wrong.
// 0 is success. The named codes below are the ones the file-error dialog knows;
// every other failure carries a code outside that set, so it shows no box.
using FileErrorCode = qint16;

namespace FileError {
constexpr FileErrorCode None = 0;

// Codes the file-error dialog knows.
constexpr FileErrorCode BadFileNameOrNumber = 52; // unusable name, or a file number not open
constexpr FileErrorCode BadFileMode = 54;
constexpr FileErrorCode AlreadyOpen = 55;
constexpr FileErrorCode DeviceIO = 57;
constexpr FileErrorCode InputPastEnd = 62;
constexpr FileErrorCode BadFileName = 64;
constexpr FileErrorCode DeviceUnavailable = 68;
constexpr FileErrorCode DiskNotReady = 71;
constexpr FileErrorCode PathNotFound = 76;

// Codes outside the dialog's table.
constexpr FileErrorCode Internal = 51;         // any failure not named elsewhere
constexpr FileErrorCode DiskFull = 61;         // no space left, quota exceeded
constexpr FileErrorCode BadRecordNumber = 63;  // record number below 1
constexpr FileErrorCode FileTooLarge = 65;     // longer than any data file can be (2 GiB)
constexpr FileErrorCode LinkLoop = 66;         // the name's symbolic links lead round in a loop
constexpr FileErrorCode TooManyFiles = 67;     // no free file number or descriptor
constexpr FileErrorCode PermissionDenied = 70; // access denied, read-only file system
constexpr FileErrorCode PathFileAccess = 75;   // the name is a folder or otherwise not a file
constexpr FileErrorCode OwnerNotKept = 74;     // a new file cannot be given the old one's owner
constexpr FileErrorCode NotSupported = 73;     // the system or file system offers no such call

// A short description for the unexpected-failure report.
const char* describe(FileErrorCode code);
} // namespace FileError
