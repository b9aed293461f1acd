#pragma once

#include "FileErrorCode.h"

#include <QByteArray>
#include <QString>

// Files in a folder of this user's own, the cache folder that natport keeps
// its sync state in, reached the careful way: the folder is opened once,
// without following a link at its name, and checked to be the user's; every
// name inside it is then used through that open folder, so that a folder or
// link another account puts at the folder's path meanwhile is never written
// into, and no link at a name inside it is ever followed. Behind an
// interface so that tests can make any step fail.
class OwnFolderCalls
{
public:
    using Handle = qintptr;

    // Why a folder, or a name in it, is not used.
    enum class Refusal {
        None,
        Link,        // a symbolic link
        NotOrdinary, // a folder, device, pipe or socket where a file belongs, or no folder
        OthersOwn,   // another user's
    };

    // What stands at a name in the folder, a link not followed.
    struct Entry
    {
        enum class Kind { Missing, File, Link, Other };
        Kind kind = Kind::Missing;
        bool othersOwn = false; // it belongs to another user
        qint64 size = 0;
        // Why it is no file of this user's to read or replace.
        Refusal refusal() const
        {
            return kind == Kind::Link    ? Refusal::Link
                   : kind == Kind::Other ? Refusal::NotOrdinary
                   : othersOwn           ? Refusal::OthersOwn
                                         : Refusal::None;
        }
    };

    virtual ~OwnFolderCalls() = default;

    // Opens folder `path`, making it (only its owner may enter it) and the
    // folders above it where they are missing. A folder of the user's own
    // that others may write is closed to them first. Refused, with no
    // handle and no failure, when `path` is a link, no folder, or another
    // user's.
    virtual FileErrorCode openFolder(const QString& path, Handle& folder, Refusal& refusal) = 0;
    virtual void closeFolder(Handle folder) = 0;

    virtual FileErrorCode inspect(Handle folder, const QString& name, Entry& entry) = 0;
    // The text of file `name`, at most `bound` bytes of it: `entry` says
    // what stands there, and only an ordinary file of the user's own is
    // read. One larger than `bound` gives its size in `entry` and no text;
    // no more than `bound` bytes are ever held.
    virtual FileErrorCode read(Handle folder, const QString& name, qint64 bound, QByteArray& text,
                               Entry& entry) = 0;

    // A new file `name`, open for writing, readable by its owner alone;
    // fails when anything has that name.
    virtual FileErrorCode create(Handle folder, const QString& name, Handle& file) = 0;
    virtual FileErrorCode write(Handle file, const QByteArray& bytes) = 0;
    // Its data on the disk itself.
    virtual FileErrorCode sync(Handle file) = 0;
    virtual FileErrorCode close(Handle file) = 0;
    // Removes the name (a link itself, never what it leads to).
    virtual FileErrorCode remove(Handle folder, const QString& name) = 0;
    // Puts `from` in place of `to` in one step, both in the folder.
    virtual FileErrorCode replace(Handle folder, const QString& from, const QString& to) = 0;
    virtual FileErrorCode syncFolder(Handle folder) = 0;
};

// The platform's own.
OwnFolderCalls& SystemOwnFolderCalls();
