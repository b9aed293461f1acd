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

// "https://h/c/ is a calendar; publishing 3 entries as yearly events".
QString PublishingLine(const DavSession& session, bool calendar, qsizetype entries)
{
    return QStringLiteral("%1 is %2; publishing %3 %4")
        .arg(session.target.shown(),
             calendar ? QStringLiteral("a calendar") : QStringLiteral("an address book"),
             Count(entries),
             QStringLiteral("%1 as %2")
                 .arg(entries == 1 ? QStringLiteral("entry") : QStringLiteral("entries"),
                      calendar ? QStringLiteral("yearly events") : QStringLiteral("cards")));
}

// The requests that carry out the plan, each with what it is for.
void PlanRequests(const SyncPlan& plan, const QList<LocalItem>& items, const DavSession& session,
                  QList<DavRequest>& requests, QList<PlannedRequest>& planned)
{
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
}

// Sends the requests and counts what each did; `state` learns the ETag of
// each resource uploaded, `withoutEtag` names those the server gave none.
Tally SendRequests(DavSession& session, Console& console, const QList<LocalItem>& items,
                   const QList<DavRequest>& requests, const QList<PlannedRequest>& planned,
                   PublishState& state, QStringList& withoutEtag)
{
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
    return tally;
}

// A server that gives no ETag on upload is asked once more for all of them;
// without one, the next publish would upload the entry again. What still
// has none is not kept.
void CompleteEtags(DavSession& session, Console& console, const QStringList& withoutEtag,
                   PublishState& state)
{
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
}

// The last line: what publish did.
QString SummaryLine(const DavSession& session, const SyncPlan& plan, const Tally& tally)
{
    QString others;
    if (plan.others > 0)
        others = QStringLiteral("; %1 resource%2 made by other programs not touched")
                     .arg(Count(plan.others), plan.others == 1 ? QString() : QStringLiteral("s"));
    return QStringLiteral("%1: %2 created, %3 updated, %4 deleted, %5 left alone, %6 "
                          "failed; %7 unchanged%8")
        .arg(session.target.shown(), Count(tally.created), Count(tally.updated),
             Count(tally.deleted), Count(tally.leftAlone), Count(tally.failed),
             Count(plan.unchanged.size()), others);
}

int RunPublish(const Invocation& invocation, Console& console)
{
    DataFileContent content;
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;
    DavSession session;
    CollectionKind kind = CollectionKind::Calendar;
    if (const int status = session.openCollection(invocation.url, invocation.user, console, kind))
        return status;
    QStringList notes;
    const QList<LocalItem> items = LocalItems(content.records, kind, console.clock().now(), notes);
    Tell(console, notes);
    console.message(PublishingLine(session, kind == CollectionKind::Calendar, items.size()));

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
    PlanRequests(plan, items, session, requests, planned);

    PublishState state;
    for (const qsizetype i : plan.unchanged)
        state.insert(items[i].name, lastState.value(items[i].name));
    QStringList withoutEtag;
    const Tally tally =
        SendRequests(session, console, items, requests, planned, state, withoutEtag);
    CompleteEtags(session, console, withoutEtag, state);
    QString error;
    if (state != lastState && !SavePublishState(statePath, state, error))
        console.message(QStringLiteral("cannot keep what was published in %1 (%2); the next "
                                       "publish uploads every entry again")
                            .arg(statePath, error));
    console.message(SummaryLine(session, plan, tally));
    return tally.failed > 0 || tally.leftAlone > 0 ? ServerFailure : Success;
}

bool CheckPublish(const GivenOptions& given, QStringList& words, Invocation& inv, QString& error)
{
    inv.user = given.value(QStringLiteral("--user"));
    if (!NotEmpty(given, QStringLiteral("--user"), QStringLiteral("a user name"), error))
        return false;
    if (!words.isEmpty())
        inv.url = words.takeFirst();
    if (inv.url.trimmed().isEmpty()) {
        error = QStringLiteral("publish needs the URL of a calendar or address book");
        return false;
    }
    return NoWordsLeft(words, error);
}

} // namespace

const CommandSpec& PublishCommand(); // named in the registry
const CommandSpec& PublishCommand()
{
    static const CommandSpec command{
        QStringLiteral("publish"),
        QStringLiteral("mirror the entries to a CalDAV calendar or CardDAV address book"),
        QStringLiteral("Usage: natport publish URL [--user NAME] [--file PATH]\n"),
        QString::fromUtf16(
            uR"(Makes the calendar (CalDAV) or address book (CardDAV) at URL mirror the data
file, and says which of the two it found there. In a calendar each entry is
one yearly all-day event, in an address book one vCard with its birthday,
as "natport export" writes them.

Each entry is one resource named from its UID (korvane-....ics or .vcf). New
entries are created, changed ones replaced, entries gone from the data file
deleted; a second publish with nothing changed sends no change at all.
natport only ever changes or deletes the resources it made: everything else
in the collection is left as it is. A resource changed on the server since
natport looked (by someone else at the same moment) is named and left as the
server has it; the rest goes on. The data file is only read.
)"),
        {{QStringLiteral("--user"),
          {},
          true,
          QStringLiteral("  --user NAME   the user name on the server\n")}},
        QString::fromUtf16(
            uR"(The password comes from ~/.netrc ("machine HOST login NAME password ..."),
else from the variable NATPORT_PASSWORD, else it is asked on the terminal
without echo; it is never given on the command line. A ~/.netrc that others
may read or write is refused (chmod 600 ~/.netrc). A password is sent only
over https, or to this machine itself (localhost); certificates are checked
against the system's. What was last published to the URL is kept in the
user's cache folder (korvane-birthdays/publish-*.state).

Examples:
  natport publish https://cloud.example.org/remote.php/dav/calendars/ann/birthdays/ --user ann
  natport publish https://dav.example.org/ann/contacts/ --user ann
)"),
        CheckPublish,
        RunPublish,
    };
    return command;
}

} // namespace natport
