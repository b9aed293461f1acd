#pragma once

#include "dav/SyncPlan.h"

#include <QString>

namespace natport {

// Where the state of publishing to one collection as one user is kept: a
// file in the user's cache folder, named from a hash of the URL and user.
// Losing it costs one upload of every entry, nothing more.
QString PublishStatePath(const QString& url, const QString& user);

// The state kept there; empty when there is none or it cannot be read.
PublishState LoadPublishState(const QString& path);
// False, with `error`, when it cannot be written.
bool SavePublishState(const QString& path, const PublishState& state, QString& error);

} // namespace natport
