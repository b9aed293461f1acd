#include "dav/ResourceEntry.h"
#include "dav/ResourceText.h"
#include "dav/SyncRun.h"

#include <algorithm>

namespace natport {

// keptItems and keptAt run in parallel, so each append to one needs an append to the other.
// Positions count from 1 and keptAt from 0: an entry at position 3 is kept at 2, and -1 means that
// no entry belongs to the item.
void SyncRun::keep(StateItem item, qsizetype e)
{
    if (e >= 0) {
        item.position = entries[e].position;
        keptAt.append(entries[e].position - 1);
    } else {
        keptAt.append(-1);
    }
    keptItems.append(item);
}

// The body is made with the uid of the state item, not the entry's own, and merged with the
// server's copy. The etag goes out as If-Match, so the upload fails if the resource changes once
// more before it arrives.
void SyncRun::update(qsizetype e, const StateItem& base, const QByteArray& theirs,
                     const QByteArray& etag, qsizetype oldItem)
{
    const QByteArray ours = bodyFor(e, entries[e].record, base.uid);
    Planned p{Change::Update, base.name, MergedBody(ours, theirs), etag, e, base, oldItem};
    p.item.kind = StateItem::Kind::Own;
    p.item.record = entries[e].record;
    planned.append(p);
}

// The empty etag makes the request carry If-None-Match: *, so a resource that has appeared at this
// name meanwhile is not overwritten. An oldItem of -1 says there is no state item to fall back on
// if the request fails.
void SyncRun::create(qsizetype e, const QString& name, const QString& uid, qsizetype oldItem)
{
    Planned p{Change::Create, name, bodyFor(e, entries[e].record, uid), {}, e, {}, oldItem};
    p.item.name = name;
    p.item.uid = uid;
    p.item.record = entries[e].record;
    planned.append(p);
}

void SyncRun::takeIn(qsizetype e, const BirthdayRecord& r)
{
    records[entries[e].position - 1] = r;
    ++takenUpdated;
}

// The slot is emptied, not removed, so the indexes of the other records stay valid. The pair in
// dropped lets holdEntryDeletions undo this when too many entries would go.
void SyncRun::dropEntry(qsizetype e, const StateItem& item)
{
    records[entries[e].position - 1] = std::nullopt;
    dropped.append({item, e});
    ++takenDeleted;
}

// natport's own resources, and the cards that stand for entries.
void SyncRun::decideItems()
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].kind == StateItem::Kind::Twin)
            decideTwin(i);
        else
            decideItem(i);
    }
}

// A twin is never written to, only watched. While its ETag is the same the card is not read again;
// when it differs, the card must still be of the same person as the entry.
void SyncRun::decideTwin(qsizetype i)
{
    const StateItem& item = items[i];
    const qsizetype e = entryOf[i];
    const auto there = members.constFind(item.name);
    bool stillTwin = e >= 0 && there != members.constEnd();
    if (stillTwin && *there != item.etag) {
        const std::optional<BirthdayRecord> card =
            EntryOfResource(bodyOf(item.name), kind, item.record, today);
        stillTwin = card && SamePerson(*card, entries[e].record);
    }
    if (!stillTwin) {
        // The other client's card went or is another person's now: the
        // entry is one the state does not know, below.
        if (e >= 0)
            itemOf[e] = -1;
        return;
    }
    StateItem t = item;
    t.etag = *there;
    t.record = entries[e].record;
    keep(t, e);
    ++twins;
}

void SyncRun::decideItem(qsizetype i)
{
    const StateItem& item = items[i];
    const qsizetype e = entryOf[i];
    const auto there = members.constFind(item.name);
    const bool present = there != members.constEnd();
    const bool entryChanged = entryChangedSince(e, item);

    // As natport wrote it (or last took it in), changed, or deleted there.
    bool asWritten = present && item.kind == StateItem::Kind::Own && *there == item.etag;
    QByteArray theirs;
    if (present && !asWritten) {
        theirs = bodyOf(item.name);
        if (theirs.isEmpty()) {
            // Gone between the listing and the fetch.
        } else if (item.kind == StateItem::Kind::Own &&
                   ContentFingerprint(theirs) == item.fingerprint) {
            asWritten = true;
        }
    }
    if (asWritten && entryChanged && theirs.isEmpty())
        theirs = bodyOf(item.name);
    if (present && !asWritten && theirs.isEmpty()) {
        // Its copy could not be had (gone meanwhile, or refused): left
        // for the next run.
        keep(item, e);
        return;
    }
    StateItem current = item;
    if (present)
        current.etag = *there;

    if (e < 0) { // the entry is no longer in the data file
        if (!present)
            return;
        if (asWritten)
            deletable.append(i);
        else
            decideWithoutEntry(i, current, theirs);
        return;
    }
    if (!present) {
        decideDeletedThere(i, current, entryChanged);
        return;
    }
    if (asWritten) {
        current.kind = StateItem::Kind::Own;
        if (!entryChanged) {
            ++unchanged;
            keep(current, e);
        } else {
            update(e, current, theirs, current.etag, i);
        }
        return;
    }
    decideChangedThere(i, current, theirs, entryChanged);
}

// Changed there by another client, and its entry deleted here.
void SyncRun::decideWithoutEntry(qsizetype i, StateItem current, const QByteArray& theirs)
{
    const StateItem& item = items[i];
    const std::optional<BirthdayRecord> serverRecord =
        EntryOfResource(theirs, kind, item.record, today);
    if (!request.takeIn) {
        changedThere.tell(QStringLiteral("%1 was changed on the server by another client "
                                         "and its entry deleted here; it is left as the "
                                         "server has it%2")
                              .arg(item.name, syncTakes));
        // Kept with its old ETag and fingerprint, so the change is still seen as one in the next
        // run.
        keptItems.append(item);
        keptAt.append(-1);
    } else if (request.prefer == Prefer::Local) {
        planned.append(Planned{Change::Delete, item.name, {}, current.etag, -1, {}, i});
    } else if (request.prefer == Prefer::Server && serverRecord) {
        added.append(*serverRecord);
        current.kind = StateItem::Kind::Own;
        current.fingerprint = ContentFingerprint(theirs);
        current.record = Stored(*serverRecord);
        current.position = 0; // numbered below
        keptItems.append(current);
        // Values from -2 down point into added: the first entry brought back gives -2, the second
        // -3. That keeps them apart from -1, no entry, and from record indexes, which start at 0.
        keptAt.append(-2 - (added.size() - 1));
    } else {
        conflicts.tell(QStringLiteral("%1 was changed on the server but its entry was "
                                      "deleted here; both are left as they are "
                                      "(--prefer local deletes it, --prefer server "
                                      "brings the entry back)")
                           .arg(item.name));
        keptItems.append(item);
        keptAt.append(-1);
    }
}

// Deleted there; its entry is still here.
void SyncRun::decideDeletedThere(qsizetype i, StateItem current, bool entryChanged)
{
    const StateItem& item = items[i];
    const qsizetype e = entryOf[i];
    if (item.kind == StateItem::Kind::Gone && !entryChanged && !request.takeIn) {
        keep(current, e); // told when it was found gone
        return;
    }
    if (!entryChanged && request.takeIn) {
        dropEntry(e, current);
        return;
    }
    if (!entryChanged) {
        current.kind = StateItem::Kind::Gone;
        deletedThere.tell(
            QStringLiteral("%1 was deleted on the server by another "
                           "client; it is not made again%2")
                .arg(labelOf(item.name, e), request.takeIn ? QString()
                                                           : QStringLiteral(" (natport sync "
                                                                            "deletes its entry)")));
        keep(current, e);
        return;
    }
    // The entry changed since: an edit against a deletion, which publish
    // never settles by making the resource again (however often the entry
    // changed since); sync asks, or --prefer settles it.
    if (!request.takeIn) {
        current.kind = StateItem::Kind::Gone;
        deletedThere.tell(QStringLiteral("%1 was deleted on the server by another client; "
                                         "natport sync asks what to do")
                              .arg(labelOf(item.name, e)));
        keep(current, e);
    } else if (request.prefer == Prefer::Local) {
        create(e, item.name, item.uid, i);
    } else if (request.prefer == Prefer::Server) {
        dropEntry(e, current);
    } else {
        conflicts.tell(QStringLiteral("%1 was deleted on the server but its entry was "
                                      "changed here; both are left as they are "
                                      "(--prefer local makes it again, --prefer server "
                                      "deletes the entry)")
                           .arg(labelOf(item.name, e)));
        current.kind = StateItem::Kind::Gone;
        keep(current, e);
    }
}

// Another client changed it; its entry is still here.
void SyncRun::decideChangedThere(qsizetype i, StateItem current, const QByteArray& theirs,
                                 bool entryChanged)
{
    const StateItem& item = items[i];
    const qsizetype e = entryOf[i];
    if (!request.takeIn) {
        changedThere.tell(QStringLiteral("%1 was changed on the server by another client; it "
                                         "is left as the server has it%2")
                              .arg(labelOf(item.name, e), syncTakes));
        keep(item, e);
        return;
    }
    const std::optional<BirthdayRecord> serverEntry =
        EntryOfResource(theirs, kind, item.record, today);
    if (!serverEntry) {
        conflicts.tell(QStringLiteral("%1 was changed on the server into something natport "
                                      "cannot read as an entry; both are left as they are")
                           .arg(labelOf(item.name, e)));
        keep(item, e);
        return;
    }
    // Brought to the form the data file would give back, as otherwise a detail lost in writing
    // could pass for a change on the server.
    const BirthdayRecord theirEntry = Stored(*serverEntry);
    const bool serverChanged = theirEntry != item.record;
    current.kind = StateItem::Kind::Own;
    current.fingerprint = ContentFingerprint(theirs);
    // Only something outside the entry's own data changed there; keeping the new ETag and
    // fingerprint accepts it.
    if (!serverChanged && !entryChanged) {
        ++unchanged;
        keep(current, e);
    } else if (!serverChanged) {
        update(e, current, theirs, current.etag, i);
    } else if (!entryChanged || theirEntry == entries[e].record) {
        if (entryChanged)
            ++unchanged;
        else
            takeIn(e, theirEntry);
        // The base moves along with the entry. With the old record kept, the next run would take
        // the entry for one edited here.
        current.record = theirEntry;
        keep(current, e);
    } else if (request.prefer == Prefer::Local) {
        update(e, current, theirs, current.etag, i);
    } else if (request.prefer == Prefer::Server) {
        takeIn(e, theirEntry);
        current.record = theirEntry;
        keep(current, e);
    } else {
        conflicts.tell(QStringLiteral("%1 was changed both here and on the server; both are "
                                      "left as they are (--prefer local or --prefer server "
                                      "settles it)")
                           .arg(labelOf(item.name, e)));
        keep(item, e);
    }
}

namespace {

// A record as compared with a resource's: an event holds no telephone or
// e-mail, so in a calendar they do not count.
BirthdayRecord Comparable(BirthdayRecord r, CollectionKind kind)
{
    if (kind == CollectionKind::Calendar)
        r.HomePhone = r.BusinessPhone = r.Email = QString();
    return Stored(r.fitted());
}

// The UID a resource's body gives itself; empty if none.
QString UidOfBody(const QByteArray& body)
{
    for (const ContentLine& line : ContentLines(body)) {
        if (line.name() == "UID")
            return QString::fromUtf8(line.value().trimmed());
    }
    return {};
}

} // namespace

// Without a state: each entry without a resource of its own is compared with
// natport's resources that no entry has, paired as the state's items are
// (the record numbers they were written from unknown): one whose record
// differs from the entry's in one group only, and no other does as well,
// is the entry's, its name or day corrected since. An entry that may be one
// of them without that certainty gets none made, lest the person be doubled.
void SyncRun::pairWithoutState()
{
    if (last.known)
        return;
    QList<qsizetype> candidates;
    QList<LocalEntry> waiting;
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (itemOf[e] >= 0 || members.contains(ResourceNameFor(entries[e].uid, kind)))
            continue;
        candidates.append(e);
        waiting.append({entries[e].position, Comparable(entries[e].record, kind), entries[e].uid});
    }
    if (candidates.isEmpty())
        return;
    QList<StateItem> resources;
    for (const QString& name : unclaimedLookalikes()) {
        const std::optional<BirthdayRecord> r =
            EntryOfResource(bodyOf(name), kind, BirthdayRecord(), today);
        if (!r)
            continue;
        StateItem item;
        item.name = name;
        item.record = Comparable(*r, kind);
        resources.append(item);
    }
    if (resources.isEmpty())
        return;
    const QList<qsizetype> paired = PairEntries(waiting, resources);
    // A resource that two entries may be is neither's for sure.
    QList<int> near(resources.size(), 0);
    for (qsizetype k = 0; k < waiting.size(); ++k) {
        for (qsizetype i = 0; i < resources.size(); ++i)
            near[i] += MayBeCorrected(waiting[k].record, resources[i].record) ? 1 : 0;
    }
    QSet<qsizetype> taken;
    for (qsizetype k = 0; k < waiting.size(); ++k) {
        if (paired[k] >= 0 && near[paired[k]] == 1) {
            adoptable.insert(candidates[k], resources[paired[k]].name);
            taken.insert(paired[k]);
        }
    }
    for (qsizetype k = 0; k < waiting.size(); ++k) {
        if (adoptable.contains(candidates[k]))
            continue;
        for (qsizetype i = 0; i < resources.size(); ++i) {
            if (!taken.contains(i) && MayBeCorrected(waiting[k].record, resources[i].record)) {
                uncertain.insert(candidates[k], resources[i].name);
                break;
            }
        }
    }
}

// The entry's resource from before, found by pairWithoutState(): updated
// from the entry, under the UID it has.
void SyncRun::adopt(qsizetype e, const QString& name)
{
    const QByteArray theirs = bodyOf(name);
    StateItem item;
    item.name = name;
    item.uid = UidOfBody(theirs);
    if (item.uid.isEmpty())
        item.uid = entries[e].uid;
    item.etag = members.value(name);
    item.fingerprint = ContentFingerprint(theirs);
    item.record = entries[e].record;
    if (request.takeIn && request.prefer == Prefer::Server) {
        if (const std::optional<BirthdayRecord> there =
                EntryOfResource(theirs, kind, entries[e].record, today)) {
            const BirthdayRecord theirEntry = Stored(*there);
            if (theirEntry != entries[e].record)
                takeIn(e, theirEntry);
            else
                ++unchanged;
            item.record = theirEntry;
            keep(item, e);
            return;
        }
    }
    update(e, item, theirs, item.etag, -1);
}

// Entries the state does not know.
void SyncRun::decideNewEntries()
{
    pairWithoutState();
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (itemOf[e] >= 0)
            continue;
        const QString name = ResourceNameFor(entries[e].uid, kind);
        if (members.contains(name) && !known.contains(name)) {
            decideUnknownResource(e, name);
            continue;
        }
        if (const auto found = adoptable.constFind(e); found != adoptable.constEnd()) {
            adopt(e, *found);
            continue;
        }
        if (const auto maybe = uncertain.constFind(e); maybe != uncertain.constEnd()) {
            conflicts.tell(QStringLiteral("%1 may be the person of %2 on the server, written "
                                          "by natport before what it knew of the collection "
                                          "was lost; nothing is made for it, lest the person "
                                          "be there twice (delete the one that is wrong, and "
                                          "publish again)")
                               .arg(labelOf(name, e), *maybe));
            continue;
        }
        if (!calendar && keptAsTwin(e))
            continue;
        create(e, name, entries[e].uid, -1);
    }
}

// A resource at this entry's name that the state does not know of:
// natport's from before (the state was lost), or another's.
void SyncRun::decideUnknownResource(qsizetype e, const QString& name)
{
    const QByteArray theirs = bodyOf(name);
    const QByteArray ours = bodyFor(e, entries[e].record, entries[e].uid);
    StateItem item;
    item.name = name;
    item.uid = entries[e].uid;
    item.etag = members.value(name);
    item.fingerprint = ContentFingerprint(theirs);
    item.record = entries[e].record;
    const std::optional<BirthdayRecord> there =
        EntryOfResource(theirs, kind, entries[e].record, today);
    if (!theirs.isEmpty() && (ContentFingerprint(ours) == item.fingerprint ||
                              (there && Stored(*there) == entries[e].record))) {
        ++unchanged;
        keep(item, e);
    } else if (theirs.isEmpty()) {
        create(e, name, entries[e].uid, -1);
    } else if (request.takeIn && request.prefer == Prefer::Local) {
        update(e, item, theirs, item.etag, -1);
    } else if (request.takeIn && request.prefer == Prefer::Server && there) {
        takeIn(e, Stored(*there));
        item.record = Stored(*there);
        keep(item, e);
    } else {
        // Nothing is kept for it, so the state still does not know the name and the next run asks
        // the same question.
        conflicts.tell(QStringLiteral("%1 is on the server but differs from its entry, "
                                      "and natport does not know it wrote it; both are "
                                      "left as they are%2")
                           .arg(labelOf(name, e),
                                request.takeIn ? QStringLiteral(" (--prefer settles it)")
                                               : QStringLiteral(" (natport sync --prefer local or "
                                                                "--prefer server settles it)")));
    }
}

// In an address book: another client's card of the same person stands for
// the entry, and no card is made.
bool SyncRun::keptAsTwin(qsizetype e)
{
    // The other clients' cards are read once, when the first entry needs them, and used again for
    // later entries. Cards with natport's kind of name or known to the state are left out, as they
    // are handled elsewhere.
    if (!othersRead) {
        othersRead = true;
        for (auto it = bodies.constBegin(); it != bodies.constEnd(); ++it) {
            if (IsNatportResourceName(it.key()) || known.contains(it.key()))
                continue;
            if (const std::optional<BirthdayRecord> card =
                    EntryOfResource(it->data.toUtf8(), kind, BirthdayRecord(), today))
                others.append({it.key(), *card});
        }
    }
    // The first match is taken and stays in the list, so two entries of the same person can share
    // one card.
    const auto twin = std::find_if(others.cbegin(), others.cend(), [&](const auto& o) {
        return SamePerson(o.second, entries[e].record);
    });
    if (twin == others.cend())
        return false;
    StateItem t;
    t.kind = StateItem::Kind::Twin;
    t.name = twin->first;
    t.etag = members.value(twin->first);
    // The entry's record is stored, not the card's, because the two need only be the same person
    // and may differ otherwise.
    t.record = entries[e].record;
    keep(t, e);
    ++twins;
    return true;
}

} // namespace natport
