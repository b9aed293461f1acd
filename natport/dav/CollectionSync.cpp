#include "dav/CollectionSync.h"

#include "console/ExitStatus.h"
#include "dav/DavUrl.h"
#include "dav/EntryPairing.h"
#include "dav/ResourceEntry.h"
#include "dav/ResourceText.h"
#include "formats/EntryUid.h"
#include "text/BirthdayDates.h"
#include "text/EntryLabel.h"

#include <QLocale>
#include <QSet>

#include <optional>

namespace natport {
namespace {

// Names beyond this many in one list are counted, not each told.
constexpr int kNamesTold = 20;

QString Count(qsizetype n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qint64(n));
}

QString Plural(qsizetype n, const QString& one, const QString& many)
{
    return Count(n) + u' ' + (n == 1 ? one : many);
}

// A record as the data file gives it back once written.
BirthdayRecord Stored(const BirthdayRecord& r)
{
    return BirthdayRecord::decode(r.encode());
}

// One list of names told to the user, at most kNamesTold of them.
class NamedList
{
public:
    NamedList(Console& console, QString moreText) : m_console(console), m_more(std::move(moreText))
    {
    }
    void tell(const QString& line)
    {
        if (m_count++ < kNamesTold)
            m_console.message(line);
    }
    void finish()
    {
        if (m_count > kNamesTold)
            m_console.message(m_more.arg(Count(m_count - kNamesTold)));
    }
    qsizetype count() const { return m_count; }

private:
    Console& m_console;
    QString m_more;
    qsizetype m_count = 0;
};

enum class Change { Create, Update, Delete };

struct Planned
{
    Change change;
    QString name;
    QByteArray body;
    QByteArray ifMatch;   // empty: If-None-Match *
    qsizetype local = -1; // the entry, for creates and updates
    StateItem item;       // what the state keeps when it goes well
    qsizetype oldItem = -1;
};

} // namespace

void SyncCollection(DavSession& session, CollectionKind kind, const SyncRequest& request,
                    const PublishState& lastState, Console& console, SyncResult& result)
{
    const bool calendar = kind == CollectionKind::Calendar;
    const QDateTime stamp = console.clock().now();
    const QDate today = console.clock().today();
    const QString shown = session.target.shown();
    // A state from another data file says nothing of this one's resources.
    PublishState last = lastState;
    if (last.known && last.dataFile != request.dataFilePath)
        last = PublishState();

    // The entries that can be resources.
    const QStringList uids = EntryUids(request.records);
    QList<LocalEntry> entries;
    QStringList notes;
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
    notes.clear();
    console.message(
        QStringLiteral("%1 is %2; publishing %3 %4")
            .arg(shown, calendar ? QStringLiteral("a calendar") : QStringLiteral("an address book"),
                 Count(entries.size()),
                 QStringLiteral("%1 as %2")
                     .arg(entries.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"),
                          calendar ? QStringLiteral("yearly events") : QStringLiteral("cards"))));

    // The collection's members: what changed since the last token, or all.
    QHash<QString, QByteArray> members;
    QByteArray token;
    {
        bool supported = false;
        QList<DavResource> changed;
        QStringList removed;
        bool delta = last.known && !last.syncToken.isEmpty();
        session.syncCollection(delta ? last.syncToken : QByteArray(), supported, changed, removed,
                               token);
        if (!supported && delta) { // the token is no longer taken: from nothing
            delta = false;
            session.syncCollection({}, supported, changed, removed, token);
        }
        if (supported) {
            if (delta)
                members = last.members;
            for (const QString& name : removed)
                members.remove(name);
            for (const DavResource& r : changed)
                members.insert(ResourceName(r.href), r.etag);
        } else {
            token.clear();
            QList<DavResource> listed;
            if (const int status = session.listMembers(console, listed)) {
                result.status = status;
                return;
            }
            for (const DavResource& r : listed) {
                if (!r.collection)
                    members.insert(ResourceName(r.href), r.etag);
            }
        }
    }
    if (DavSessionSeams().afterListing)
        DavSessionSeams().afterListing();

    const QList<StateItem>& items = last.items;
    QList<qsizetype> itemOf = PairEntries(entries, items);
    QList<qsizetype> entryOf(items.size(), -1);
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (itemOf[e] >= 0)
            entryOf[itemOf[e]] = e;
    }
    QSet<QString> known; // names the state speaks of
    for (const StateItem& item : items)
        known.insert(item.name);

    // The bodies needed: natport's resources whose ETag moved or whose entry
    // changed (to merge into), resources at the names of entries the state
    // does not know, and in an address book the other clients' cards when an
    // entry may need a card of its own.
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
        const bool entryChanged = entryOf[i] >= 0 && entries[entryOf[i]].record != item.record;
        if (*there != item.etag || item.kind == StateItem::Kind::Gone ||
            (entryChanged && item.kind == StateItem::Kind::Own))
            wanted.append(item.name);
    }
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (itemOf[e] >= 0)
            continue;
        const QString name = ResourceNameFor(entries[e].uid, kind);
        if (members.contains(name) && !known.contains(name))
            wanted.append(name);
        else if (!calendar)
            needOthers = true;
    }
    if (needOthers) {
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            if (!IsNatportResourceName(it.key()) && !known.contains(it.key()))
                wanted.append(it.key());
        }
    }
    QHash<QString, DavResource> bodies;
    if (const int status = session.fetchBodies(console, kind, wanted, bodies)) {
        result.status = status;
        return;
    }
    auto bodyOf = [&](const QString& name) { return bodies.value(name).data.toUtf8(); };

    QList<Planned> planned;
    PublishState next;
    next.known = true;
    next.dataFile = request.dataFilePath;
    next.syncToken = token;
    // The entries as they will be: changed or deleted by what comes in.
    QList<std::optional<BirthdayRecord>> records;
    for (const BirthdayRecord& r : request.records)
        records.append(r);
    QList<BirthdayRecord> added; // taken back from the server after a local delete
    qsizetype takenUpdated = 0;
    qsizetype takenDeleted = 0;
    qsizetype unchanged = 0;
    qsizetype twins = 0;
    qsizetype goneKept = 0;
    QList<StateItem> keptItems; // carried over as they were
    // The entry position each kept item's record belongs to (index into
    // request.records), to renumber after deletions.
    QList<qsizetype> keptAt;

    NamedList changedThere(console, QStringLiteral("%1 more changed on the server"));
    NamedList deletedThere(console, QStringLiteral("%1 more deleted on the server"));
    NamedList conflicts(console, QStringLiteral("%1 more conflicts"));

    auto labelOf = [&](const QString& name, qsizetype e) {
        return e >= 0 ? QStringLiteral("%1 (%2)").arg(
                            name, EntryNoteLabel(entries[e].position,
                                                 request.records[entries[e].position - 1]))
                      : name;
    };
    auto bodyFor = [&](qsizetype e, const BirthdayRecord& r, const QString& uid) {
        return ResourceBody(kind, entries[e].position, r, uid, stamp, notes).value_or(QByteArray());
    };
    auto keep = [&](StateItem item, qsizetype e) {
        if (e >= 0) {
            item.position = entries[e].position;
            keptAt.append(entries[e].position - 1);
        } else {
            keptAt.append(-1);
        }
        keptItems.append(item);
    };
    auto update = [&](qsizetype e, const StateItem& base, const QByteArray& theirs,
                      const QByteArray& etag, qsizetype oldItem) {
        const QByteArray ours = bodyFor(e, entries[e].record, base.uid);
        Planned p{Change::Update, base.name, MergedBody(ours, theirs), etag, e, base, oldItem};
        p.item.kind = StateItem::Kind::Own;
        p.item.record = entries[e].record;
        planned.append(p);
    };
    auto create = [&](qsizetype e, const QString& name, const QString& uid, qsizetype oldItem) {
        Planned p{Change::Create, name, bodyFor(e, entries[e].record, uid), {}, e, {}, oldItem};
        p.item.name = name;
        p.item.uid = uid;
        p.item.record = entries[e].record;
        planned.append(p);
    };
    auto takeIn = [&](qsizetype e, const BirthdayRecord& r) {
        records[entries[e].position - 1] = r;
        ++takenUpdated;
    };
    QList<std::pair<StateItem, qsizetype>> dropped;
    auto dropEntry = [&](qsizetype e, const StateItem& item) {
        records[entries[e].position - 1] = std::nullopt;
        dropped.append({item, e});
        ++takenDeleted;
    };
    const QString syncTakes =
        request.takeIn ? QString() : QStringLiteral(" (natport sync takes it in)");

    // natport's own resources, and the cards that stand for entries.
    QList<qsizetype> deletable; // items whose entry is gone and whose resource is as written
    for (qsizetype i = 0; i < items.size(); ++i) {
        const StateItem& item = items[i];
        const qsizetype e = entryOf[i];
        const auto there = members.constFind(item.name);
        const bool present = there != members.constEnd();
        const bool entryChanged = e >= 0 && entries[e].record != item.record;

        if (item.kind == StateItem::Kind::Twin) {
            bool stillTwin = e >= 0 && present;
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
                continue;
            }
            StateItem t = item;
            t.etag = *there;
            t.record = entries[e].record;
            keep(t, e);
            ++twins;
            continue;
        }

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
        const bool deleted = !present;
        if (present && !asWritten && theirs.isEmpty()) {
            // Its copy could not be had (gone meanwhile, or refused): left
            // for the next run.
            keep(item, e);
            continue;
        }
        StateItem current = item;
        if (present)
            current.etag = *there;

        if (e < 0) { // the entry is no longer in the data file
            if (deleted)
                continue;
            if (asWritten) {
                deletable.append(i);
                continue;
            }
            const std::optional<BirthdayRecord> serverRecord =
                EntryOfResource(theirs, kind, item.record, today);
            if (!request.takeIn) {
                changedThere.tell(QStringLiteral("%1 was changed on the server by another client "
                                                 "and its entry deleted here; it is left as the "
                                                 "server has it%2")
                                      .arg(item.name, syncTakes));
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
            continue;
        }

        if (deleted) {
            if (item.kind == StateItem::Kind::Gone && !entryChanged && !request.takeIn) {
                keep(current, e); // told when it was found gone
                continue;
            }
            if (!entryChanged && request.takeIn) {
                dropEntry(e, current);
                continue;
            }
            if (!entryChanged) {
                current.kind = StateItem::Kind::Gone;
                deletedThere.tell(QStringLiteral("%1 was deleted on the server by another "
                                                 "client; it is not made again%2")
                                      .arg(labelOf(item.name, e),
                                           request.takeIn ? QString()
                                                          : QStringLiteral(" (natport sync "
                                                                           "deletes its entry)")));
                keep(current, e);
                continue;
            }
            // The entry changed since: publish makes it again; in a sync this
            // is an edit against a deletion.
            if (!request.takeIn || request.prefer == Prefer::Local) {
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
            continue;
        }

        if (asWritten) {
            current.kind = StateItem::Kind::Own;
            if (!entryChanged) {
                ++unchanged;
                keep(current, e);
            } else {
                update(e, current, theirs, current.etag, i);
            }
            continue;
        }

        // Another client changed it.
        if (!request.takeIn) {
            changedThere.tell(QStringLiteral("%1 was changed on the server by another client; it "
                                             "is left as the server has it%2")
                                  .arg(labelOf(item.name, e), syncTakes));
            keep(item, e);
            continue;
        }
        const std::optional<BirthdayRecord> serverEntry =
            EntryOfResource(theirs, kind, item.record, today);
        if (!serverEntry) {
            conflicts.tell(QStringLiteral("%1 was changed on the server into something natport "
                                          "cannot read as an entry; both are left as they are")
                               .arg(labelOf(item.name, e)));
            keep(item, e);
            continue;
        }
        const BirthdayRecord theirEntry = Stored(*serverEntry);
        const bool serverChanged = theirEntry != item.record;
        current.kind = StateItem::Kind::Own;
        current.fingerprint = ContentFingerprint(theirs);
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

    // Entries the state does not know.
    QList<std::pair<QString, BirthdayRecord>> others; // other clients' cards
    bool othersRead = false;
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (itemOf[e] >= 0)
            continue;
        const QString name = ResourceNameFor(entries[e].uid, kind);
        if (members.contains(name) && !known.contains(name)) {
            // A resource at this entry's name that the state does not know of:
            // natport's from before (the state was lost), or another's.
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
                conflicts.tell(QStringLiteral("%1 is on the server but differs from its entry, "
                                              "and natport does not know it wrote it; both are "
                                              "left as they are%2")
                                   .arg(labelOf(name, e),
                                        request.takeIn
                                            ? QStringLiteral(" (--prefer settles it)")
                                            : QStringLiteral(" (natport sync --prefer local or "
                                                             "--prefer server settles it)")));
            }
            continue;
        }
        if (!calendar) {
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
            const auto twin = std::find_if(others.cbegin(), others.cend(), [&](const auto& o) {
                return SamePerson(o.second, entries[e].record);
            });
            if (twin != others.cend()) {
                StateItem t;
                t.kind = StateItem::Kind::Twin;
                t.name = twin->first;
                t.etag = members.value(twin->first);
                t.record = entries[e].record;
                keep(t, e);
                ++twins;
                continue;
            }
        }
        create(e, name, entries[e].uid, -1);
    }

    // Resources named like natport's that the state does not know.
    QSet<QString> spoken = known;
    for (const Planned& p : planned)
        spoken.insert(p.name);
    for (const StateItem& k : keptItems)
        spoken.insert(k.name);
    qsizetype othersUntouched = 0;
    qsizetype lookalikeCount = 0;
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        if (spoken.contains(it.key()))
            continue;
        if (IsNatportResourceName(it.key()))
            ++lookalikeCount;
        else
            ++othersUntouched;
    }

    // Deletions: only of what the state says natport wrote from this file,
    // and not most or all of it without --prune.
    qsizetype ownCount = 0;
    for (const StateItem& item : items)
        ownCount += item.kind == StateItem::Kind::Own ? 1 : 0;
    bool deletesHeld = false;
    if (!deletable.isEmpty() && !request.prune &&
        (deletable.size() * 2 > ownCount || deletable.size() == ownCount)) {
        deletesHeld = true;
        console.message(
            QStringLiteral("%1 would delete %2 of its %3 resources there; it deletes "
                           "none of them (give --prune to delete them)")
                .arg(request.takeIn ? QStringLiteral("this sync") : QStringLiteral("this publish"),
                     Count(deletable.size()), Count(ownCount)));
        for (const qsizetype i : deletable) {
            StateItem kept = items[i];
            kept.etag = members.value(kept.name);
            keptItems.append(kept);
            keptAt.append(-1);
        }
    } else {
        for (const qsizetype i : deletable)
            planned.append(
                {Change::Delete, items[i].name, {}, members.value(items[i].name), -1, {}, i});
    }
    // The same for entries: a sync does not empty the data file, nor most of
    // it, because the server lost them.
    if (takenDeleted > 0 && !request.prune &&
        (takenDeleted * 2 > entries.size() || takenDeleted == entries.size())) {
        deletesHeld = true;
        console.message(QStringLiteral("this sync would delete %1 of the %2 entries of %3 that "
                                       "were deleted on the server; it deletes none of them "
                                       "(give --prune to delete them)")
                            .arg(Count(takenDeleted), Count(entries.size()), request.dataFileName));
        for (auto [item, e] : dropped) {
            records[entries[e].position - 1] = request.records[entries[e].position - 1];
            item.kind = StateItem::Kind::Gone;
            keep(item, e);
        }
        takenDeleted = 0;
    }
    for (const QString& note : notes)
        console.message(note);

    // The requests.
    QList<DavRequest> requests;
    for (const Planned& p : planned) {
        DavRequest r;
        r.method = p.change == Change::Delete ? "DELETE" : "PUT";
        r.url = session.memberUrl(p.name);
        r.body = p.body;
        if (p.change != Change::Delete)
            r.contentType = ResourceContentType(kind);
        if (p.ifMatch.isEmpty())
            r.headers.append({QByteArray("If-None-Match"), QByteArray("*")});
        else
            r.headers.append({QByteArray("If-Match"), p.ifMatch});
        requests.append(r);
    }
    qsizetype created = 0, updated = 0, deletedCount = 0, leftAlone = 0, failed = 0;
    qsizetype ended = 0;
    NamedList failures(console, QStringLiteral("%1 more failed"));
    QStringList withoutEtag;
    const QString total = Count(requests.size());
    QList<std::pair<StateItem, qsizetype>> written; // state item and its entry's record index
    session.client->run(requests, [&](qsizetype index, const DavReply& reply) {
        const Planned& p = planned[index];
        const QString label = labelOf(p.name, p.local);
        console.progress(QStringLiteral("%1 of %2").arg(Count(++ended), total));
        const bool ok = reply.status == 200 || reply.status == 201 || reply.status == 204 ||
                        (p.change == Change::Delete && reply.status == 404);
        if (ok) {
            if (p.change == Change::Delete) {
                ++deletedCount;
                members.remove(p.name);
            } else {
                ++(p.change == Change::Create ? created : updated);
                StateItem item = p.item;
                item.kind = StateItem::Kind::Own;
                item.etag = reply.etag;
                item.fingerprint = ContentFingerprint(p.body);
                if (reply.etag.isEmpty())
                    withoutEtag.append(p.name);
                members.insert(p.name, reply.etag);
                written.append({item, entries[p.local].position - 1});
            }
            return;
        }
        if (reply.status == 412) {
            ++leftAlone;
            console.message(QStringLiteral("%1 was changed on the server since the listing; it "
                                           "is left as the server has it")
                                .arg(label));
        } else {
            ++failed;
            failures.tell(
                QStringLiteral("%1: %2").arg(label, session.problem(reply, requests[index].url)));
        }
        if (p.oldItem >= 0) {
            keptItems.append(items[p.oldItem]);
            keptAt.append(p.local >= 0 ? entries[p.local].position - 1 : -1);
        }
    });
    failures.finish();
    for (const auto& [item, at] : written) {
        keptItems.append(item);
        keptAt.append(at);
    }

    // After changes, what changed since the token, our own changes among
    // them: the next run then asks from after them (a resource made here and
    // deleted by another client before the next run is told as deleted),
    // and ETags a server did not give on upload are learnt.
    if (!requests.isEmpty()) {
        bool supported = false;
        QList<DavResource> changed;
        QStringList removed;
        QByteArray after;
        if (!token.isEmpty())
            session.syncCollection(token, supported, changed, removed, after);
        if (supported) {
            for (const QString& name : removed)
                members.remove(name);
            for (const DavResource& r : changed)
                members.insert(ResourceName(r.href), r.etag);
            next.syncToken = after;
        } else if (!withoutEtag.isEmpty()) {
            QList<DavResource> listed;
            if (session.listMembers(console, listed) == Success) {
                for (const DavResource& r : listed)
                    members.insert(ResourceName(r.href), r.etag);
            }
            next.syncToken.clear();
        } else {
            next.syncToken.clear();
        }
        for (StateItem& item : keptItems) {
            if (item.etag.isEmpty())
                item.etag = members.value(item.name);
        }
    }

    // The entries as they are now, and each kept item numbered anew.
    QList<qsizetype> newNumber(records.size(), -1);
    QList<BirthdayRecord> finalRecords;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i]) {
            finalRecords.append(*records[i]);
            newNumber[i] = finalRecords.size();
        }
    }
    const qsizetype firstAdded = finalRecords.size();
    finalRecords += added;
    for (qsizetype k = 0; k < keptItems.size(); ++k) {
        StateItem item = keptItems[k];
        const qsizetype at = keptAt[k];
        if (at >= 0) {
            if (newNumber[at] < 0)
                continue;
            item.position = qint32(newNumber[at]);
        } else if (at <= -2) {
            item.position = qint32(firstAdded + (-2 - at) + 1);
        }
        next.items.append(item);
    }
    for (const StateItem& item : next.items) {
        if (item.kind == StateItem::Kind::Gone)
            ++goneKept;
    }
    next.members = members;
    result.state = next;
    result.stateChanged = PublishStateText(next) != PublishStateText(lastState);
    result.recordsChanged = takenUpdated > 0 || takenDeleted > 0 || !added.isEmpty();
    result.records = finalRecords;

    changedThere.finish();
    deletedThere.finish();
    conflicts.finish();

    QString extra;
    if (changedThere.count() > 0)
        extra += QStringLiteral("; %1 changed on the server left as it is")
                     .arg(Count(changedThere.count()));
    if (deletedThere.count() > 0 || (goneKept > 0 && !request.takeIn))
        extra += QStringLiteral("; %1 deleted on the server not made again")
                     .arg(Count(std::max(deletedThere.count(), goneKept)));
    if (conflicts.count() > 0)
        extra += QStringLiteral("; %1").arg(
            Plural(conflicts.count(), QStringLiteral("conflict"), QStringLiteral("conflicts")));
    if (twins > 0)
        extra += QStringLiteral("; %1 already in the address book").arg(Count(twins));
    if (lookalikeCount > 0)
        extra +=
            QStringLiteral("; %1 named like natport's but not written from %2 left as %3")
                .arg(
                    Plural(lookalikeCount, QStringLiteral("resource"), QStringLiteral("resources")),
                    request.dataFileName,
                    lookalikeCount == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
    if (othersUntouched > 0)
        extra += QStringLiteral("; %1 made by other programs not touched")
                     .arg(Plural(othersUntouched, QStringLiteral("resource"),
                                 QStringLiteral("resources")));
    if (deletesHeld)
        extra += QStringLiteral("; deletions held back");
    if (request.takeIn) {
        result.summary =
            QStringLiteral("%1: sent %2 created, %3 updated, %4 deleted, %5 left alone, %6 failed; "
                           "taken in %7 updated, %8 deleted, %9 brought back; %10 unchanged%11")
                .arg(shown, Count(created), Count(updated), Count(deletedCount), Count(leftAlone),
                     Count(failed), Count(takenUpdated), Count(takenDeleted), Count(added.size()))
                .arg(Count(unchanged), extra);
    } else {
        result.summary = QStringLiteral("%1: %2 created, %3 updated, %4 deleted, %5 left alone, "
                                        "%6 failed; %7 unchanged%8")
                             .arg(shown, Count(created), Count(updated), Count(deletedCount),
                                  Count(leftAlone), Count(failed), Count(unchanged), extra);
    }
    if (failed > 0 || leftAlone > 0)
        result.status = ServerFailure;
    else if (changedThere.count() > 0 || deletedThere.count() > 0 || conflicts.count() > 0 ||
             deletesHeld)
        result.status = ChangesLeft;
    else
        result.status = Success;
}

} // namespace natport
