#pragma once

#include "OwnFolderCalls.h"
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

// The most of a state that is read: a larger file counts as no state.
inline constexpr qint64 kStateBound = qint64(64) * 1024 * 1024;

// The state's text as kept, read with the care of OwnFolderCalls: the
// folder the user's own, no link followed, at most kStateBound bytes.
struct StateFileReading
{
    QByteArray text; // empty when there is none, or it cannot be read
    // Why what stands at the state's name, or its folder, is not natport's
    // to read or replace (a link, a device, another user's): the run goes
    // on without a state and leaves the name as it is. Empty otherwise.
    QString refused;
    bool tooLarge = false;
};
StateFileReading ReadStateFile(const QString& path, OwnFolderCalls& calls = SystemOwnFolderCalls());

// The state kept there; empty when there is none or it cannot be read.
PublishState LoadPublishState(const QString& path, OwnFolderCalls& calls = SystemOwnFolderCalls());
// The state's text as kept; empty when there is none or it cannot be read.
QByteArray LoadPublishStateText(const QString& path,
                                OwnFolderCalls& calls = SystemOwnFolderCalls());
// False, with `error`, when it cannot be written. It is replaced in one step
// (a new file in the same folder renamed over it), so a run stopped meanwhile
// leaves the old state or the new one, whole; what ReadStateFile() refuses
// is never replaced.
bool SavePublishState(const QString& path, const PublishState& state, QString& error,
                      OwnFolderCalls& calls = SystemOwnFolderCalls());

} // namespace natport
