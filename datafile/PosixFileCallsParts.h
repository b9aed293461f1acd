#pragma once

// What the file calls on Linux and macOS share with the data file's hold
// there (PosixFileCalls.cpp, PosixFileHold.cpp).

#include "FileErrorCode.h"

#include <QByteArray>
#include <QString>

namespace posixfiles {

// The FileErrorCode for a failure the system reported by errno `err`.
FileErrorCode codeForErrno(int err);
QByteArray nativeName(const QString& name);
// The folder part of a path: "." for a bare name.
QByteArray folderOf(const QByteArray& path);
// The last part of a path.
QByteArray baseOf(const QByteArray& path);
// A file this program made and has not yet put in place or removed, for a
// stop by SIGINT or SIGTERM to remove; and one that is no longer so.
void keepMade(const QByteArray& path);
void forgetMade(const QByteArray& path);

} // namespace posixfiles
