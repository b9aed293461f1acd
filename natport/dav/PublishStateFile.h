#pragma once

#include "FileCalls.h"
#include "FolderCalls.h"
#include "dav/PublishState.h"

#include <QString>

namespace natport {

// Where the state of publishing one data file to one collection as one user
// is kept: a file in the user's cache folder, named from a hash of the URL,
// the user and the data file's absolute name. Losing it costs one fetch of
// the collection's bodies, nothing more.
QString PublishStatePath(const QString& url, const QString& user, const QString& dataFile);

// The name a data file is known by in the state: absolute, links resolved.
QString DataFileKey(const QString& dataFile);

// The state kept there; empty when there is none or it cannot be read.
PublishState LoadPublishState(const QString& path, FileCalls& calls = SystemFileCalls());
// The state's text as kept; empty when there is none or it cannot be read.
QByteArray LoadPublishStateText(const QString& path, FileCalls& calls = SystemFileCalls());
// False, with `error`, when it cannot be written. It is replaced in one step
// (a new file beside it renamed over it), so a run stopped meanwhile leaves
// the old state or the new one, whole.
bool SavePublishState(const QString& path, const PublishState& state, QString& error,
                      FileCalls& calls = SystemFileCalls(),
                      FolderCalls& folders = SystemFolderCalls());

} // namespace natport
