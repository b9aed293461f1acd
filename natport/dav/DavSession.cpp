/*
 * Does the work on one calendar or address book collection: opening it, learning its kind, listing
 * members, asking for changes and fetching bodies. open() has to succeed first, as it fills the
 * target, the tuning, the credentials and the client the requests use. Multistatus answers stream
 * through a MultistatusReader, whose callback keeps or drops each resource and counts its size
 * against a limit. Bodies are sought by one query of the collection, by multiget or by single
 * GETs, depending on their number and what the server takes. Methods returning a status print
 * their own message, save for a refusal handed back.
 */
#include "dav/DavSession.h"

#include "console/ExitStatus.h"
#include "dav/DataSize.h"
#include "dav/DavRefusal.h"
#include "dav/TrustedCertificates.h"
#include "keyring/PasswordStore.h"
#include "text/InputText.h"
#include "text/MessageText.h"

#include <QSet>

#include <algorithm>

namespace natport {
namespace {

// A request's answer read into `reader` piece by piece as it arrives;
// `failed` tells that the reader stopped it.
auto ReadingInto(MultistatusReader& reader, bool& failed)
{
    // Reader and flag are captured by reference, so both must live until the request is over; the
    // callers keep them as locals around runOne().
    return [&reader, &failed](QByteArrayView piece, QString& error) {
        if (reader.take(piece))
            return true;
        failed = true;
        error = reader.error();
        return false;
    };
}

const QByteArray kKindQuery = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><resourcetype/></prop></propfind>
)";

const QByteArray kKindAndTokenQuery = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><resourcetype/><sync-token/></prop></propfind>
)";

const QByteArray kListingQuery = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><resourcetype/><getetag/></prop></propfind>
)";

// What a member read takes in memory, counted high.
qint64 KeptBytes(const DavResource& r)
{
    // href and data are QStrings with two bytes a character, and 256 stands for the rest. An href
    // of 40 characters with 1,000 characters of data and an etag of 20 counts as 256 + 2 * 1040 +
    // 20 = 2356.
    return 256 + 2 * (r.href.size() + r.data.size()) + r.etag.size();
}

// The closing slash makes the path fit for a prefix test: with /cal a resource /cal2/a.ics would
// pass as inside, with /cal/ it does not.
QString FolderPath(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

const DavSeams& DavSeamsOf(const Console& console)
{
    static const DavSeams program;
    return console.davSeams() ? *console.davSeams() : program;
}

// savingPassword and caFile are read here, so they must be set before the call. What the user can
// mend in the command or in .netrc ends as UsageError, a login without a password as
// ServerFailure.
int DavSession::open(const QString& url, const QString& user, Console& console)
{
    QString error;
    if (!ParseDavTarget(url, target, error)) {
        console.message(error);
        return UsageError;
    }
    seams = DavSeamsOf(console);
    CredentialSources sources =
        seams.credentialSources ? seams.credentialSources() : SystemCredentialSources();
    sources.passingKeyring = savingPassword;
    // A password given for plain http to another machine would travel
    // readable by anyone on the way: refused before anything is sent.
    if (!target.mayCarryPassword() && !user.isEmpty()) {
        console.message(QStringLiteral("natport sends a password only over https (or to this "
                                       "machine itself); use an https:// URL for %1")
                            .arg(target.host()));
        return UsageError;
    }
    // For plain http to another machine no credentials are looked up: the run goes on without any,
    // and if the server wants them the user gets the plain-http message from problem().
    if (target.mayCarryPassword() &&
        !ResolveCredentials(user, target.host(), sources, credentials, error)) {
        console.message(error);
        // A refused .netrc is the user's to mend; no password at all, as in a
        // run without a terminal, is a login that could not be made.
        return sources.netrcRefusal.isEmpty() ? ServerFailure : UsageError;
    }
    client = std::make_unique<DavClient>(credentials, target.mayCarryPassword(), seams.tuning,
                                         seams.requestSent);
    if (!caFile.isEmpty()) {
        QList<QSslCertificate> trusted;
        if (!ReadCertificates(console.calls(), caFile, trusted, error)) {
            console.message(error);
            return UsageError;
        }
        client->trustAlso(trusted);
    }
    return Success;
}

// Gives the caller no status: a password that cannot be kept is told to the user, but does not
// turn the run into a failure.
void DavSession::keepPassword(Console& console) const
{
    if (credentials.user.isEmpty() || credentials.password.isEmpty()) {
        console.message(
            QStringLiteral("%1 asked for no password; none is kept").arg(target.host()));
        return;
    }
    QString problem;
    if (!SystemPasswordStore().keep(target.host(), credentials.user, credentials.password,
                                    problem)) {
        console.message(QStringLiteral("the password of %1 on %2 is not kept: %3; runs without a "
                                       "terminal take it from ~/.netrc or NATPORT_PASSWORD")
                            .arg(credentials.user, target.host(), problem));
        return;
    }
    console.message(QStringLiteral("the password of %1 on %2 is kept in the keyring")
                        .arg(credentials.user, target.host()));
}

int DavSession::multistatus(Console& console, DavRequest request, const QString& what,
                            const MultistatusReader::Each& each, DavReply* refused)
{
    return multistatus(console, std::move(request), what, each, refused, seams.tuning.listingBytes);
}

// The path of every multistatus request here but the one in syncCollection(). `what` is a piece of
// a sentence with a %1 for the target: "listing of %1 is" ends up in "the server's listing of X is
// more than natport reads". The request is taken by value because its sink is set here.
int DavSession::multistatus(Console& console, DavRequest request, const QString& what,
                            const MultistatusReader::Each& each, DavReply* refused,
                            qint64 answerBytes)
{
    MultistatusLimits limits;
    limits.itemBytes = seams.tuning.itemBytes;
    limits.keptBytes = answerBytes;
    MultistatusReader reader(limits, each);
    bool readingFailed = false;
    request.sink = ReadingInto(reader, readingFailed);
    const DavReply reply = client->runOne(request);
    auto badAnswer = [&]() {
        if (reader.beyondBounds())
            console.message(QStringLiteral("the server's %1 more than natport reads: %2")
                                .arg(what.arg(target.shown()), reader.error()));
        else
            console.message(QStringLiteral("the server's %1 not valid WebDAV XML (%2)")
                                .arg(what.arg(target.shown()), ServerText(reader.error())));
        return int(ServerFailure);
    };
    // Comes before the status test: the reader itself cut the request short, so its error is the
    // cause and not what the reply says.
    if (readingFailed)
        return badAnswer();
    if (reply.status != 207) {
        // A refusal goes back without a message when the caller has another way to ask. No answer
        // at all, a redirect or a 401 is printed even then, since another form of request would
        // meet the same; `refused` is left as it was, which callers see by its status of 0.
        if (refused && reply.status >= 400 && reply.status < 600 && reply.status != 401) {
            *refused = reply;
            return ServerFailure;
        }
        console.message(problem(reply, request.url));
        return ServerFailure;
    }
    if (!reader.finish())
        return badAnswer();
    return Success;
}

int DavSession::propfind(Console& console, const QByteArray& query, const char* depth,
                         const QString& what, QList<DavResource>& found)
{
    // What the members take in memory, counted high: half what the answer
    // itself may hold.
    const qint64 keptLimit = seams.tuning.listingBytes / 2;
    qint64 kept = 0;
    // Filled as the answer arrives, so after a failure it may hold some of the members; callers
    // read it on Success only.
    found.clear();
    return multistatus(
        console,
        {"PROPFIND", target.url, query, "application/xml; charset=utf-8", {{"Depth", depth}}}, what,
        [&](DavResource& r) {
            // Counted before it is kept. A text returned here ends the reading with that text as
            // the reason, an empty string lets it go on.
            kept += KeptBytes(r);
            if (kept > keptLimit)
                return QStringLiteral("more than %1 of members").arg(DataSizeText(keptLimit));
            found.append(std::move(r));
            return QString();
        });
}

int DavSession::openCollection(const QString& url, const QString& user, Console& console,
                               CollectionKind& kind, bool askToken)
{
    if (const int status = open(url, user, console))
        return status;
    return learnKind(console, kind, askToken);
}

int DavSession::learnKind(Console& console, CollectionKind& kind, bool askToken)
{
    QList<DavResource> found;
    // Emptied first, so that a token from an earlier call does not outlive a failure or a call
    // that asks for none.
    collectionToken.clear();
    if (const int status = propfind(console, askToken ? kKindAndTokenQuery : kKindQuery, "0",
                                    QStringLiteral("answer about %1 is"), found))
        return status;
    for (const DavResource& r : found) {
        // The first resource with either type decides, and one with both counts as a calendar. A
        // refused one still tells the kind but gives no token.
        if (r.calendar || r.addressBook) {
            kind = r.calendar ? CollectionKind::Calendar : CollectionKind::AddressBook;
            if (r.refused.isEmpty())
                collectionToken = r.syncToken;
            return Success;
        }
    }
    // Some servers answer a missing collection with a multistatus whose only
    // response says 404.
    if (!found.isEmpty() && std::all_of(found.cbegin(), found.cend(),
                                        [](const DavResource& r) { return r.status == 404; })) {
        // The list is tested for being empty because all_of is true for no elements; an answer
        // without responses gets the message below instead.
        console.message(
            QStringLiteral("there is no collection at %1 (404 Not Found)").arg(target.shown()));
        return ServerFailure;
    }
    console.message(
        QStringLiteral("%1 is neither a calendar nor an address book").arg(target.shown()));
    return ServerFailure;
}

// Compares decoded paths, so that a server may write %40 where the target has @. For a target
// /cal/ the folder has 5 characters: /cal/a.ics is longer and has no slash from place 5 on, so it
// is a member. /cal/sub/ loses its last slash and is one too, while /cal/sub/b.ics has a slash at
// place 8 and is not. The collection itself is cut to /cal, which no longer begins with the
// folder.
bool DavSession::isMember(const QString& href) const
{
    const QString folder = FolderPath(target.url);
    const QUrl url = target.url.resolved(QUrl(href));
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    return url.scheme() == target.url.scheme() && url.host() == target.url.host() &&
           url.port() == target.url.port() && path.startsWith(folder) &&
           path.size() > folder.size() && path.indexOf(u'/', folder.size()) < 0;
}

int DavSession::listMembers(Console& console, QList<DavResource>& members)
{
    QList<DavResource> found;
    if (const int status =
            propfind(console, kListingQuery, "1", QStringLiteral("listing of %1 is"), found))
        return status;
    // Only what lies right inside the collection; the collection itself is
    // none, and what a server names elsewhere is never touched.
    const QString folder = FolderPath(target.url);
    members.clear();
    QStringList outside;
    for (const DavResource& r : found) {
        // Passed over without a word, and before the check for a refusal: the collection's own
        // entry, which a Depth 1 answer brings along, and what has another status than 200.
        if (r.status != 200 || target.url.resolved(QUrl(r.href)).path(QUrl::FullyDecoded) == folder)
            continue;
        if (!r.refused.isEmpty()) {
            console.message(QStringLiteral("%1 in %2 is left alone: %3")
                                .arg(ServerText(r.href), target.shown(), r.refused));
            continue;
        }
        if (!isMember(r.href)) {
            outside.append(r.href);
            continue;
        }
        members.append(r);
    }
    if (!outside.isEmpty()) {
        // With 7 such resources, five are named and "and 2 more" follows.
        constexpr qsizetype kNamed = 5;
        QStringList named;
        for (const QString& href : outside.mid(0, kNamed))
            named.append(ServerText(href));
        console.message(
            QStringLiteral("the server's listing of %1 names %2 outside the collection; left "
                           "alone: %3%4")
                .arg(target.shown(),
                     outside.size() == 1 ? QStringLiteral("1 resource")
                                         : QStringLiteral("%1 resources").arg(outside.size()),
                     named.join(QStringLiteral(", ")),
                     outside.size() > kNamed
                         ? QStringLiteral(" and %1 more").arg(outside.size() - kNamed)
                         : QString()));
    }
    return Success;
}

// The tests run from the special to the general, and the first that fits gives the text, so their
// order matters.
QString DavSession::problem(const DavReply& reply, const QUrl& url) const
{
    const QString shown = ServerText(url.toString(QUrl::RemoveUserInfo));
    const QString status = QStringLiteral("%1 %2")
                               .arg(reply.status)
                               .arg(ServerText(QString::fromUtf8(reply.reason).trimmed()));
    if (reply.status == 0)
        return reply.failure;
    if (reply.status == 401) {
        // Asked before the user name: advice to give --user would lead nowhere here, as open()
        // turns down a user name over plain http.
        if (client && client->refusedOverPlainHttp())
            return QStringLiteral("the server at %1 asks for a password over plain http; natport "
                                  "sends passwords only over https (or to this machine itself)")
                .arg(target.host());
        if (credentials.user.isEmpty())
            return QStringLiteral("the server at %1 asks for a user name and password: give "
                                  "--user NAME (%2)")
                .arg(target.host(), status);
        if (credentials.fromKeyring)
            return QStringLiteral("the server at %1 does not accept the user name %2 with the "
                                  "password kept in the keyring (%3); give the new one with "
                                  "--save-password on a terminal, or in NATPORT_PASSWORD")
                .arg(target.host(), credentials.user, status);
        return QStringLiteral("the server at %1 does not accept the user name %2 with that "
                              "password (%3)")
            .arg(target.host(), credentials.user, status);
    }
    // The precondition a refusal names says more than its status.
    if (reply.status == 403 || reply.status == 409 || reply.status == 507) {
        // An empty text, for a body that names nothing known, falls through to the words for the
        // bare status.
        if (const QString words = RefusalText(reply.body); !words.isEmpty())
            return QStringLiteral("the server refuses %1: %2 (%3)").arg(shown, words, status);
    }
    if (reply.status == 403)
        return QStringLiteral("the server refuses access to %1 (%2)").arg(shown, status);
    if (reply.status == 404)
        return QStringLiteral("there is no collection at %1 (%2)").arg(shown, status);
    // Has to stand before the test for 500 and above, or a 501 would be told as a failure of the
    // server.
    if (reply.status == 405 || reply.status == 415 || reply.status == 501)
        return QStringLiteral("%1 is not a calendar or address book (%2)").arg(shown, status);
    if (reply.status >= 300 && reply.status < 400)
        return QStringLiteral("the server sends %1 on to %2 (%3); give that URL instead")
            .arg(shown,
                 reply.location.isEmpty() ? QStringLiteral("another address")
                                          : ServerText(reply.location),
                 status);
    if (reply.status >= 500)
        return QStringLiteral("the server at %1 failed on %2 (%3)")
            .arg(target.host(), shown, status);
    return QStringLiteral("the server answered %1 for %2").arg(status, shown);
}

// Encoding the name keeps its special characters in the path: "a?b.ics" becomes "a%3Fb.ics"
// instead of starting a query. resolved() replaces what follows the last slash, so target.url has
// to end in one.
QUrl DavSession::memberUrl(const QString& name) const
{
    return target.url.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(name))));
}

// Tries a sync-collection REPORT, all or nothing. Any failure just leaves `supported` false and
// the outputs empty, with no message, so the caller can look for changes another way.
void DavSession::syncCollection(const QByteArray& token, bool& supported,
                                QList<DavResource>& changed, QStringList& removed,
                                QByteArray& newToken)
{
    QByteArray query = R"(<?xml version="1.0" encoding="utf-8"?>
<sync-collection xmlns="DAV:"><sync-token>)";
    // The token is the server's own text and may hold & or <, which would break the query if not
    // escaped.
    query += QString::fromUtf8(token).toHtmlEscaped().toUtf8() +
             R"(</sync-token><sync-level>1</sync-level>
<prop><getetag/></prop></sync-collection>
)";
    supported = false;
    changed.clear();
    removed.clear();
    newToken.clear();
    MultistatusLimits limits;
    limits.itemBytes = seams.tuning.itemBytes;
    QList<DavResource> found;
    const qint64 keptLimit = seams.tuning.listingBytes / 2;
    qint64 kept = 0;
    MultistatusReader reader(limits, [&](DavResource& r) {
        kept += KeptBytes(r);
        if (kept > keptLimit)
            return QStringLiteral("more than %1 of members").arg(DataSizeText(keptLimit));
        found.append(std::move(r));
        return QString();
    });
    bool readingFailed = false;
    DavRequest request{"REPORT", target.url, query, "application/xml; charset=utf-8", {}};
    request.sink = ReadingInto(reader, readingFailed);
    const DavReply reply = client->runOne(request);
    // Nothing is taken over without a new token: there would be no point to start the next report
    // from. finish() is reached only for a 207 whose reading was not stopped.
    if (readingFailed || reply.status != 207 || !reader.finish() || reader.syncToken().isEmpty())
        return;
    // A server that cuts its report short says so with a 507: what it gave
    // is not all, and a member missing from it is not gone.
    if (std::any_of(found.cbegin(), found.cend(),
                    [](const DavResource& r) { return r.status == 507; }))
        return;
    supported = true;
    newToken = reader.syncToken();
    for (const DavResource& r : found) {
        if (!r.refused.isEmpty() || r.collection || !isMember(r.href))
            continue;
        // A 404 is how the report names a member that is gone; statuses other than 200 and 404
        // change neither list.
        if (r.status == 404)
            removed.append(ResourceName(r.href));
        else if (r.status == 200)
            changed.append(r);
    }
}

// Has two results. False means the server refuses such a query: status is Success again,
// `answered` is empty and `bodies` untouched, so all names can be asked for by name. With true,
// status tells whether the reading worked.
bool DavSession::fetchAllBodies(Console& console, CollectionKind kind, const QStringList& names,
                                QHash<QString, DavResource>& bodies, QSet<QString>& answered,
                                int& status)
{
    const bool calendar = kind == CollectionKind::Calendar;
    const QByteArray query = calendar ? R"(<?xml version="1.0" encoding="utf-8"?>
<C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
<D:prop><D:getetag/><C:calendar-data/></D:prop>
<C:filter><C:comp-filter name="VCALENDAR"/></C:filter>
</C:calendar-query>
)"
                                      : R"(<?xml version="1.0" encoding="utf-8"?>
<C:addressbook-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<D:prop><D:getetag/><C:address-data/></D:prop>
</C:addressbook-query>
)";
    const QSet<QString> wanted(names.cbegin(), names.cend());
    const qint64 keptLimit = seams.tuning.listingBytes;
    qint64 kept = 0;
    QHash<QString, DavResource> found;
    DavReply refused;
    // The other members' bodies are read and dropped: what is kept stays
    // bounded, and so does the reading (16 listings, and the deadline).
    status = multistatus(
        console, {"REPORT", target.url, query, "application/xml; charset=utf-8", {{"Depth", "1"}}},
        QStringLiteral("copies of the members of %1 are"),
        [&](DavResource& r) {
            if (!isMember(r.href) || !wanted.contains(ResourceName(r.href)))
                return QString();
            kept += KeptBytes(r);
            if (kept > keptLimit)
                return QStringLiteral("more than %1 of members").arg(DataSizeText(keptLimit));
            // Answered: its body, its refusal or its absence; anything else
            // is asked for again by name.
            const QString name = ResourceName(r.href);
            if (r.refused.isEmpty() && r.status == 200 && !r.data.isEmpty()) {
                found.insert(name, r);
                answered.insert(name);
            } else if (!r.refused.isEmpty()) {
                console.message(QStringLiteral("%1 in %2 is left alone: %3")
                                    .arg(ServerText(r.href), target.shown(), r.refused));
                answered.insert(name);
            } else if (r.status == 404) {
                answered.insert(name);
            }
            return QString();
        },
        &refused, 16 * keptLimit);
    // `refused` has a status only when multistatus() printed nothing. Any other failure was told
    // to the user already and goes out as true with its status.
    if (status != Success && refused.status != 0) {
        status = Success;
        answered.clear();
        return false;
    }
    bodies.insert(found);
    return true;
}

int DavSession::fetchBodies(Console& console, CollectionKind kind, const QStringList& names,
                            QHash<QString, DavResource>& bodies)
{
    if (names.isEmpty())
        return Success;
    if (names.size() > seams.tuning.namesAtOnce)
        return fetchInBatches(console, kind, names, bodies);
    return fetchNamed(console, kind, names, bodies);
}

int DavSession::fetchInBatches(Console& console, CollectionKind kind, const QStringList& names,
                               QHash<QString, DavResource>& bodies)
{
    // Some servers spend long on one large multiget before its first byte:
    // in batches, each answer comes well within the stall limit. What is
    // kept of them all stays within the listing bound.
    const qsizetype kBatch = seams.tuning.namesAtOnce;
    // What one query of the whole collection did not bring (a server may
    // cut its answer short) is asked for by name.
    QStringList rest = names;
    QSet<QString> answered;
    int whole = Success;
    if (fetchAllBodies(console, kind, names, bodies, answered, whole)) {
        if (whole != Success)
            return whole;
        // Skipped if the query was refused: `rest` then still holds all the names.
        rest.removeIf([&](const QString& name) { return answered.contains(name); });
    }
    // Starts from what the whole query brought, so that the limit covers it and the batches
    // together.
    qint64 kept = 0;
    for (const DavResource& r : std::as_const(bodies))
        kept += KeptBytes(r);
    // With 25 names and a batch of 10, say, the rounds start at 0, 10 and 20, and mid() gives the
    // last one 5. namesAtOnce must be above 0, or `at` would stand still.
    for (qsizetype at = 0; at < rest.size(); at += kBatch) {
        QHash<QString, DavResource> batch;
        if (const int status = fetchNamed(console, kind, rest.mid(at, kBatch), batch))
            return status;
        for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
            kept += KeptBytes(*it);
            bodies.insert(it.key(), *it);
        }
        // Needed beside the limit inside multiget(), which starts at zero for each batch.
        if (kept > seams.tuning.listingBytes) {
            console.message(QStringLiteral("the server's copies of the members of %1 are more "
                                           "than natport reads: more than %2")
                                .arg(target.shown(), DataSizeText(seams.tuning.listingBytes)));
            return ServerFailure;
        }
    }
    return Success;
}

int DavSession::fetchNamed(Console& console, CollectionKind kind, const QStringList& names,
                           QHash<QString, DavResource>& bodies)
{
    DavReply refused;
    const int status = multiget(console, kind, names, bodies, refused);
    // A status in `refused` means that the server turned multiget down and nobody was told; any
    // other failure has its message already.
    if (status == Success || refused.status == 0)
        return status;
    // No multiget here: one GET each.
    return fetchEach(console, names, bodies);
}

int DavSession::multiget(Console& console, CollectionKind kind, const QStringList& names,
                         QHash<QString, DavResource>& bodies, DavReply& refused)
{
    const bool calendar = kind == CollectionKind::Calendar;
    QByteArray query = calendar ? R"(<?xml version="1.0" encoding="utf-8"?>
<C:calendar-multiget xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
<D:prop><D:getetag/><C:calendar-data/></D:prop>
)"
                                : R"(<?xml version="1.0" encoding="utf-8"?>
<C:addressbook-multiget xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<D:prop><D:getetag/><C:address-data/></D:prop>
)";
    // The path is percent-encoded and then escaped for XML, since a & may stay as it is in a URL
    // path.
    for (const QString& name : names)
        query += "<D:href>" + memberUrl(name).path(QUrl::FullyEncoded).toHtmlEscaped().toUtf8() +
                 "</D:href>\n";
    query += calendar ? "</C:calendar-multiget>\n" : "</C:addressbook-multiget>\n";
    const qint64 keptLimit = seams.tuning.listingBytes;
    qint64 kept = 0;
    return multistatus(
        console, {"REPORT", target.url, query, "application/xml; charset=utf-8", {{"Depth", "1"}}},
        QStringLiteral("copies of the members of %1 are"),
        [&](DavResource& r) {
            kept += KeptBytes(r);
            if (kept > keptLimit)
                return QStringLiteral("more than %1 of members").arg(DataSizeText(keptLimit));
            // A name answered with 404 or with no data is just absent from `bodies`, which is how
            // callers learn of it.
            if (r.refused.isEmpty() && r.status == 200 && !r.data.isEmpty() && isMember(r.href))
                bodies.insert(ResourceName(r.href), r);
            else if (!r.refused.isEmpty())
                console.message(QStringLiteral("%1 in %2 is left alone: %3")
                                    .arg(ServerText(r.href), target.shown(), r.refused));
            return QString();
        },
        &refused);
}

int DavSession::fetchEach(Console& console, const QStringList& names,
                          QHash<QString, DavResource>& bodies)
{
    QList<DavRequest> gets;
    // Built in the order of `names`, so the index given to the callback fits both lists.
    for (const QString& name : names)
        gets.append({"GET", memberUrl(name), {}, {}, {}});
    int result = Success;
    client->run(gets, [&](qsizetype index, const DavReply& answer) {
        if (answer.status == 200) {
            if (HoldsControlCharacters(answer.etag))
                return;
            DavResource r;
            // The path asked for stands in as the href, percent-encoded like those that come in a
            // multistatus.
            r.href = gets[index].url.path(QUrl::FullyEncoded);
            // Its text goes back into what natport sends: never a garbled one.
            if (!IsUtf8(answer.body)) {
                console.message(QStringLiteral("%1 in %2 is left alone: it is not UTF-8 text")
                                    .arg(ServerText(r.href), target.shown()));
                return;
            }
            r.etag = answer.etag;
            r.data = QString::fromUtf8(answer.body);
            bodies.insert(names[index], r);
        } else if (answer.status != 404 && result == Success) {
            // Only the first failure is printed and returned; later answers still fill `bodies`. A
            // 404 is no failure, as the member may have gone since it was listed.
            console.message(problem(answer, gets[index].url));
            result = ServerFailure;
        }
    });
    return result;
}

} // namespace natport
