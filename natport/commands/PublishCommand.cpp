#include "commands/Commands.h"

#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "dav/DavSession.h"
#include "dav/PublishStateFile.h"

#include <QLocale>

namespace natport {
namespace {

// Failures beyond this many are counted, not each told.
constexpr int kFailuresTold = 20;

QString Count(qsizetype n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qint64(n));
}

enum class Change { Create, Update, Delete };

struct PlannedRequest
{
    Change change;
    QString name;
    qsizetype local = -1; // for creates and updates
};

struct Tally
{
    qsizetype created = 0;
    qsizetype updated = 0;
    qsizetype deleted = 0;
    qsizetype leftAlone = 0;
    qsizetype failed = 0;
};

} // namespace

int RunPublish(const Invocation& invocation, Console& console)
{
    DataFileContent content;
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;
    DavSession session;
    CollectionKind kind = CollectionKind::Calendar;
    if (const int status = session.openCollection(invocation.url, invocation.user, console, kind))
        return status;
    const bool calendar = kind == CollectionKind::Calendar;
    QStringList notes;
    const QList<LocalItem> items = LocalItems(content.records, kind, console.clock().now(), notes);
    Tell(console, notes);
    console.message(
        QStringLiteral("%1 is %2; publishing %3 %4")
            .arg(session.target.shown(),
                 calendar ? QStringLiteral("a calendar") : QStringLiteral("an address book"),
                 Count(items.size()),
                 QStringLiteral("%1 as %2")
                     .arg(items.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"),
                          calendar ? QStringLiteral("yearly events") : QStringLiteral("cards"))));

    QList<DavResource> members;
    if (const int status = session.listMembers(console, members))
        return status;
    if (DavSessionSeams().afterListing)
        DavSessionSeams().afterListing();

    const QString statePath =
        PublishStatePath(session.target.url.toString(), session.credentials.user);
    const PublishState lastState = LoadPublishState(statePath);
    const SyncPlan plan = PlanSync(items, members, lastState);

    QList<DavRequest> requests;
    QList<PlannedRequest> planned;
    auto urlOf = [&](const QString& name) {
        return session.target.url.resolved(
            QUrl(QString::fromLatin1(QUrl::toPercentEncoding(name))));
    };
    for (const qsizetype i : plan.creates) {
        requests.append({"PUT",
                         urlOf(items[i].name),
                         items[i].body,
                         items[i].contentType,
                         {{"If-None-Match", "*"}}});
        planned.append({Change::Create, items[i].name, i});
    }
    for (const PlannedUpdate& u : plan.updates) {
        const LocalItem& item = items[u.local];
        requests.append({"PUT",
                         urlOf(item.name),
                         item.body,
                         item.contentType,
                         {{"If-Match", u.etag.isEmpty() ? QByteArray("*") : u.etag}}});
        planned.append({Change::Update, item.name, u.local});
    }
    for (const PlannedDelete& d : plan.deletes) {
        requests.append({"DELETE",
                         urlOf(d.name),
                         {},
                         {},
                         {{"If-Match", d.etag.isEmpty() ? QByteArray("*") : d.etag}}});
        planned.append({Change::Delete, d.name, -1});
    }

    PublishState state;
    for (const qsizetype i : plan.unchanged)
        state.insert(items[i].name, lastState.value(items[i].name));
    QStringList withoutEtag;
    Tally tally;
    qsizetype ended = 0;
    int failuresTold = 0;
    const QString total = Count(requests.size());
    session.client->run(requests, [&](qsizetype index, const DavReply& reply) {
        const PlannedRequest& p = planned[index];
        const QString label =
            p.local >= 0 ? QStringLiteral("%1 (%2)").arg(p.name, items[p.local].label) : p.name;
        const bool ok = reply.status == 200 || reply.status == 201 || reply.status == 204 ||
                        (p.change == Change::Delete && reply.status == 404);
        if (ok) {
            if (p.change == Change::Delete) {
                ++tally.deleted;
            } else {
                ++(p.change == Change::Create ? tally.created : tally.updated);
                state.insert(p.name, {reply.etag, items[p.local].fingerprint});
                if (reply.etag.isEmpty())
                    withoutEtag.append(p.name);
            }
        } else if (reply.status == 412) {
            ++tally.leftAlone;
            console.message(
                QStringLiteral("%1 was changed on the server since the listing; it is left as the "
                               "server has it")
                    .arg(label));
        } else {
            ++tally.failed;
            if (failuresTold++ < kFailuresTold)
                console.message(QStringLiteral("%1: %2").arg(
                    label, session.problem(reply, requests[index].url)));
        }
        console.progress(QStringLiteral("%1 of %2").arg(Count(++ended), total));
    });
    if (failuresTold > kFailuresTold)
        console.message(QStringLiteral("%1 more failed").arg(Count(failuresTold - kFailuresTold)));

    // A server that gives no ETag on upload is asked once more for all of
    // them; without one, the next publish would upload the entry again.
    if (!withoutEtag.isEmpty()) {
        QList<DavResource> after;
        if (session.listMembers(console, after) == Success) {
            for (const DavResource& r : after) {
                const QString name = ResourceName(r.href);
                if (state.contains(name) && state[name].etag.isEmpty())
                    state[name].etag = r.etag;
            }
        }
    }
    for (auto it = state.begin(); it != state.end();) {
        if (it->etag.isEmpty())
            it = state.erase(it);
        else
            ++it;
    }
    QString error;
    if (state != lastState && !SavePublishState(statePath, state, error))
        console.message(QStringLiteral("cannot keep what was published in %1 (%2); the next "
                                       "publish uploads every entry again")
                            .arg(statePath, error));

    QString others;
    if (plan.others > 0)
        others = QStringLiteral("; %1 resource%2 made by other programs not touched")
                     .arg(Count(plan.others), plan.others == 1 ? QString() : QStringLiteral("s"));
    console.message(QStringLiteral("%1: %2 created, %3 updated, %4 deleted, %5 left alone, %6 "
                                   "failed; %7 unchanged%8")
                        .arg(session.target.shown(), Count(tally.created), Count(tally.updated),
                             Count(tally.deleted), Count(tally.leftAlone), Count(tally.failed),
                             Count(plan.unchanged.size()), others));
    return tally.failed > 0 || tally.leftAlone > 0 ? ServerFailure : Success;
}

} // namespace natport
