#pragma once

#include "FileErrorCode.h"

#include <QString>

// The operating system's file calls, behind one small interface, so that tests
// can make any step fail with a chosen code. Every call returns
// FileError::None or the code of its failure; names are used as given (a bare
// name is resolved in the current folder).
class FileCalls
{
public:
    using Handle = qintptr;
    enum class Access { ReadWrite, ReadOnly };

    virtual ~FileCalls() = default;

    // ReadWrite creates a missing file empty and keeps an existing one whole.
    virtual FileErrorCode open(const QString& name, Access access, Handle& handle) = 0;
    virtual FileErrorCode size(Handle handle, qint64& size) = 0;
    // Reads up to `length` bytes; `got` is less at the end of the file.
    virtual FileErrorCode readAt(Handle handle, qint64 offset, char* data, qint64 length,
                                 qint64& got) = 0;
    virtual FileErrorCode writeAt(Handle handle, qint64 offset, const char* data,
                                  qint64 length) = 0;
    // Cuts the file to `size` bytes, or lengthens it with zero bytes.
    virtual FileErrorCode resize(Handle handle, qint64 size) = 0;
    // Data and length on the disk itself, not only in the system's cache.
    virtual FileErrorCode sync(Handle handle) = 0;
    virtual FileErrorCode close(Handle handle) = 0;

    // Whether an ordinary file (not a folder) of that name exists. A name that
    // is simply not there is no failure; a query that cannot be answered is.
    virtual FileErrorCode isOrdinaryFile(const QString& name, bool& exists) = 0;
    virtual FileErrorCode remove(const QString& name) = 0;
    // Puts `from` in place of `to` in one step: at every instant `to` is either
    // the old or the new file. Both names lie in the same folder. The new name
    // may still be only in the system's cache: see syncFolder().
    virtual FileErrorCode replace(const QString& from, const QString& to) = 0;
    // Swaps two names in one step: each then stands for the file the other
    // stood for. Both names lie in one folder and both exist.
    // FileError::NotSupported where the system or its file system cannot.
    virtual FileErrorCode exchange(const QString& first, const QString& second) = 0;
    // Renames `from` to `to` in one step, only where nothing has the name
    // `to`: FileError::PathFileAccess when something has (it stays as it
    // was). FileError::NotSupported where the system cannot make sure.
    virtual FileErrorCode placeNew(const QString& from, const QString& to) = 0;
    // Puts the names in the folder that holds `name` (their renames and
    // removals) on the disk itself.
    virtual FileErrorCode syncFolder(const QString& name) = 0;

    // What stands at a name, a link at its end not followed.
    struct Entry
    {
        enum class Kind { Missing, File, Folder, Link, Other };
        Kind kind = Kind::Missing;
        qint64 links = 0; // names of a file (hard links), 1 for most
    };
    virtual FileErrorCode inspect(const QString& name, Entry& entry) = 0;
    // The file a name stands for: every symbolic link at the name's end is
    // followed, so `target` names the file itself (beside which a replacement
    // has to be made). A name that is no link comes back unchanged; so does a
    // link whose target cannot be read.
    virtual FileErrorCode resolveLink(const QString& name, QString& target) = 0;
    // Creates `name` as a new empty file, open for reading and writing. Fails
    // when anything at all has that name, a link included: no link is ever
    // followed. The file gets the owner, group and permissions of `model`
    // where that exists; FileError::OwnerNotKept (and no file) where the
    // system does not let this program give it that owner or group.
    virtual FileErrorCode createNew(const QString& name, const QString& model, Handle& handle) = 0;
    // Whether two names stand for one file (by any link, hard or symbolic). A
    // name that is not there is no failure: it is not the same file.
    virtual FileErrorCode sameFile(const QString& first, const QString& second, bool& same) = 0;

    // Which file a name (every link followed) or an open handle stands for:
    // every name of one file, hard links included, gives the same id, and a
    // file put in its place by a rename another. A name that is not there is
    // no failure: `exists` is false.
    struct FileId
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileId&) const = default;
    };
    virtual FileErrorCode identify(const QString& name, FileId& id) = 0;
    virtual FileErrorCode identifyOpen(Handle handle, FileId& id) = 0;

    // Holds the data file `name` for this program against every other holder,
    // in this or another process, until release() or the end of the program,
    // however it ends. `name` is the file itself, links resolved. The hold is
    // bound both to that name (through a companion file beside it, or the
    // folder) and to the file itself (every hard link of it), so two holders
    // meet whichever names they use; two data files in one folder have a hold
    // each. It lasts while the file is closed, replaced or reopened (see
    // renewHold), and it stops no one who only reads the file without asking
    // for it. FileError::AlreadyOpen when someone else holds it; other codes
    // when the system offers no such hold there.
    virtual FileErrorCode hold(const QString& name, Handle& holdHandle) = 0;
    // After the file at the held name was replaced: the hold takes the file
    // now there as well. FileError::AlreadyOpen when someone else holds that
    // file (through another of its names); the hold is then as it was.
    virtual FileErrorCode renewHold(Handle holdHandle) = 0;
    virtual void release(Handle holdHandle) = 0;
};

// The platform's own file calls.
FileCalls& SystemFileCalls();

// From now on, a stop by SIGINT or SIGTERM (Ctrl+C, a shutdown) first
// removes the files the system's file calls made and have not yet put in
// place or removed: temporary files and the holds' companions, so a stopped
// writer leaves the data file as it was and no lock behind. The program then
// ends as the signal would have ended it. A stop that comes while a swap of
// names waits for its check waits for it. Nothing where the system has no
// such signals.
void RemoveOwnFilesWhenStopped();
