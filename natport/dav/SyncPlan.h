#pragma once

#include "dav/DavItems.h"
#include "dav/DavListing.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace natport {

// What the last publish left on the server for one resource: the ETag the
// server gave for it, and the fingerprint of the body sent.
struct PublishedItem
{
    QByteArray etag;
    QByteArray fingerprint;
    bool operator==(const PublishedItem&) const = default;
};
using PublishState = QHash<QString, PublishedItem>; // by resource name

struct PlannedUpdate
{
    qsizetype local = 0; // index into the local items
    QString href;
    QByteArray etag; // the server's, for If-Match
};

struct PlannedDelete
{
    QString name;
    QString href;
    QByteArray etag;
};

// How to make a collection mirror the local items.
struct SyncPlan
{
    QList<qsizetype> creates; // indexes into the local items
    QList<PlannedUpdate> updates;
    QList<PlannedDelete> deletes;
    QList<qsizetype> unchanged;
    qsizetype others = 0; // resources natport did not make: never touched

    qsizetype requests() const { return creates.size() + updates.size() + deletes.size(); }
};

// Plans from the collection's listing (its members, without the collection
// itself) and the state of the last publish. A resource natport made is
// unchanged only when the server still has the ETag the last publish got and
// the body would be the same; any doubt means a new upload, never a lost
// change. Resources natport did not make are counted and left out.
SyncPlan PlanSync(const QList<LocalItem>& local, const QList<DavResource>& members,
                  const PublishState& state);

// The state as text, one line per resource: name, ETag and fingerprint,
// separated by tabs, each with '%' and control bytes as %XX; and back.
// Lines that cannot be read are left out.
QByteArray PublishStateText(const PublishState& state);
PublishState ReadPublishState(const QByteArray& text);

} // namespace natport
