#pragma once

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
PublishState LoadPublishState(const QString& path);
// False, with `error`, when it cannot be written.
bool SavePublishState(const QString& path, const PublishState& state, QString& error);

} // namespace natport
