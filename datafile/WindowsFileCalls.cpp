// File calls on Windows. The system's failures map to the same codes as on
// Linux and macOS, condition by condition (see the table in
// PosixFileCalls.cpp); codeForError below is that table in Windows' terms.

#include "FileCalls.h"
#include "OwnFolderCalls.h"
#include "WindowsFileCallsParts.h"
#include "WindowsFileHold.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// Turns a system error number into the code callers branch on. Several errors share one code, so a
// caller cannot tell a missing file from a missing folder: both come back as PathNotFound. A
// caller that treats absence as a normal answer has to test the raw number with isMissing() before
// mapping it.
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
    case ERROR_CANT_RESOLVE_FILENAME: return FileError::LinkLoop;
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
    // A name already taken arrives here from createNew(), placeNew() and create(), so
    // PathFileAccess is how their callers learn of a collision.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return FileError::PathFileAccess;
    // An error number not listed above ends up as Internal; a new condition needs its own case
    // before callers can tell it apart.
    default: return FileError::Internal;
    }
}

} // namespace

namespace windowsfiles {

// Reads the thread's last error, which a later system call may overwrite. It has to run straight
// after the call that failed, before any CloseHandle().
FileErrorCode lastError()
{
    return codeForError(::GetLastError());
}

// Slashes become backslashes and the text stays UTF-16, as the wide system calls expect. The
// string is returned by value, so a pointer from c_str() on the result lasts to the end of the
// full expression, long enough for one system call.
std::wstring nativeName(const QString& name)
{
    return QDir::toNativeSeparators(name).toStdWString();
}

// Undoes ours(): the number is the system handle itself, with no table behind it. A number that
// did not come from ours(), such as a folder handle of WindowsOwnFolderCalls, must not be passed
// here.
HANDLE win(FileCalls::Handle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

FileCalls::Handle ours(HANDLE handle)
{
    return reinterpret_cast<FileCalls::Handle>(handle);
}

} // namespace windowsfiles

using namespace windowsfiles;

namespace {

// Carries a 64-bit file offset in the two 32-bit halves the system takes. For offset 5368709120 (5
// GiB) Offset is 1073741824 and OffsetHigh is 1, since 4294967296 + 1073741824 is the whole.
OVERLAPPED at(qint64 offset)
{
    OVERLAPPED o{};
    const auto position = static_cast<quint64>(offset);
    o.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(position >> 32);
    return o;
}

// ReadFile and WriteFile count bytes in a 32-bit DWORD, so longer transfers are split into pieces
// of at most 1 GiB. A length of 2.5 GiB takes at least three calls.
constexpr qint64 Chunk = qint64(1) << 30;

// The file's identity and number of names, through a handle that asks for no
// access; `follow` false looks at a link itself.
bool fileInformation(const QString& name, bool follow, BY_HANDLE_FILE_INFORMATION& info)
{
    // FILE_FLAG_BACKUP_SEMANTICS is needed for the system to open a folder at all; without it this
    // would fail for folders even though nothing is read from them.
    const HANDLE f = ::CreateFileW(
        nativeName(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    // The result is kept in a variable so that the handle is closed on success and on failure
    // alike.
    const bool got = ::GetFileInformationByHandle(f, &info) != 0;
    ::CloseHandle(f);
    return got;
}

// Separates "nothing at this name" from real failures. The query methods answer it with
// FileError::None and an empty result, while lastError() would report PathNotFound.
bool isMissing(DWORD err)
{
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

class WindowsFileCalls final : public FileCalls
{
public:
    FileErrorCode open(const QString& name, Access access, Handle& handle) override
    {
        // The system takes names as zero-terminated strings. An embedded NUL would cut the name
        // short and open a different file from the one asked for.
        if (name.isEmpty() || name.contains(QChar(u'\0')))
            return FileError::BadFileName;
        // The access also decides what happens to a missing file: ReadWrite creates it empty
        // (OPEN_ALWAYS), while a read-only open fails with PathNotFound. An existing file keeps
        // its contents in both cases.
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

    // Reads from an explicit offset until `length` bytes are in or the file ends. A short read is
    // not an error: asking for 100 bytes at offset 50 of a 120-byte file returns None with `got`
    // 70, so callers must compare `got` with what they asked for.
    FileErrorCode readAt(Handle handle, qint64 offset, char* data, qint64 length,
                         qint64& got) override
    {
        got = 0;
        while (got < length) {
            // The offset is rebuilt in each round because a call may deliver fewer bytes than
            // asked. The handle's own file position plays no part in where the read starts.
            OVERLAPPED o = at(offset + got);
            DWORD n = 0;
            if (!::ReadFile(win(handle), data + got, static_cast<DWORD>(qMin(length - got, Chunk)),
                            &n, &o)) {
                const DWORD err = ::GetLastError();
                // With an offset given, reading at or past the end is reported as this error and
                // not as zero bytes read; both mean the end here.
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

    // Returns None only once all the bytes have been accepted. On a failure part of the data may
    // already be in the file, and how much is not reported.
    FileErrorCode writeAt(Handle handle, qint64 offset, const char* data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            OVERLAPPED o = at(offset + done);
            DWORD n = 0;
            if (!::WriteFile(win(handle), data + done,
                             static_cast<DWORD>(qMin(length - done, Chunk)), &n, &o))
                return lastError();
            // A successful call that wrote nothing would otherwise repeat this loop for ever with
            // the same offset.
            if (n == 0)
                return FileError::DeviceIO;
            done += n;
        }
        return FileError::None;
    }

    // SetEndOfFile cuts or extends the file at the current position, so the position must be moved
    // first. Leaving it there does not disturb readAt() and writeAt(), which pass their own
    // offsets.
    FileErrorCode resize(Handle handle, qint64 size) override
    {
        LARGE_INTEGER position;
        position.QuadPart = size;
        if (!::SetFilePointerEx(win(handle), position, nullptr, FILE_BEGIN) ||
            !::SetEndOfFile(win(handle)))
            return lastError();
        return FileError::None;
    }

    // FlushFileBuffers needs a handle with write access, so this is for files opened with
    // ReadWrite or made by createNew().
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
        // Set before anything can fail, so a caller sees false on every path except a found
        // ordinary file. A missing name is an answer, not an error.
        exists = false;
        const DWORD attributes = ::GetFileAttributesW(nativeName(name).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD err = ::GetLastError();
            if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
                return FileError::None;
            return codeForError(err);
        }
        // The attributes are those of the name itself. A link to a file does not carry the
        // directory bit, so it counts as ordinary here, whereas inspect() reports it as a Link.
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

    // Windows has no call that swaps two names in one step.
    FileErrorCode exchange(const QString&, const QString&) override
    {
        // Nothing has been touched when this comes back, so the caller can go on to another way of
        // putting the file in place.
        return FileError::NotSupported;
    }

    FileErrorCode placeNew(const QString& from, const QString& to) override
    {
        // Without MOVEFILE_REPLACE_EXISTING the system refuses a taken name.
        if (!::MoveFileExW(nativeName(from).c_str(), nativeName(to).c_str(),
                           MOVEFILE_WRITE_THROUGH))
            return lastError();
        return FileError::None;
    }

    // MOVEFILE_WRITE_THROUGH has put the names on the disk already.
    FileErrorCode syncFolder(const QString&) override { return FileError::None; }

    // Describes the name itself without following a link. A missing name gives None with the entry
    // as its default constructor leaves it.
    FileErrorCode inspect(const QString& name, Entry& entry) override
    {
        entry = Entry();
        const DWORD attributes = ::GetFileAttributesW(nativeName(name).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD err = ::GetLastError();
            return isMissing(err) ? FileError::None : codeForError(err);
        }
        // The reparse bit is tested first because a link to a folder or a junction has the
        // directory bit too, and would otherwise be taken for a plain folder.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            entry.kind = Entry::Kind::Link;
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            entry.kind = Entry::Kind::Folder;
        else if (attributes & FILE_ATTRIBUTE_DEVICE)
            entry.kind = Entry::Kind::Other;
        else
            entry.kind = Entry::Kind::File;
        // One name is assumed unless the system gives the real count. If the file cannot be
        // queried, the entry still comes back with 1 and no error.
        entry.links = 1;
        BY_HANDLE_FILE_INFORMATION info;
        if (entry.kind == Entry::Kind::File && fileInformation(name, false, info))
            entry.links = info.nNumberOfLinks;
        return FileError::None;
    }

    // Finds the final path behind a link. Every way out returns None, and `target` stays the given
    // name when it is no link, leads nowhere, or its path cannot be had; the caller's next
    // operation on that name then meets any real error.
    FileErrorCode resolveLink(const QString& name, QString& target) override
    {
        target = name;
        const DWORD attributes = ::GetFileAttributesW(nativeName(name).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return FileError::None;
        // FILE_FLAG_OPEN_REPARSE_POINT is left out on purpose: the system follows the whole chain
        // of links, and the handle belongs to the file at its end.
        const HANDLE f = ::CreateFileW(nativeName(name).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return FileError::None;
        wchar_t buffer[32768];
        const DWORD n = ::GetFinalPathNameByHandleW(f, buffer, 32768, FILE_NAME_NORMALIZED);
        ::CloseHandle(f);
        // On success the count leaves out the closing zero. A count of the buffer's size or more
        // means that the path did not fit and the buffer holds nothing usable.
        if (n == 0 || n >= 32768)
            return FileError::None;
        QString path = QString::fromWCharArray(buffer, static_cast<qsizetype>(n));
        // The system gives the path in its extended form. A network path "\\?\UNC\server\share\f"
        // loses 8 characters and gains two backslashes, giving "\\server\share\f"; "\\?\C:\f"
        // loses 4 and becomes "C:\f". The UNC form must be tested first, since it begins with the
        // shorter prefix too.
        if (path.startsWith(QStringLiteral("\\\\?\\UNC\\")))
            path = QStringLiteral("\\\\") + path.mid(8);
        else if (path.startsWith(QStringLiteral("\\\\?\\")))
            path = path.mid(4);
        target = QDir::fromNativeSeparators(path);
        return FileError::None;
    }

    FileErrorCode createNew(const QString& name, const QString& model, Handle& handle) override
    {
        if (name.isEmpty() || name.contains(QChar(u'\0')))
            return FileError::BadFileName;
        // CREATE_NEW fails on any name that exists, a link included. The
        // model's hidden and archive attributes come with it; its access
        // rights are the folder's, as for every new file there.
        DWORD attributes = ::GetFileAttributesW(nativeName(model).c_str());
        // Masking may leave 0 when the model has neither attribute, and a missing model gives no
        // attributes at all. Both end up as FILE_ATTRIBUTE_NORMAL. Read-only is among the bits not
        // taken over.
        attributes = attributes == INVALID_FILE_ATTRIBUTES
                         ? FILE_ATTRIBUTE_NORMAL
                         : (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
        const HANDLE f = ::CreateFileW(
            nativeName(name).c_str(), GENERIC_READ | GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
            (attributes ? attributes : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_OPEN_REPARSE_POINT,
            nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return lastError();
        handle = ours(f);
        return FileError::None;
    }

    // Compares volume and file index, so two hard links, or a link and its target, count as the
    // same file. If either name is missing the answer is false without an error.
    FileErrorCode sameFile(const QString& first, const QString& second, bool& same) override
    {
        same = false;
        BY_HANDLE_FILE_INFORMATION a;
        BY_HANDLE_FILE_INFORMATION b;
        if (!fileInformation(first, true, a)) {
            const DWORD err = ::GetLastError();
            return isMissing(err) ? FileError::None : codeForError(err);
        }
        if (!fileInformation(second, true, b)) {
            const DWORD err = ::GetLastError();
            return isMissing(err) ? FileError::None : codeForError(err);
        }
        same = a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
               a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
        return FileError::None;
    }

    // Follows links, so the identity is that of the file reached. A missing name leaves the
    // default FileId with None; identifyOpen() gives a comparable identity for a file already
    // open.
    FileErrorCode identify(const QString& name, FileId& id) override
    {
        id = FileId();
        BY_HANDLE_FILE_INFORMATION info;
        if (!fileInformation(name, true, info)) {
            const DWORD err = ::GetLastError();
            return isMissing(err) ? FileError::None : codeForError(err);
        }
        id = idOf(info);
        return FileError::None;
    }

    FileErrorCode identifyOpen(Handle handle, FileId& id) override
    {
        id = FileId();
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(win(handle), &info))
            return lastError();
        id = idOf(info);
        return FileError::None;
    }

    // The hold: see WindowsFileHold.cpp.
    FileErrorCode hold(const QString& name, Handle& holdHandle) override
    {
        return WindowsHoldFile(name, holdHandle);
    }

    FileErrorCode renewHold(Handle holdHandle) override { return WindowsRenewHold(holdHandle); }

    void release(Handle holdHandle) override { WindowsReleaseHold(holdHandle); }

private:
    static FileId idOf(const BY_HANDLE_FILE_INFORMATION& info)
    {
        FileId id;
        id.exists = true;
        id.device = info.dwVolumeSerialNumber;
        // The two 32-bit halves form one number: high 2 and low 5 give 2 * 4294967296 + 5 =
        // 8589934597. It is unique only within its volume, so `device` has to be compared along
        // with it.
        id.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        return id;
    }
};

} // namespace

FileCalls& SystemFileCalls()
{
    static WindowsFileCalls calls;
    return calls;
}

// Windows stops a console program without signals of this kind; a temporary
// file left is removed by the next writer.
void RemoveOwnFilesWhenStopped() {}

// The sync state's folder. Windows has no opening by descriptor here: the
// folder is kept by its name, a reparse point (link or junction) at it or at
// a name in it is refused, and no name in it is opened through one. The
// folder lies in the user's own profile, which others cannot write.

namespace {

// Two kinds of handle share the Handle type here. A folder handle is a key into m_folders, while a
// file handle from create() is the system's own; passing one where the other is expected would act
// on the wrong thing.
class WindowsOwnFolderCalls final : public OwnFolderCalls
{
public:
    // Makes the folder if needed and registers its name. A refusal also returns FileError::None
    // and leaves `folder` unset, so the caller must look at `refusal` before using the handle.
    FileErrorCode openFolder(const QString& path, Handle& folder, Refusal& refusal) override
    {
        refusal = Refusal::None;
        if (path.isEmpty() || path.contains(QChar(u'\0')))
            return FileError::BadFileName;
        // CreateDirectoryW makes just the last folder of a path, so its parents are made first.
        // The result is not checked because a missing parent makes the next call fail.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // ERROR_ALREADY_EXISTS is also what a file or a link at this name gives, so it proves no
        // folder; the attributes below decide.
        if (!::CreateDirectoryW(nativeName(path).c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            return lastError();
        const DWORD attributes = ::GetFileAttributesW(nativeName(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return lastError();
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            refusal = Refusal::Link;
            return FileError::None;
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            refusal = Refusal::NotOrdinary;
            return FileError::None;
        }
        folder = m_next++;
        m_folders[folder] = path;
        return FileError::None;
    }

    // Forgets the name only. No system handle is open for a folder, so there is nothing to close.
    void closeFolder(Handle folder) override { m_folders.erase(folder); }

    FileErrorCode inspect(Handle folder, const QString& name, Entry& entry) override
    {
        entry = Entry();
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExW(nameIn(folder, name).c_str(), GetFileExInfoStandard, &data)) {
            const DWORD err = ::GetLastError();
            return isMissing(err) ? FileError::None : codeForError(err);
        }
        entry = entryOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow);
        return FileError::None;
    }

    // Reads a whole file of at most `bound` bytes. A missing name, something other than a file, or
    // a file that is too large gives None with empty `text`; `entry` tells the caller which it
    // was.
    FileErrorCode read(Handle folder, const QString& name, qint64 bound, QByteArray& text,
                       Entry& entry) override
    {
        text.clear();
        if (const FileErrorCode e = inspect(folder, name, entry))
            return e;
        if (entry.kind != Entry::Kind::File || entry.size > bound)
            return FileError::None;
        // Writers are not shared, so the open fails with AlreadyOpen while another handle has the
        // file open for writing, and none can be opened until this one closes. With
        // FILE_FLAG_OPEN_REPARSE_POINT a link put here since inspect() is opened itself and turned
        // away by the check below.
        const HANDLE f = ::CreateFileW(nameIn(folder, name).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            const DWORD err = ::GetLastError();
            // The file was there for inspect() but has gone since; this is reported just as if it
            // had been missing from the start.
            if (isMissing(err)) {
                entry = Entry();
                return FileError::None;
            }
            return codeForError(err);
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(f, &info)) {
            const FileErrorCode e = lastError();
            ::CloseHandle(f);
            return e;
        }
        // The entry is taken again from the open handle, since the name may have come to stand for
        // another file after inspect(). From here on the checks concern the very file being read.
        entry = entryOf(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow);
        if (entry.kind != Entry::Kind::File || entry.size > bound) {
            ::CloseHandle(f);
            return FileError::None;
        }
        // One byte more than expected is asked for, so that the end of the file is really seen.
        // For a 40-byte file and a bound of 100 the buffer is 41 bytes, 40 are read, the next read
        // gives 0, and the text is cut to 40.
        text.resize(qsizetype(std::min(entry.size, bound) + 1));
        qint64 got = 0;
        while (got < text.size()) {
            DWORD n = 0;
            const DWORD want = static_cast<DWORD>(std::min<qint64>(text.size() - got, Chunk));
            if (!::ReadFile(f, text.data() + got, want, &n, nullptr)) {
                // The error is fetched before CloseHandle(), which could replace it.
                const FileErrorCode e = lastError();
                ::CloseHandle(f);
                text.clear();
                return e;
            }
            if (n == 0)
                break;
            got += n;
        }
        ::CloseHandle(f);
        entry.size = got;
        if (got > bound)
            text.clear();
        else
            text.resize(qsizetype(got));
        return FileError::None;
    }

    // Fails if the name is taken. The handle shares nothing, so the file must be closed before
    // replace() can rename it or read() can open it.
    FileErrorCode create(Handle folder, const QString& name, Handle& file) override
    {
        const HANDLE f = ::CreateFileW(nameIn(folder, name).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return lastError();
        file = ours(f);
        return FileError::None;
    }

    // Writes at the handle's own position, so successive calls append one after the other, unlike
    // writeAt() above, which is given an offset.
    FileErrorCode write(Handle file, const QByteArray& bytes) override
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            DWORD n = 0;
            const DWORD want = static_cast<DWORD>(std::min<qint64>(bytes.size() - done, Chunk));
            if (!::WriteFile(win(file), bytes.constData() + done, want, &n, nullptr))
                return lastError();
            done += n;
        }
        return FileError::None;
    }

    FileErrorCode sync(Handle file) override
    {
        return ::FlushFileBuffers(win(file)) ? FileError::None : lastError();
    }

    FileErrorCode close(Handle file) override
    {
        return ::CloseHandle(win(file)) ? FileError::None : lastError();
    }

    FileErrorCode remove(Handle folder, const QString& name) override
    {
        return ::DeleteFileW(nameIn(folder, name).c_str()) ? FileError::None : lastError();
    }

    // Both names lie in the same folder, so this is a rename within one volume: a reader finds
    // either the old file or the new one at `to`.
    FileErrorCode replace(Handle folder, const QString& from, const QString& to) override
    {
        return ::MoveFileExW(nameIn(folder, from).c_str(), nameIn(folder, to).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? FileError::None
                   : lastError();
    }

    // MOVEFILE_WRITE_THROUGH has put the name on the disk.
    FileErrorCode syncFolder(Handle) override { return FileError::None; }

private:
    std::wstring nameIn(Handle folder, const QString& name) const
    {
        const auto it = m_folders.find(folder);
        return nativeName((it == m_folders.end() ? QString() : it->second) + u'/' + name);
    }

    // Used for attributes found by name and for those of an open handle, so that both checks in
    // read() judge alike. Folders count as Other here; a link is recognised first, whatever it
    // leads to.
    static Entry entryOf(DWORD attributes, DWORD sizeHigh, DWORD sizeLow)
    {
        Entry entry;
        entry.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? Entry::Kind::Link
                     : (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
                         ? Entry::Kind::Other
                         : Entry::Kind::File;
        // The high half is widened before the shift, which would be undefined on a 32-bit value.
        // High 1 and low 0 give 4294967296 bytes.
        entry.size = static_cast<qint64>((quint64(sizeHigh) << 32) | sizeLow);
        return entry;
    }

    std::map<Handle, QString> m_folders;
    // Counts up and is not reused, so a handle kept after closeFolder() cannot come to mean a
    // folder opened later.
    Handle m_next = 1;
};

} // namespace

OwnFolderCalls& SystemOwnFolderCalls()
{
    // One object serves the whole program, because folder handles have a meaning only in the
    // object whose m_folders holds them.
    static WindowsOwnFolderCalls calls;
    return calls;
}
