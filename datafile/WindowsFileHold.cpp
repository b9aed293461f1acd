// The data file's hold on Windows: see DataFileHold.h, and the description
// below.

#include "WindowsFileHold.h"

#include "WindowsFileCallsParts.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

using namespace windowsfiles;

// The hold is a hidden companion file "<data file>.lock" beside the data
// file itself (links resolved by the caller), open without sharing and
// without following a link: a second holder's open fails with a sharing
// violation (55). It is not the data file, so it lasts while that is
// replaced, and it stops no reader of the data file. The system deletes
// it when its handle goes, also when the program is killed, so it is
// never left behind.
FileErrorCode WindowsHoldFile(const QString& name, FileCalls::Handle& holdHandle)
{
    if (name.isEmpty() || name.contains(QChar(u'\0')))
        return FileError::BadFileName;
    const HANDLE f = ::CreateFileW(
        nativeName(name + QStringLiteral(".lock")).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
        0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return lastError();
    holdHandle = ours(f);
    return FileError::None;
}

// The companion names the file; hard links of a data file are refused
// by every whole-file change here.
FileErrorCode WindowsRenewHold(FileCalls::Handle)
{
    return FileError::None;
}

void WindowsReleaseHold(FileCalls::Handle holdHandle)
{
    ::CloseHandle(win(holdHandle));
}
