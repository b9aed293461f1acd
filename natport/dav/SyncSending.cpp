/*
 * Carries out what was decided: counts the resources left alone, holds back deletions that would
 * take too much, sends the plan and brings the state up to date with the replies. The deletions
 * must be weighed before send, since that is where the last of them join planned. Each reply is
 * matched to its plan by index, and whatever fails falls back to its old state item. Asking the
 * server again comes last, so that it covers the run's own changes and can fill in ETags the
 * uploads did not give.
 */
#include "console/ExitStatus.h"
#include "dav/DavClient.h"
#include "dav/DavUrl.h"
#include "dav/ResourceText.h"
#include "dav/SyncRun.h"

namespace natport {

// Resources named like natport's that the state does not know.
void SyncRun::countUntouched()
{
    // Names planned or kept in this run count as spoken for too, such as a new entry's resource or
    // a card just taken as a twin.
    QSet<QString> spoken = known;
    for (const Planned& p : planned)
        spoken.insert(p.name);
    for (const StateItem& k : keptItems)
        spoken.insert(k.name);
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        if (spoken.contains(it.key()))
            continue;
        if (IsNatportResourceName(it.key()))
            ++lookalikeCount;
        else
            ++othersUntouched;
    }
}

void SyncRun::holdDeletions()
{
    holdOwnDeletions();
    holdEntryDeletions();
    for (const QString& note : notes)
        console.message(note);
}

// Deletions: only of what the state says natport wrote from this file,
// and not most or all of it without --prune.
void SyncRun::holdOwnDeletions()
{
    qsizetype ownCount = 0;
    for (const StateItem& item : items)
        ownCount += item.kind == StateItem::Kind::Own ? 1 : 0;
    // Exactly half may still go: 2 of 4 gives 4 > 4, which is false, while 3 of 5 gives 6 > 5 and
    // holds all three back. The items in deletable are all of kind Own, so they are part of
    // ownCount.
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
            // Stays in the state with the ETag listed now, so the next run finds it as written and
            // without an entry, and weighs the deletion again.
            kept.etag = members.value(kept.name);
            keptItems.append(kept);
            keptAt.append(-1);
        }
    } else {
        for (const qsizetype i : deletable)
            planned.append(
                {Change::Delete, items[i].name, {}, members.value(items[i].name), -1, {}, i});
    }
}

// The same for entries: a sync does not empty the data file, nor most of
// it, because the server lost them.
void SyncRun::holdEntryDeletions()
{
    if (takenDeleted > 0 && !request.prune &&
        (takenDeleted * 2 > entries.size() || takenDeleted == entries.size())) {
        deletesHeld = true;
        console.message(QStringLiteral("this sync would delete %1 of the %2 entries of %3 that "
                                       "were deleted on the server; it deletes none of them "
                                       "(give --prune to delete them)")
                            .arg(Count(takenDeleted), Count(entries.size()), request.dataFileName));
        for (auto [item, e] : dropped) {
            // Undoes dropEntry with the record as it was read. As Gone, the item lets a later sync
            // offer the deletion again, while a publish does not make the resource anew.
            records[entries[e].position - 1] = request.records[entries[e].position - 1];
            item.kind = StateItem::Kind::Gone;
            keep(item, e);
        }
        // Back to zero, as the summary must not count entries that stayed.
        takenDeleted = 0;
    }
}

// Gives one request for each planned change in the same order, which tookReply relies on when it
// uses one index for both lists.
QList<DavRequest> SyncRun::requestsOfPlan() const
{
    QList<DavRequest> list;
    for (const Planned& p : planned) {
        DavRequest r;
        r.method = p.change == Change::Delete ? "DELETE" : "PUT";
        r.url = session.memberUrl(p.name);
        r.body = p.body;
        if (p.change != Change::Delete)
            r.contentType = ResourceContentType(kind);
        // If-None-Match: * lets a create succeed only where nothing exists yet; If-Match lets a
        // change through only on the version that was compared.
        if (p.ifMatch.isEmpty())
            r.headers.append({QByteArray("If-None-Match"), QByteArray("*")});
        else
            r.headers.append({QByteArray("If-Match"), p.ifMatch});
        list.append(r);
    }
    return list;
}

void SyncRun::send()
{
    requests = requestsOfPlan();
    session.client->run(
        requests, [this](qsizetype index, const DavReply& reply) { tookReply(index, reply); });
    failures.finish();
    for (const auto& [item, at] : written) {
        keptItems.append(item);
        keptAt.append(at);
    }
}

void SyncRun::tookReply(qsizetype index, const DavReply& reply)
{
    const Planned& p = planned[index];
    const QString label = labelOf(p.name, p.local);
    console.progress(QStringLiteral("%1 of %2").arg(Count(++ended), Count(requests.size())));
    // A 404 to a DELETE is as good as done, since the resource is gone either way.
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
            // May be empty, as a server need not give an ETag on upload; learnAfterSending then
            // fills it in from members.
            item.etag = reply.etag;
            item.fingerprint = ContentFingerprint(p.body);
            if (reply.etag.isEmpty())
                withoutEtag.append(p.name);
            members.insert(p.name, reply.etag);
            written.append({item, entries[p.local].position - 1});
        }
        return;
    }
    // 412 means the If-Match or If-None-Match condition did not hold, so another client came
    // first. It is counted apart from the failures.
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
    // The old item is carried over so that the next run compares with the same base and decides
    // afresh. Without one, as for a new entry, nothing is kept and the entry is still new next
    // time.
    if (p.oldItem >= 0) {
        keptItems.append(items[p.oldItem]);
        keptAt.append(p.local >= 0 ? entries[p.local].position - 1 : -1);
    }
}

// After changes, what changed since the token, our own changes among
// them: the next run then asks from after them (a resource made here and
// deleted by another client before the next run is told as deleted),
// and ETags a server did not give on upload are learnt.
void SyncRun::learnAfterSending()
{
    if (requests.isEmpty())
        return;
    bool supported = false;
    QList<DavResource> changed;
    QStringList removed;
    QByteArray after;
    // Asks from the token of the listing, which is older than this run's requests.
    if (!token.isEmpty())
        session.syncCollection(token, supported, changed, removed, after);
    if (supported) {
        for (const QString& name : removed)
            members.remove(name);
        for (const DavResource& r : changed)
            members.insert(ResourceName(r.href), r.etag);
        next.syncToken = after;
    } else if (!withoutEtag.isEmpty()) {
        // A full listing is costly, so it is made only when an upload came back without an ETag.
        QList<DavResource> listed;
        if (session.listMembers(console, listed) == Success) {
            for (const DavResource& r : listed)
                members.insert(ResourceName(r.href), r.etag);
        }
        // No token covers the changes just sent, so none is kept.
        next.syncToken.clear();
    } else {
        next.syncToken.clear();
    }
    for (StateItem& item : keptItems) {
        // Only empty ETags are filled in. Replacing the others would hide a change made by another
        // client since, because the next run would find the ETags equal.
        if (item.etag.isEmpty())
            item.etag = members.value(item.name);
    }
}

} // namespace natport
