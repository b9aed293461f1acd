// File calls on Linux and macOS.

#include "FileCalls.h"
#include "OwnFolderCalls.h"
#include "PosixFileCallsParts.h"
#include "PosixFileHold.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <algorithm>
#include <map>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace posixfiles {

// The one place where the system's failures become FileErrorCodes:
//   ENOENT, ENOTDIR (a folder of the path is missing) ........ 76 path not found
//   ENAMETOOLONG, EINVAL, EILSEQ (unusable name) ............. 64 bad file name
//   ELOOP (the links lead round in a loop) .................. 66 outside the table
//   EFBIG, EOVERFLOW (larger than a data file can be) ....... 65 outside the table
//   EBADF (a handle that is not open) ....................... 52 bad file number
//   EIO (the device failed a read or write) ................. 57 device I/O error
//   ENXIO, ENODEV, ESTALE (the device or share is gone) ..... 68 device unavailable
//   ENOMEDIUM (no medium in the drive) ...................... 71 disk not ready
//   EWOULDBLOCK from hold() (another program holds it) ...... 55 already open
//   EACCES, EPERM, EROFS, ETXTBSY (access denied) ........... 70 outside the table
//   ENOSPC, EDQUOT (disk full) .............................. 61 outside the table
//   EMFILE, ENFILE (no free descriptor) ..................... 67 outside the table
//   EISDIR (the name is a folder), EEXIST (the name is taken) 75 outside the table
//   anything else ........................................... 51 outside the table
FileErrorCode codeForErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return FileError::PathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return FileError::BadFileName;
    case ELOOP: return FileError::LinkLoop;
    case EFBIG:
    case EOVERFLOW: return FileError::FileTooLarge;
    case EBADF: return FileError::BadFileNameOrNumber;
    case EIO: return FileError::DeviceIO;
    case ENXIO:
    case ENODEV:
    case ESTALE: return FileError::DeviceUnavailable;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return FileError::DiskNotReady;
#endif
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return FileError::PermissionDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return FileError::DiskFull;
    case EMFILE:
    case ENFILE: return FileError::TooManyFiles;
    case EISDIR:
    case EEXIST: return FileError::PathFileAccess;
    default: return FileError::Internal;
    }
}

QByteArray nativeName(const QString& name)
{
    return QFile::encodeName(name);
}

// The folder part of a path: "." for a bare name.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(qMax<qsizetype>(slash, 1));
}

// The last part of a path.
QByteArray baseOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}
} // namespace posixfiles

using namespace posixfiles;

namespace {

int fd(FileCalls::Handle h)
{
    return static_cast<int>(h);
}

// The names of the files this program made and has not yet put in place or
// removed (temporary files, hold companions), for a stop by SIGINT or
// SIGTERM to remove. The handler only reads them: a slot is filled before it
// is marked used, and only async-signal-safe calls are made there.
struct MadeName
{
    volatile std::sig_atomic_t used = 0;
    char path[PATH_MAX] = {};
};
constexpr int MadeNameSlots = 16;
MadeName g_made[MadeNameSlots];
// Between a swap of two names and the look that keeps or undoes it, a stop
// waits: the name swapped out may be another program's file.
volatile std::sig_atomic_t g_swapOpen = 0;
volatile std::sig_atomic_t g_stopWaiting = 0;
volatile std::sig_atomic_t g_stopHandled = 0;

} // namespace

namespace posixfiles {

void keepMade(const QByteArray& path)
{
    if (path.size() >= PATH_MAX)
        return;
    for (MadeName& slot : g_made) {
        if (slot.used)
            continue;
        std::memcpy(slot.path, path.constData(), static_cast<size_t>(path.size()) + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.used = 1;
        return;
    }
}

void forgetMade(const QByteArray& path)
{
    for (MadeName& slot : g_made) {
        if (slot.used && std::strcmp(slot.path, path.constData()) == 0)
            slot.used = 0;
    }
}

} // namespace posixfiles

namespace {

void stopNow(int signal)
{
    for (MadeName& slot : g_made) {
        if (slot.used)
            ::unlink(slot.path);
    }
    // Ends the program as the signal itself would have.
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    ::sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
}

void onStop(int signal)
{
    if (g_swapOpen) {
        g_stopWaiting = signal;
        return;
    }
    stopNow(signal);
}

void openSwap()
{
    g_swapOpen = 1;
}

void closeSwap()
{
    g_swapOpen = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (const int signal = g_stopWaiting) {
        g_stopWaiting = 0;
        stopNow(signal);
    }
}

class PosixFileCalls final : public FileCalls
{
public:
    FileErrorCode open(const QString& name, Access access, Handle& handle) override
    {
        const QByteArray path = nativeName(name);
        if (path.isEmpty() || path.contains('\0'))
            return FileError::BadFileName;
        const int flags = access == Access::ReadWrite ? (O_RDWR | O_CREAT) : O_RDONLY;
        int f;
        // Without O_NONBLOCK, opening a named pipe for reading would wait for
        // a writer for ever; it is refused below like a folder.
        do {
            f = ::open(path.constData(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
        } while (f < 0 && errno == EINTR);
        if (f < 0)
            return codeForErrno(errno);
        struct stat st;
        if (::fstat(f, &st) == 0 &&
            (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
            ::close(f);
            return FileError::PathFileAccess;
        }
        ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
        handle = f;
        return FileError::None;
    }

    FileErrorCode size(Handle handle, qint64& size) override
    {
        struct stat st;
        if (::fstat(fd(handle), &st) != 0)
            return codeForErrno(errno);
        size = st.st_size;
        return FileError::None;
    }

    FileErrorCode readAt(Handle handle, qint64 offset, char* data, qint64 length,
                         qint64& got) override
    {
        got = 0;
        while (got < length) {
            const ssize_t n = ::pread(fd(handle), data + got, static_cast<size_t>(length - got),
                                      static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return codeForErrno(errno);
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
            const ssize_t n = ::pwrite(fd(handle), data + done, static_cast<size_t>(length - done),
                                       static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return codeForErrno(errno);
            done += n;
        }
        return FileError::None;
    }

    FileErrorCode resize(Handle handle, qint64 size) override
    {
        int r;
        do {
            r = ::ftruncate(fd(handle), static_cast<off_t>(size));
        } while (r != 0 && errno == EINTR);
        return r == 0 ? FileError::None : codeForErrno(errno);
    }

    FileErrorCode sync(Handle handle) override
    {
#ifdef __APPLE__
        if (::fcntl(fd(handle), F_FULLFSYNC) == 0)
            return FileError::None;
#endif
#ifdef __linux__
        // The data and the length; the file's times may wait.
        return ::fdatasync(fd(handle)) == 0 ? FileError::None : codeForErrno(errno);
#else
        return ::fsync(fd(handle)) == 0 ? FileError::None : codeForErrno(errno);
#endif
    }

    FileErrorCode close(Handle handle) override
    {
        // After close() the descriptor is gone even when it reports EINTR.
        if (::close(fd(handle)) != 0 && errno != EINTR)
            return codeForErrno(errno);
        return FileError::None;
    }

    FileErrorCode isOrdinaryFile(const QString& name, bool& exists) override
    {
        exists = false;
        struct stat st;
        if (::stat(nativeName(name).constData(), &st) == 0) {
            exists = S_ISREG(st.st_mode);
            return FileError::None;
        }
        if (errno == ENOENT || errno == ENOTDIR)
            return FileError::None;
        return codeForErrno(errno);
    }

    FileErrorCode remove(const QString& name) override
    {
        const QByteArray path = nativeName(name);
        const int r = ::unlink(path.constData());
        const int err = errno;
        if (r == 0)
            forgetMade(path);
        closeSwap();
        return r == 0 ? FileError::None : codeForErrno(err);
    }

    FileErrorCode replace(const QString& from, const QString& to) override
    {
        const QByteArray source = nativeName(from);
        const QByteArray target = nativeName(to);
        // The new file takes the old one's permissions, as a copy onto it would.
        struct stat st;
        if (::stat(target.constData(), &st) == 0)
            ::chmod(source.constData(), st.st_mode & 07777);
        // Forgotten first: once renamed, the name is the data file's.
        forgetMade(source);
        if (::rename(source.constData(), target.constData()) != 0) {
            const int err = errno;
            keepMade(source);
            return codeForErrno(err);
        }
        return FileError::None;
    }

    FileErrorCode exchange(const QString& first, const QString& second) override
    {
#ifdef __linux__
        // The name swapped out may be another program's file: a stop waits
        // until it is swapped back or, being the file read, removed. The
        // second swap, back, is the one that closes.
        const QByteArray one = nativeName(first);
        const bool back = g_swapOpen != 0;
        if (!back) {
            forgetMade(one);
            openSwap();
        }
        const int r = ::renameat2(AT_FDCWD, one.constData(), AT_FDCWD,
                                  nativeName(second).constData(), RENAME_EXCHANGE);
        const int err = errno;
        if (back && r == 0)
            keepMade(one);
        if (back || r != 0) {
            if (!back)
                keepMade(one);
            closeSwap();
        }
        if (r == 0)
            return FileError::None;
        // A kernel or file system without the swap.
        return err == EINVAL || err == ENOSYS ? FileError::NotSupported : codeForErrno(err);
#else
        (void)first;
        (void)second;
        return FileError::NotSupported;
#endif
    }

    FileErrorCode placeNew(const QString& from, const QString& to) override
    {
        const QByteArray source = nativeName(from);
        const QByteArray target = nativeName(to);
        forgetMade(source);
#ifdef __linux__
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                        RENAME_NOREPLACE) == 0)
            return FileError::None;
        if (errno != EINVAL && errno != ENOSYS) {
            const int err = errno;
            keepMade(source);
            return codeForErrno(err);
        }
#endif
        // A second name, which the system refuses where the name is taken,
        // then the first name goes.
        if (::link(source.constData(), target.constData()) != 0) {
            const int err = errno;
            keepMade(source);
            return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK
                       ? FileError::NotSupported
                       : codeForErrno(err);
        }
        ::unlink(source.constData());
        return FileError::None;
    }

    FileErrorCode syncFolder(const QString& name) override
    {
        int dir;
        do {
            dir =
                ::open(folderOf(nativeName(name)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (dir < 0 && errno == EINTR);
        if (dir < 0)
            return codeForErrno(errno);
        const int r = ::fsync(dir);
        const int err = errno;
        ::close(dir);
        // Some file systems cannot sync a folder at all; their names are as
        // durable as they get.
        if (r != 0 && err != EINVAL && err != ENOTSUP)
            return codeForErrno(err);
        return FileError::None;
    }

    FileErrorCode inspect(const QString& name, Entry& entry) override
    {
        entry = Entry();
        struct stat st;
        if (::lstat(nativeName(name).constData(), &st) != 0)
            return errno == ENOENT ? FileError::None : codeForErrno(errno);
        if (S_ISREG(st.st_mode))
            entry.kind = Entry::Kind::File;
        else if (S_ISDIR(st.st_mode))
            entry.kind = Entry::Kind::Folder;
        else if (S_ISLNK(st.st_mode))
            entry.kind = Entry::Kind::Link;
        else
            entry.kind = Entry::Kind::Other;
        entry.links = static_cast<qint64>(st.st_nlink);
        return FileError::None;
    }

    FileErrorCode resolveLink(const QString& name, QString& target) override
    {
        QByteArray path = nativeName(name);
        // As many links in a row as the system itself follows.
        for (int hop = 0; hop < 40; ++hop) {
            struct stat st;
            if (::lstat(path.constData(), &st) != 0) {
                if (errno != ENOENT)
                    return codeForErrno(errno);
                break;
            }
            if (!S_ISLNK(st.st_mode))
                break;
            char buffer[4096];
            const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
            if (n < 0)
                return codeForErrno(errno);
            if (n == sizeof buffer)
                return FileError::BadFileName;
            const QByteArray link(buffer, n);
            // A relative link counts from the folder that holds it.
            path = link.startsWith('/') || !path.contains('/')
                       ? link
                       : path.left(path.lastIndexOf('/') + 1) + link;
        }
        target = QFile::decodeName(path);
        return FileError::None;
    }

    FileErrorCode createNew(const QString& name, const QString& model, Handle& handle) override
    {
        const QByteArray path = nativeName(name);
        if (path.isEmpty() || path.contains('\0'))
            return FileError::BadFileName;
        // Nobody else may read it before it has the model's permissions.
        int f;
        do {
            f = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (f < 0 && errno == EINTR);
        if (f < 0)
            return codeForErrno(errno);
        keepMade(path);
        struct stat st;
        const bool modelThere = ::stat(nativeName(model).constData(), &st) == 0;
        const mode_t mode = modelThere ? (st.st_mode & 07777) : (0666 & ~currentUmask());
        // The owner first: a change of owner may clear the set-id bits.
        struct stat made;
        if (modelThere && ::fstat(f, &made) == 0 &&
            (made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
            ::fchown(f, st.st_uid, st.st_gid) != 0) {
            const int err = errno;
            ::close(f);
            ::unlink(path.constData());
            forgetMade(path);
            return err == EPERM ? FileError::OwnerNotKept : codeForErrno(err);
        }
        if (::fchmod(f, mode) != 0) {
            const int err = errno;
            ::close(f);
            ::unlink(path.constData());
            forgetMade(path);
            return codeForErrno(err);
        }
        handle = f;
        return FileError::None;
    }

    FileErrorCode sameFile(const QString& first, const QString& second, bool& same) override
    {
        same = false;
        struct stat a;
        struct stat b;
        if (::stat(nativeName(first).constData(), &a) != 0)
            return errno == ENOENT ? FileError::None : codeForErrno(errno);
        if (::stat(nativeName(second).constData(), &b) != 0)
            return errno == ENOENT ? FileError::None : codeForErrno(errno);
        same = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        return FileError::None;
    }

    FileErrorCode identify(const QString& name, FileId& id) override
    {
        id = FileId();
        struct stat st;
        if (::stat(nativeName(name).constData(), &st) != 0)
            return errno == ENOENT ? FileError::None : codeForErrno(errno);
        id = idOf(st);
        return FileError::None;
    }

    FileErrorCode identifyOpen(Handle handle, FileId& id) override
    {
        id = FileId();
        struct stat st;
        if (::fstat(fd(handle), &st) != 0)
            return codeForErrno(errno);
        id = idOf(st);
        return FileError::None;
    }

    // The hold: see PosixFileHold.cpp.
    FileErrorCode hold(const QString& name, Handle& holdHandle) override
    {
        return PosixHoldFile(name, holdHandle);
    }

    FileErrorCode renewHold(Handle holdHandle) override
    {
        return PosixRenewHold(holdHandle);
    }

    void release(Handle holdHandle) override
    {
        PosixReleaseHold(holdHandle);
    }

private:
    static FileCalls::FileId idOf(const struct stat& st)
    {
        FileId id;
        id.exists = true;
        id.device = static_cast<quint64>(st.st_dev);
        id.inode = static_cast<quint64>(st.st_ino);
        return id;
    }

    static mode_t currentUmask()
    {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
    }
};

} // namespace

FileCalls& SystemFileCalls()
{
    static PosixFileCalls calls;
    return calls;
}

void RemoveOwnFilesWhenStopped()
{
    struct sigaction stop = {};
    stop.sa_handler = onStop;
    ::sigemptyset(&stop.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) {
        // A stop the user's shell keeps from the program (nohup, a
        // background job) stays kept from it.
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &stop, nullptr);
    }
}

// The sync state's folder: opened by descriptor, every name in it used
// through that descriptor, no link followed.

namespace {

class PosixOwnFolderCalls final : public OwnFolderCalls
{
public:
    FileErrorCode openFolder(const QString& path, Handle& folder, Refusal& refusal) override
    {
        refusal = Refusal::None;
        const QByteArray native = nativeName(path);
        if (native.isEmpty() || native.contains('\0'))
            return FileError::BadFileName;
        const qsizetype slash = native.lastIndexOf('/');
        if (slash > 0 && ::access(native.left(slash).constData(), F_OK) != 0)
            QDir().mkpath(QFile::decodeName(native.left(slash)));
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return codeForErrno(errno);
        int f;
        do {
            f = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (f < 0 && errno == EINTR);
        if (f < 0) {
            // Why it cannot be opened: a link, no folder, or a folder of
            // another user's that this one may not enter.
            const int err = errno;
            struct stat st;
            if (::lstat(native.constData(), &st) != 0)
                return codeForErrno(err);
            if (S_ISLNK(st.st_mode))
                refusal = Refusal::Link;
            else if (!S_ISDIR(st.st_mode))
                refusal = Refusal::NotOrdinary;
            else if (st.st_uid != ::geteuid())
                refusal = Refusal::OthersOwn;
            else
                return codeForErrno(err);
            return FileError::None;
        }
        struct stat st;
        if (::fstat(f, &st) != 0) {
            const int err = errno;
            ::close(f);
            return codeForErrno(err);
        }
        if (st.st_uid != ::geteuid()) {
            ::close(f);
            refusal = Refusal::OthersOwn;
            return FileError::None;
        }
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && ::fchmod(f, st.st_mode & 0700) != 0) {
            const int err = errno;
            ::close(f);
            return codeForErrno(err);
        }
        folder = f;
        return FileError::None;
    }

    void closeFolder(Handle folder) override { ::close(fd(folder)); }

    FileErrorCode inspect(Handle folder, const QString& name, Entry& entry) override
    {
        entry = Entry();
        struct stat st;
        if (::fstatat(fd(folder), nativeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? FileError::None : codeForErrno(errno);
        entry = entryOf(st);
        return FileError::None;
    }

    FileErrorCode read(Handle folder, const QString& name, qint64 bound, QByteArray& text,
                       Entry& entry) override
    {
        text.clear();
        if (const FileErrorCode e = inspect(folder, name, entry))
            return e;
        if (entry.kind != Entry::Kind::File || entry.othersOwn || entry.size > bound)
            return FileError::None;
        int f;
        do {
            f = ::openat(fd(folder), nativeName(name).constData(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (f < 0 && errno == EINTR);
        if (f < 0) {
            if (errno == ENOENT) {
                entry = Entry();
                return FileError::None;
            }
            if (errno == ELOOP) {
                entry.kind = Entry::Kind::Link;
                return FileError::None;
            }
            return codeForErrno(errno);
        }
        // What was opened is what the name held when it was looked at, or
        // is looked at again.
        struct stat st;
        if (::fstat(f, &st) != 0) {
            const int err = errno;
            ::close(f);
            return codeForErrno(err);
        }
        entry = entryOf(st);
        if (entry.kind != Entry::Kind::File || entry.othersOwn || entry.size > bound) {
            ::close(f);
            return FileError::None;
        }
        // One byte beyond the bound tells a file that grew meanwhile.
        text.resize(qsizetype(std::min(entry.size, bound) + 1));
        qint64 got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(f, text.data() + got, size_t(text.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const int err = errno;
                ::close(f);
                text.clear();
                return codeForErrno(err);
            }
            if (n == 0)
                break;
            got += n;
        }
        ::close(f);
        if (got > bound) {
            entry.size = got;
            text.clear();
            return FileError::None;
        }
        text.resize(qsizetype(got));
        entry.size = got;
        return FileError::None;
    }

    FileErrorCode create(Handle folder, const QString& name, Handle& file) override
    {
        int f;
        do {
            f = ::openat(fd(folder), nativeName(name).constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (f < 0 && errno == EINTR);
        if (f < 0)
            return codeForErrno(errno);
        file = f;
        return FileError::None;
    }

    FileErrorCode write(Handle file, const QByteArray& bytes) override
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(fd(file), bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return codeForErrno(errno);
            done += n;
        }
        return FileError::None;
    }

    FileErrorCode sync(Handle file) override
    {
        return ::fsync(fd(file)) == 0 ? FileError::None : codeForErrno(errno);
    }

    FileErrorCode close(Handle file) override
    {
        if (::close(fd(file)) != 0 && errno != EINTR)
            return codeForErrno(errno);
        return FileError::None;
    }

    FileErrorCode remove(Handle folder, const QString& name) override
    {
        return ::unlinkat(fd(folder), nativeName(name).constData(), 0) == 0 ? FileError::None
                                                                            : codeForErrno(errno);
    }

    FileErrorCode replace(Handle folder, const QString& from, const QString& to) override
    {
        return ::renameat(fd(folder), nativeName(from).constData(), fd(folder),
                          nativeName(to).constData()) == 0
                   ? FileError::None
                   : codeForErrno(errno);
    }

    FileErrorCode syncFolder(Handle folder) override
    {
        if (::fsync(fd(folder)) != 0 && errno != EINVAL && errno != ENOTSUP)
            return codeForErrno(errno);
        return FileError::None;
    }

private:
    static Entry entryOf(const struct stat& st)
    {
        Entry entry;
        entry.kind = S_ISREG(st.st_mode)   ? Entry::Kind::File
                     : S_ISLNK(st.st_mode) ? Entry::Kind::Link
                                           : Entry::Kind::Other;
        entry.othersOwn = st.st_uid != ::geteuid();
        entry.size = static_cast<qint64>(st.st_size);
        return entry;
    }
};

} // namespace

OwnFolderCalls& SystemOwnFolderCalls()
{
    static PosixOwnFolderCalls calls;
    return calls;
}
