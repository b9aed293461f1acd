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
    // the old or the new file. Both names lie in the same folder.
    virtual FileErrorCode replace(const QString& from, const QString& to) = 0;

    // Holds the data file `name` for this program against every other holder,
    // in this or another process, until release() or the end of the program,
    // however it ends. The hold is not on the file itself: it lasts while the
    // file is closed, replaced or reopened, and it stops no one who only reads
    // the file without asking for it. FileError::AlreadyOpen when someone else
    // holds it; other codes when the system offers no such hold there.
    virtual FileErrorCode hold(const QString& name, Handle& holdHandle) = 0;
    virtual void release(Handle holdHandle) = 0;
};

// The platform's own file calls.
FileCalls& SystemFileCalls();
