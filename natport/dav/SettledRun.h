#pragma once

// A publish or sync with nothing to do costs one question to the server.
// After a run that found nothing to do on either side, the state keeps what
// its inputs came to and the messages it gave. The next run with the same
// inputs, while the collection still has the token kept, gives the same
// messages again and does nothing more: the outcome depends only on those
// inputs.

#include "console/Console.h"
#include "dav/CollectionSync.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

namespace natport {

// What a run's outcome depends on besides the collection: the command and
// its options, the collection's kind and name as shown, the day, the data
// file (both its names) and its entries.
QByteArray SettledDigest(const SyncRequest& request, CollectionKind kind, const QString& shown,
                         const QDate& today);

// Gives again the messages of the settled run `head` tells of, when the
// collection is still at its token and the inputs are the same; the last
// message becomes the result's summary. False when a run must work.
bool RepeatSettledRun(const PublishState& head, const QByteArray& collectionToken,
                      const QByteArray& digest, const QString& dataFilePath, Console& console,
                      SyncResult& result);

// After a run: when it found nothing to do and went well, its state keeps
// `digest` and its messages (`said`, then the summary).
void SettleRun(const PublishState& last, const QByteArray& digest, const QStringList& said,
               SyncResult& result);

} // namespace natport
