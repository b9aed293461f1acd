#include "dav/CollectionSync.h"

#include "dav/DavUrl.h"
#include "dav/ResourceEntry.h"
#include "dav/ResourceText.h"
#include "dav/SyncRun.h"
#include "formats/EntryUid.h"
#include "text/BirthdayDates.h"
#include "text/EntryLabel.h"

namespace natport {

// The clock is read into stamp once, so the bodies built by readEntries and bodyFor bear the same
// moment however long the run takes.
SyncRun::SyncRun(DavSession& davSession, CollectionKind collectionKind,
                 const SyncRequest& syncRequest, const PublishState& lastKept, Console& userConsole,
                 SyncResult& runResult)
    : session(davSession), kind(collectionKind), request(syncRequest), lastState(lastKept),
      console(userConsole), result(runResult), calendar(kind == CollectionKind::Calendar),
      stamp(console.clock().now()), today(console.clock().today()), shown(session.target.shown()),
      // A state from another data file says nothing of this one's resources.
      last(lastState.known && lastState.dataFile != request.dataFilePath ? PublishState()
                                                                         : lastState),
      items(last.items), changedThere(console, QStringLiteral("%1 more changed on the server")),
      deletedThere(console, QStringLiteral("%1 more deleted on the server")),
      conflicts(console, QStringLiteral("%1 more conflicts")),
      failures(console, QStringLiteral("%1 more failed"))
{
}

// The entries that can be resources.
void SyncRun::readEntries()
{
    // The UIDs are made for all records, before any is left out, so that uids[i] belongs to
    // records[i]. Entries keep their place in the file as a position counted from 1: if the first
    // of three records is left out, the others still have positions 2 and 3.
    const QStringList uids = EntryUids(request.records);
    for (qsizetype i = 0; i < request.records.size(); ++i) {
        const BirthdayRecord& r = request.records[i];
        if (!CalendarBirthDay(r)) {
            ResourceBody(kind, qint32(i + 1), r, uids[i], stamp, notes); // its note
            continue;
        }
        if (IsLeftOutForNoName(i + 1, r, notes))
            continue;
        entries.append({qint32(i + 1), Stored(r), uids[i]});
    }
    for (const QString& note : notes)
        console.message(note);
    // bodyFor adds to the same list later; emptied here, it does not hold notes that were already
    // told.
    notes.clear();
    console.message(
        QStringLiteral("%1 is %2; publishing %3 %4")
            .arg(shown, calendar ? QStringLiteral("a calendar") : QStringLiteral("an address book"),
                 Count(entries.size()),
                 QStringLiteral("%1 as %2")
                     .arg(entries.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"),
                          calendar ? QStringLiteral("yearly events") : QStringLiteral("cards"))));
}

// The collection's members: what changed since the last token, or all.
int SyncRun::listChanges()
{
    // The collection's token as the first answer gave it: when it is the
    // one kept, nothing changed there since, and no report is asked.
    const bool delta = last.known && !last.syncToken.isEmpty();
    if (delta && session.collectionToken == last.syncToken) {
        members = last.members;
        token = last.syncToken;
    } else if (const int status = listMembersSince(delta)) {
        return status;
    }
    if (session.seams.afterListing)
        session.seams.afterListing();
    return 0;
}

// Fills members and token in up to three ways: a report since the last token, a report from
// nothing, and, when the server supports neither, a plain listing.
int SyncRun::listMembersSince(bool delta)
{
    bool supported = false;
    QList<DavResource> changed;
    QStringList removed;
    session.syncCollection(delta ? last.syncToken : QByteArray(), supported, changed, removed,
                           token);
    if (!supported && delta) { // the token is no longer taken: from nothing
        delta = false;
        session.syncCollection({}, supported, changed, removed, token);
    }
    if (supported) {
        // A report since a token names only the differences, so they are applied to the members
        // last known. With a and b known, b removed and c changed, a and c remain. Removals go
        // first, so a name in both lists stays a member.
        if (delta)
            members = last.members;
        for (const QString& name : removed)
            members.remove(name);
        for (const DavResource& r : changed)
            members.insert(ResourceName(r.href), r.etag);
        return 0;
    }
    // A plain listing brings no token. The empty one goes into the next state, and a run that
    // starts from it asks for no delta.
    token.clear();
    QList<DavResource> listed;
    if (const int status = session.listMembers(console, listed))
        return status;
    for (const DavResource& r : listed) {
        if (!r.collection)
            members.insert(ResourceName(r.href), r.etag);
    }
    return 0;
}

void SyncRun::pairEntries()
{
    // itemOf leads from an entry to its item and entryOf back again, with -1 for no partner. For
    // three entries and two items, itemOf {1, -1, 0} gives entryOf {2, 0}.
    itemOf = PairEntries(entries, items);
    entryOf = QList<qsizetype>(items.size(), -1);
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (itemOf[e] >= 0)
            entryOf[itemOf[e]] = e;
    }
    for (const StateItem& item : items)
        known.insert(item.name);
}

// The bodies needed: natport's resources whose ETag moved or whose entry
// changed (to merge into), resources at the names of entries the state
// does not know, and in an address book the other clients' cards when an
// entry may need a card of its own.
QStringList SyncRun::wantedBodies() const
{
    QStringList wanted;
    bool needOthers = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const StateItem& item = items[i];
        const auto there = members.constFind(item.name);
        // A twin that went or changed may leave its entry to be compared
        // with the other cards again.
        if (item.kind == StateItem::Kind::Twin && entryOf[i] >= 0 &&
            (there == members.constEnd() || *there != item.etag))
            needOthers = true;
        if (there == members.constEnd())
            continue;
        const bool entryChanged = entryChangedSince(entryOf[i], item);
        if (*there != item.etag || item.kind == StateItem::Kind::Gone ||
            (entryChanged && item.kind == StateItem::Kind::Own))
            wanted.append(item.name);
    }
    bool needLookalikes = false;
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (itemOf[e] >= 0)
            continue;
        const QString name = ResourceNameFor(entries[e].uid, kind);
        if (members.contains(name) && !known.contains(name)) {
            wanted.append(name);
            continue;
        }
        if (!calendar)
            needOthers = true;
        // Without a state, an entry whose name or day was corrected may
        // have its resource under the name it had before.
        needLookalikes |= !last.known && !members.contains(name);
    }
    if (needLookalikes) {
        for (const QString& name : unclaimedLookalikes())
            wanted.append(name);
    }
    if (needOthers) {
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            if (!IsNatportResourceName(it.key()) && !known.contains(it.key()))
                wanted.append(it.key());
        }
    }
    return wanted;
}

// natport's names among the members that no entry and no state item has.
QStringList SyncRun::unclaimedLookalikes() const
{
    QSet<QString> claimed = known;
    for (const LocalEntry& entry : entries)
        claimed.insert(ResourceNameFor(entry.uid, kind));
    QStringList names;
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        if (IsNatportResourceName(it.key()) && !claimed.contains(it.key()))
            names.append(it.key());
    }
    return names;
}

int SyncRun::fetchBodies()
{
    // The next state is begun only after the bodies have come; records becomes a working copy, and
    // the request's own list stays as it was read.
    if (const int status = session.fetchBodies(console, kind, wantedBodies(), bodies))
        return status;
    next.known = true;
    next.dataFile = request.dataFilePath;
    next.syncToken = token;
    for (const BirthdayRecord& r : request.records)
        records.append(r);
    syncTakes = request.takeIn ? QString() : QStringLiteral(" (natport sync takes it in)");
    return 0;
}

QByteArray SyncRun::bodyOf(const QString& name) const
{
    // A name whose body was not fetched gives an empty array.
    return bodies.value(name).data.toUtf8();
}

QString SyncRun::labelOf(const QString& name, qsizetype e) const
{
    // The position counts from 1, the list from 0. An e below 0 means that no entry belongs to the
    // resource, and the name stands alone.
    return e >= 0 ? QStringLiteral("%1 (%2)").arg(
                        name, EntryNoteLabel(entries[e].position,
                                             request.records[entries[e].position - 1]))
                  : name;
}

QByteArray SyncRun::bodyFor(qsizetype e, const BirthdayRecord& r, const QString& uid)
{
    return ResourceBody(kind, entries[e].position, r, uid, stamp, notes, request.alarmDays)
        .value_or(QByteArray());
}

void SyncCollection(DavSession& session, CollectionKind kind, const SyncRequest& request,
                    const PublishState& lastState, Console& console, SyncResult& result)
{
    SyncRun run(session, kind, request, lastState, console, result);
    run.readEntries();
    if (const int status = run.listChanges()) {
        result.status = status;
        return;
    }
    run.pairEntries();
    if (const int status = run.fetchBodies()) {
        result.status = status;
        return;
    }
    run.decideItems();
    run.decideNewEntries();
    run.countUntouched();
    run.holdDeletions();
    if (!run.writeEntries()) {
        run.summarise();
        run.leaveUnsent();
        return;
    }
    run.send();
    run.learnAfterSending();
    run.writeState();
    run.summarise();
}

} // namespace natport
