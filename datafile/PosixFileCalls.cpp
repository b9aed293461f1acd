// File calls on Linux and macOS.

#include "FileCalls.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one place where the system's failures become FileErrorCodes:
//   ENOENT, ENOTDIR (a folder of the path is missing) ........ 76 path not found
//   ENAMETOOLONG, EINVAL, EILSEQ, ELOOP (unusable name) ...... 64 bad file name
//   EBADF (a handle that is not open) ....................... 52 bad file number
//   EIO (the device failed a read or write) ................. 57 device I/O error
//   ENXIO, ENODEV, ESTALE (the device or share is gone) ..... 68 device unavailable
//   ENOMEDIUM (no medium in the drive) ...................... 71 disk not ready
//   EWOULDBLOCK from hold() (another program holds it) ...... 55 already open
//   EACCES, EPERM, EROFS, ETXTBSY (access denied) ........... 70 outside the table
//   ENOSPC, EDQUOT (disk full) .............................. 61 outside the table
//   EMFILE, ENFILE (no free descriptor) ..................... 67 outside the table
//   EISDIR (the name is a folder) ........................... 75 outside the table
//   anything else ........................................... 51 outside the table
FileErrorCode codeForErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return FileError::PathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
    case ELOOP: return FileError::BadFileName;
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
    case EISDIR: return FileError::PathFileAccess;
    default: return FileError::Internal;
    }
}

QByteArray nativeName(const QString& name)
{
    return QFile::encodeName(name);
}

int fd(FileCalls::Handle h)
{
    return static_cast<int>(h);
}

// The folder part of a path: "." for a bare name.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(qMax<qsizetype>(slash, 1));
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
        do {
            f = ::open(path.constData(), flags | O_CLOEXEC, 0666);
        } while (f < 0 && errno == EINTR);
        if (f < 0)
            return codeForErrno(errno);
        struct stat st;
        if (::fstat(f, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(f);
            return FileError::PathFileAccess;
        }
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
        return ::fsync(fd(handle)) == 0 ? FileError::None : codeForErrno(errno);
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
        return ::unlink(nativeName(name).constData()) == 0 ? FileError::None : codeForErrno(errno);
    }

    FileErrorCode replace(const QString& from, const QString& to) override
    {
        const QByteArray source = nativeName(from);
        const QByteArray target = nativeName(to);
        // The new file takes the old one's permissions, as a copy onto it would.
        struct stat st;
        if (::stat(target.constData(), &st) == 0)
            ::chmod(source.constData(), st.st_mode & 07777);
        if (::rename(source.constData(), target.constData()) != 0)
            return codeForErrno(errno);
        // Make the new name itself durable: sync the folder that holds it.
        const int dir = ::open(folderOf(target).constData(), O_RDONLY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return FileError::None;
    }

    // The hold is an exclusive flock() on the folder that holds the data file.
    // The folder stays the same inode while the data file is replaced by a
    // rename, and it leaves no file of its own behind. The lock belongs to this
    // open descriptor, so the system drops it when the program ends or is
    // killed; close-on-exec keeps it from programs this one starts.
    FileErrorCode hold(const QString& name, Handle& holdHandle) override
    {
        const QByteArray path = nativeName(name);
        if (path.isEmpty() || path.contains('\0'))
            return FileError::BadFileName;
        int dir;
        do {
            dir = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (dir < 0 && errno == EINTR);
        if (dir < 0)
            return codeForErrno(errno);
        int r;
        do {
            r = ::flock(dir, LOCK_EX | LOCK_NB);
        } while (r != 0 && errno == EINTR);
        if (r != 0) {
            const int err = errno;
            ::close(dir);
            return err == EWOULDBLOCK ? FileError::AlreadyOpen : codeForErrno(err);
        }
        holdHandle = dir;
        return FileError::None;
    }

    void release(Handle holdHandle) override
    {
        // Closing the descriptor drops the lock.
        ::close(fd(holdHandle));
    }
};

} // namespace

FileCalls& SystemFileCalls()
{
    static PosixFileCalls calls;
    return calls;
}
