// File calls on Windows. The system's failures map to the same codes as on
// Linux and macOS, condition by condition (see the table in
// PosixFileCalls.cpp); codeForError below is that table in Windows' terms.

#include "FileCalls.h"

#include <QDir>

#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

FileErrorCode codeForError(DWORD err)
{
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH: return FileError::PathNotFound;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return FileError::BadFileName;
    case ERROR_INVALID_HANDLE: return FileError::BadFileNameOrNumber;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return FileError::DeviceIO;
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_DEVICE_NOT_CONNECTED: return FileError::DeviceUnavailable;
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE: return FileError::DiskNotReady;
    case ERROR_SHARING_VIOLATION: // another program has it, a held data file among them
    case ERROR_LOCK_VIOLATION: return FileError::AlreadyOpen;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return FileError::PermissionDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return FileError::DiskFull;
    case ERROR_TOO_MANY_OPEN_FILES: return FileError::TooManyFiles;
    default: return FileError::Internal;
    }
}

FileErrorCode lastError()
{
    return codeForError(::GetLastError());
}

std::wstring nativeName(const QString& name)
{
    return QDir::toNativeSeparators(name).toStdWString();
}

HANDLE win(FileCalls::Handle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

FileCalls::Handle ours(HANDLE handle)
{
    return reinterpret_cast<FileCalls::Handle>(handle);
}

OVERLAPPED at(qint64 offset)
{
    OVERLAPPED o{};
    const auto position = static_cast<quint64>(offset);
    o.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(position >> 32);
    return o;
}

constexpr qint64 Chunk = qint64(1) << 30;

class WindowsFileCalls final : public FileCalls
{
public:
    FileErrorCode open(const QString& name, Access access, Handle& handle) override
    {
        if (name.isEmpty() || name.contains(QChar(u'\0')))
            return FileError::BadFileName;
        const bool write = access == Access::ReadWrite;
        // Files are opened sharing everything: holding the data file for one
        // editor is hold()'s business, and a scanner reading the file must not
        // stop the editor from replacing it.
        const HANDLE f =
            ::CreateFileW(nativeName(name).c_str(), GENERIC_READ | (write ? GENERIC_WRITE : 0),
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return lastError();
        handle = ours(f);
        return FileError::None;
    }

    FileErrorCode size(Handle handle, qint64& size) override
    {
        LARGE_INTEGER s;
        if (!::GetFileSizeEx(win(handle), &s))
            return lastError();
        size = s.QuadPart;
        return FileError::None;
    }

    FileErrorCode readAt(Handle handle, qint64 offset, char* data, qint64 length,
                         qint64& got) override
    {
        got = 0;
        while (got < length) {
            OVERLAPPED o = at(offset + got);
            DWORD n = 0;
            if (!::ReadFile(win(handle), data + got, static_cast<DWORD>(qMin(length - got, Chunk)),
                            &n, &o)) {
                const DWORD err = ::GetLastError();
                if (err == ERROR_HANDLE_EOF)
                    break;
                return codeForError(err);
            }
            if (n == 0)
                break;
            got += n;
        }
        return FileError::None;
    }

    FileErrorCode writeAt(Handle handle, qint64 offset, const char* data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            OVERLAPPED o = at(offset + done);
            DWORD n = 0;
            if (!::WriteFile(win(handle), data + done,
                             static_cast<DWORD>(qMin(length - done, Chunk)), &n, &o))
                return lastError();
            if (n == 0)
                return FileError::DeviceIO;
            done += n;
        }
        return FileError::None;
    }

    FileErrorCode resize(Handle handle, qint64 size) override
    {
        LARGE_INTEGER position;
        position.QuadPart = size;
        if (!::SetFilePointerEx(win(handle), position, nullptr, FILE_BEGIN) ||
            !::SetEndOfFile(win(handle)))
            return lastError();
        return FileError::None;
    }

    FileErrorCode sync(Handle handle) override
    {
        return ::FlushFileBuffers(win(handle)) ? FileError::None : lastError();
    }

    FileErrorCode close(Handle handle) override
    {
        return ::CloseHandle(win(handle)) ? FileError::None : lastError();
    }

    FileErrorCode isOrdinaryFile(const QString& name, bool& exists) override
    {
        exists = false;
        const DWORD attributes = ::GetFileAttributesW(nativeName(name).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD err = ::GetLastError();
            if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
                return FileError::None;
            return codeForError(err);
        }
        exists = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
        return FileError::None;
    }

    FileErrorCode remove(const QString& name) override
    {
        return ::DeleteFileW(nativeName(name).c_str()) ? FileError::None : lastError();
    }

    FileErrorCode replace(const QString& from, const QString& to) override
    {
        // One rename within the folder; write-through returns only once the
        // new name is on the disk.
        if (!::MoveFileExW(nativeName(from).c_str(), nativeName(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return lastError();
        return FileError::None;
    }

    // The hold is a hidden companion file "<data file>.lock", open without
    // sharing: a second holder's open fails with a sharing violation (55). It
    // is not the data file itself, so it lasts while that is replaced, and it
    // stops no reader of the data file. The system deletes it when its handle
    // goes, also when the program is killed, so it is never left behind.
    FileErrorCode hold(const QString& name, Handle& holdHandle) override
    {
        if (name.isEmpty() || name.contains(QChar(u'\0')))
            return FileError::BadFileName;
        const HANDLE f =
            ::CreateFileW(nativeName(name + QStringLiteral(".lock")).c_str(),
                          GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return lastError();
        holdHandle = ours(f);
        return FileError::None;
    }

    void release(Handle holdHandle) override { ::CloseHandle(win(holdHandle)); }
};

} // namespace

FileCalls& SystemFileCalls()
{
    static WindowsFileCalls calls;
    return calls;
}
