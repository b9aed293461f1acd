// The data file's hold on Linux and macOS: see DataFileHold.h, and the
// description below.

#include "PosixFileHold.h"

#include "PosixFileCallsParts.h"

#include <map>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace posixfiles;

namespace {

// The companion whose lock is the hold on data file `path`: a hidden file
// beside it, ".Birthday.bdy.lock" for "Birthday.bdy".
QByteArray holdNameOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return path.left(slash + 1) + '.' + path.mid(slash + 1) + ".lock";
}

class PosixHolds
{
public:
    using Handle = FileCalls::Handle;

    // The hold has two parts, so that two holders of one file meet whichever
    // names they use for it:
    // - Its name: an exclusive flock() on a companion file beside the data
    //   file, ".NAME.lock", opened without following a link, together with a
    //   shared flock() on the folder. Where no companion can be had (a folder
    //   we may not write and none left there), an exclusive flock() on the
    //   folder instead, which meets every companion holder's shared one. Both
    //   stay the same while the data file is replaced by a rename.
    // - The file itself: an exclusive flock() on the data file, which all its
    //   hard links share; renewHold() moves it to the file a rename put at
    //   the name.
    // Each lock belongs to its own open descriptor, so the system drops it when
    // the program ends or is killed (a companion left then is simply taken by
    // the next holder); close-on-exec keeps it from programs this one starts.
    // A holder removes the companion when it lets go; whoever then finds it
    // locked under a name that no longer leads to it tries again with the new
    // one.
    FileErrorCode hold(const QString& name, Handle& holdHandle)
    {
        const QByteArray path = nativeName(name);
        if (path.isEmpty() || path.contains('\0') || baseOf(path).isEmpty())
            return FileError::BadFileName;
        Hold h;
        h.path = path;
        const FileErrorCode named = holdName(path, h);
        if (named == FileError::AlreadyOpen)
            return named;
        if (const FileErrorCode e = lockFileAt(path, h.file)) {
            dropLocks(h);
            return e;
        }
        if (h.name < 0 && h.file < 0)
            return named ? named : FileError::PermissionDenied;
        holdHandle = m_nextHold++;
        m_holds.emplace(holdHandle, h);
        return FileError::None;
    }

    FileErrorCode renewHold(Handle holdHandle)
    {
        const auto it = m_holds.find(holdHandle);
        if (it == m_holds.end())
            return FileError::BadFileNameOrNumber;
        Hold& h = it->second;
        if (h.file >= 0 && leadsTo(h.path, h.file, true))
            return FileError::None;
        int file = -1;
        if (const FileErrorCode e = lockFileAt(h.path, file))
            return e;
        if (h.file >= 0)
            ::close(h.file);
        h.file = file;
        return FileError::None;
    }

    void release(Handle holdHandle)
    {
        const auto it = m_holds.find(holdHandle);
        if (it == m_holds.end())
            return;
        dropLocks(it->second);
        m_holds.erase(it);
    }

private:
    struct Hold
    {
        QByteArray path;
        QByteArray companion; // empty when the folder holds the name
        int name = -1;        // the companion, or the folder held alone
        int folder = -1;      // the folder, held shared beside a companion
        int file = -1;        // the data file itself
    };

    static FileErrorCode lockOf(int f, int how)
    {
        int r;
        do {
            r = ::flock(f, how | LOCK_NB);
        } while (r != 0 && errno == EINTR);
        if (r == 0)
            return FileError::None;
        return errno == EWOULDBLOCK ? FileError::AlreadyOpen : codeForErrno(errno);
    }

    static int openFolder(const QByteArray& path)
    {
        int dir;
        do {
            dir = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (dir < 0 && errno == EINTR);
        return dir;
    }

    // The hold on the name; AlreadyOpen when another holder has it,
    // another code (and h.name -1) when the system offers none here.
    static FileErrorCode holdName(const QByteArray& path, Hold& h)
    {
        const QByteArray lockName = holdNameOf(path);
        for (int attempt = 0; attempt < 16; ++attempt) {
            int f;
            do {
                f = ::open(lockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
            } while (f < 0 && errno == EINTR);
            // A folder we may not write: an existing companion still serves.
            if (f < 0 && (errno == EACCES || errno == EROFS))
                f = ::open(lockName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (f < 0 && errno != EMFILE && errno != ENFILE)
                return holdFolder(path, h);
            if (f < 0)
                return codeForErrno(errno);
            if (const FileErrorCode e = lockOf(f, LOCK_EX)) {
                ::close(f);
                return e;
            }
            if (!leadsTo(lockName, f, false)) {
                // Locked just as its last holder removed it: take the new one.
                ::close(f);
                continue;
            }
            int dir = openFolder(path);
            if (dir >= 0) {
                const FileErrorCode e = lockOf(dir, LOCK_SH);
                if (e == FileError::AlreadyOpen) {
                    // A holder of the folder itself. The companion is ours
                    // while locked, so it may go.
                    ::unlink(lockName.constData());
                    ::close(dir);
                    ::close(f);
                    return e;
                }
                if (e) {
                    ::close(dir);
                    dir = -1;
                }
            }
            h.companion = lockName;
            keepMade(lockName);
            h.name = f;
            h.folder = dir;
            return FileError::None;
        }
        return FileError::AlreadyOpen;
    }

    // Where no companion can be had: the folder, held exclusively. Two data
    // files in such a folder then share one hold.
    static FileErrorCode holdFolder(const QByteArray& path, Hold& h)
    {
        const int dir = openFolder(path);
        if (dir < 0)
            return codeForErrno(errno);
        if (const FileErrorCode e = lockOf(dir, LOCK_EX)) {
            ::close(dir);
            return e;
        }
        h.name = dir;
        return FileError::None;
    }

    // The file's part: `file` -1 where there is no ordinary file at `path` or
    // the system offers no lock on it; AlreadyOpen when another holder has it.
    static FileErrorCode lockFileAt(const QByteArray& path, int& file)
    {
        file = -1;
        int f;
        do {
            f = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        } while (f < 0 && errno == EINTR);
        if (f < 0)
            return FileError::None;
        struct stat st;
        if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(f);
            return FileError::None;
        }
        const FileErrorCode e = lockOf(f, LOCK_EX);
        if (e) {
            ::close(f);
            return e == FileError::AlreadyOpen ? e : FileError::None;
        }
        file = f;
        return FileError::None;
    }

    static void dropLocks(Hold& h)
    {
        // Removed while still locked, so no one can hold it by then.
        if (h.name >= 0 && !h.companion.isEmpty() && leadsTo(h.companion, h.name, false))
            ::unlink(h.companion.constData());
        if (!h.companion.isEmpty())
            forgetMade(h.companion);
        for (int f : {h.file, h.folder, h.name}) {
            if (f >= 0)
                ::close(f);
        }
        h = Hold();
    }

    // Whether `name` still leads to the open file `f` (`follow`: through
    // symbolic links).
    static bool leadsTo(const QByteArray& name, int f, bool follow)
    {
        struct stat atName;
        struct stat open;
        const int r =
            follow ? ::stat(name.constData(), &atName) : ::lstat(name.constData(), &atName);
        return r == 0 && ::fstat(f, &open) == 0 && atName.st_dev == open.st_dev &&
               atName.st_ino == open.st_ino;
    }

    std::map<Handle, Hold> m_holds;
    Handle m_nextHold = 1;
};

PosixHolds& Holds()
{
    static PosixHolds holds;
    return holds;
}

} // namespace

FileErrorCode PosixHoldFile(const QString& name, FileCalls::Handle& holdHandle)
{
    return Holds().hold(name, holdHandle);
}

FileErrorCode PosixRenewHold(FileCalls::Handle holdHandle)
{
    return Holds().renewHold(holdHandle);
}

void PosixReleaseHold(FileCalls::Handle holdHandle)
{
    Holds().release(holdHandle);
}
