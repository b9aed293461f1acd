/*
 * Compares the local items with the server's listing and the last publish to plan creates, updates
 * and deletes, and turns that state into text and back. The listing decides what exists; the state
 * only serves to show that an upload can be spared.
 */
#include "dav/SyncPlan.h"

#include "dav/DavUrl.h"
#include "dav/StateField.h"

#include <QSet>

#include <algorithm>

namespace natport {

SyncPlan PlanSync(const QList<LocalItem>& local, const QList<DavResource>& members,
                  const PublishState& state)
{
    SyncPlan plan;
    // Points into members, which must outlive this map.
    QHash<QString, const DavResource*> ours;
    for (const DavResource& r : members) {
        if (r.collection)
            continue;
        const QString name = ResourceName(r.href);
        if (IsNatportResourceName(name))
            ours.insert(name, &r);
        else
            ++plan.others;
    }
    QSet<QString> wanted;
    for (qsizetype i = 0; i < local.size(); ++i) {
        const LocalItem& item = local[i];
        wanted.insert(item.name);
        const DavResource* there = ours.value(item.name);
        if (!there) {
            plan.creates.append(i);
            continue;
        }
        const auto last = state.constFind(item.name);
        // An empty ETag proves nothing, so such a resource is uploaded again even if the
        // fingerprint matches.
        if (last != state.constEnd() && !there->etag.isEmpty() && last->etag == there->etag &&
            last->fingerprint == item.fingerprint)
            plan.unchanged.append(i);
        else
            plan.updates.append({i, there->href, there->etag});
    }
    for (auto it = ours.constBegin(); it != ours.constEnd(); ++it) {
        if (!wanted.contains(it.key()))
            plan.deletes.append({it.key(), it.value()->href, it.value()->etag});
    }
    // A QHash has no fixed order; sorting makes the plan the same for the same input.
    std::sort(plan.deletes.begin(), plan.deletes.end(),
              [](const PlannedDelete& a, const PlannedDelete& b) { return a.name < b.name; });
    return plan;
}

QByteArray PublishStateText(const PublishState& state)
{
    QStringList names = state.keys();
    names.sort();
    QByteArray text;
    for (const QString& name : names) {
        const PublishedItem& item = state[name];
        text += StateField(name.toUtf8()) + '\t' + StateField(item.etag) + '\t' +
                StateField(item.fingerprint) + '\n';
    }
    return text;
}

PublishState ReadPublishState(const QByteArray& text)
{
    PublishState state;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        QByteArray name;
        PublishedItem item;
        // The empty piece after the last line break has one field and is skipped here as well. A
        // resource whose line is dropped merely counts as unknown, so PlanSync plans an upload for
        // it.
        if (fields.size() != 3 || !FromStateField(fields[0], name) ||
            !FromStateField(fields[1], item.etag) || !FromStateField(fields[2], item.fingerprint) ||
            name.isEmpty() || item.etag.isEmpty())
            continue;
        state.insert(QString::fromUtf8(name), item);
    }
    return state;
}

} // namespace natport
