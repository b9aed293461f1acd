#include "DavSession.h"

#include "ExitStatus.h"

#include <algorithm>

namespace natport {
namespace {

const QByteArray kKindQuery = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><resourcetype/></prop></propfind>
)";

const QByteArray kListingQuery = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><resourcetype/><getetag/></prop></propfind>
)";

QString FolderPath(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

DavSeams& DavSessionSeams()
{
    static DavSeams seams;
    return seams;
}

int DavSession::open(const QString& url, const QString& user, Console& console)
{
    QString error;
    if (!ParseDavTarget(url, target, error)) {
        console.message(error);
        return UsageError;
    }
    const CredentialSources sources = DavSessionSeams().credentialSources
                                          ? DavSessionSeams().credentialSources()
                                          : SystemCredentialSources();
    // A password given for plain http to another machine would travel
    // readable by anyone on the way: refused before anything is sent.
    if (!target.mayCarryPassword() && !user.isEmpty()) {
        console.message(QStringLiteral("natport sends a password only over https (or to this "
                                       "machine itself); use an https:// URL for %1")
                            .arg(target.host()));
        return UsageError;
    }
    if (target.mayCarryPassword() &&
        !ResolveCredentials(user, target.host(), sources, credentials, error)) {
        console.message(error);
        return UsageError;
    }
    client = std::make_unique<DavClient>(credentials, target.mayCarryPassword());
    return Success;
}

int DavSession::propfind(Console& console, const QByteArray& query, const char* depth,
                         const QString& what, QList<DavResource>& found)
{
    const DavReply reply = client->runOne(
        {"PROPFIND", target.url, query, "application/xml; charset=utf-8", {{"Depth", depth}}});
    if (reply.status != 207) {
        console.message(problem(reply, target.url));
        return ServerFailure;
    }
    QString error;
    if (!ParseMultistatus(reply.body, found, error)) {
        console.message(QStringLiteral("the server's %1 %2 is not valid WebDAV XML (%3)")
                            .arg(what, target.shown(), error));
        return ServerFailure;
    }
    return Success;
}

int DavSession::openCollection(const QString& url, const QString& user, Console& console,
                               CollectionKind& kind)
{
    if (const int status = open(url, user, console))
        return status;
    return learnKind(console, kind);
}

int DavSession::learnKind(Console& console, CollectionKind& kind)
{
    QList<DavResource> found;
    if (const int status =
            propfind(console, kKindQuery, "0", QStringLiteral("answer about"), found))
        return status;
    for (const DavResource& r : found) {
        if (r.calendar || r.addressBook) {
            kind = r.calendar ? CollectionKind::Calendar : CollectionKind::AddressBook;
            return Success;
        }
    }
    // Some servers answer a missing collection with a multistatus whose only
    // response says 404.
    if (!found.isEmpty() && std::all_of(found.cbegin(), found.cend(),
                                        [](const DavResource& r) { return r.status == 404; })) {
        console.message(
            QStringLiteral("there is no collection at %1 (404 Not Found)").arg(target.shown()));
        return ServerFailure;
    }
    console.message(
        QStringLiteral("%1 is neither a calendar nor an address book").arg(target.shown()));
    return ServerFailure;
}

int DavSession::listMembers(Console& console, QList<DavResource>& members)
{
    QList<DavResource> found;
    if (const int status =
            propfind(console, kListingQuery, "1", QStringLiteral("listing of"), found))
        return status;
    members.clear();
    for (const DavResource& r : found) {
        if (isMember(r) && r.status == 200)
            members.append(r);
    }
    return Success;
}

// Only what lies right inside the collection; the collection itself, and
// anything a server might name elsewhere, are no members.
bool DavSession::isMember(const DavResource& r) const
{
    const QString folder = FolderPath(target.url);
    const QString path = target.url.resolved(QUrl(r.href)).path(QUrl::FullyDecoded);
    QString trimmed = path;
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return path != folder && trimmed.startsWith(folder) && trimmed.indexOf(u'/', folder.size()) < 0;
}

QUrl DavSession::memberUrl(const QString& name) const
{
    return target.url.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(name))));
}

int DavSession::syncCollection(const QByteArray& token, bool& supported,
                               QList<DavResource>& changed, QStringList& removed,
                               QByteArray& newToken)
{
    QByteArray query = R"(<?xml version="1.0" encoding="utf-8"?>
<sync-collection xmlns="DAV:"><sync-token>)";
    query += QString::fromUtf8(token).toHtmlEscaped().toUtf8() +
             R"(</sync-token><sync-level>1</sync-level>
<prop><getetag/></prop></sync-collection>
)";
    const DavReply reply =
        client->runOne({"REPORT", target.url, query, "application/xml; charset=utf-8", {}});
    supported = false;
    if (reply.status != 207) {
        // No such report here, or a token it no longer takes: the caller
        // lists the members instead. Credentials and connections fail the
        // same way for the listing, which tells them.
        return Success;
    }
    QList<DavResource> found;
    QString error;
    // An answer that cannot be read is taken as no answer: the listing that
    // follows tells what is wrong with the server.
    if (!ParseMultistatus(reply.body, found, error, &newToken)) {
        newToken.clear();
        return Success;
    }
    if (newToken.isEmpty())
        return Success;
    supported = true;
    changed.clear();
    removed.clear();
    for (const DavResource& r : found) {
        if (!isMember(r) || r.collection)
            continue;
        if (r.status == 404)
            removed.append(ResourceName(r.href));
        else if (r.status == 200)
            changed.append(r);
    }
    return Success;
}

int DavSession::fetchBodies(Console& console, CollectionKind kind, const QStringList& names,
                            QHash<QString, DavResource>& bodies)
{
    if (names.isEmpty())
        return Success;
    const bool calendar = kind == CollectionKind::Calendar;
    QByteArray query = calendar ? R"(<?xml version="1.0" encoding="utf-8"?>
<C:calendar-multiget xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
<D:prop><D:getetag/><C:calendar-data/></D:prop>
)"
                                : R"(<?xml version="1.0" encoding="utf-8"?>
<C:addressbook-multiget xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<D:prop><D:getetag/><C:address-data/></D:prop>
)";
    for (const QString& name : names)
        query += "<D:href>" + memberUrl(name).path(QUrl::FullyEncoded).toHtmlEscaped().toUtf8() +
                 "</D:href>\n";
    query += calendar ? "</C:calendar-multiget>\n" : "</C:addressbook-multiget>\n";
    const DavReply reply = client->runOne(
        {"REPORT", target.url, query, "application/xml; charset=utf-8", {{"Depth", "1"}}});
    if (reply.status == 207) {
        QList<DavResource> found;
        QString error;
        if (!ParseMultistatus(reply.body, found, error)) {
            console.message(
                QStringLiteral("the server's copies of %1 are not valid WebDAV XML (%2)")
                    .arg(target.shown(), error));
            return ServerFailure;
        }
        for (const DavResource& r : found) {
            if (isMember(r) && r.status == 200 && !r.data.isEmpty())
                bodies.insert(ResourceName(r.href), r);
        }
        return Success;
    }
    QList<DavRequest> gets;
    for (const QString& name : names)
        gets.append({"GET", memberUrl(name), {}, {}, {}});
    int status = Success;
    client->run(gets, [&](qsizetype index, const DavReply& answer) {
        if (answer.status == 200) {
            DavResource r;
            r.href = memberUrl(names[index]).path(QUrl::FullyEncoded);
            r.etag = answer.etag;
            r.data = QString::fromUtf8(answer.body);
            bodies.insert(names[index], r);
        } else if (answer.status != 404 && status == Success) {
            console.message(problem(answer, gets[index].url));
            status = ServerFailure;
        }
    });
    return status;
}

QString DavSession::problem(const DavReply& reply, const QUrl& url) const
{
    const QString shown = url.toString(QUrl::RemoveUserInfo);
    const QString status =
        QStringLiteral("%1 %2").arg(reply.status).arg(QString::fromUtf8(reply.reason).trimmed());
    if (reply.status == 0)
        return reply.failure;
    if (reply.status == 401) {
        if (client && client->refusedOverPlainHttp())
            return QStringLiteral("the server at %1 asks for a password over plain http; natport "
                                  "sends passwords only over https (or to this machine itself)")
                .arg(target.host());
        if (credentials.user.isEmpty())
            return QStringLiteral("the server at %1 asks for a user name and password: give "
                                  "--user NAME (%2)")
                .arg(target.host(), status);
        return QStringLiteral("the server at %1 does not accept the user name %2 with that "
                              "password (%3)")
            .arg(target.host(), credentials.user, status);
    }
    if (reply.status == 403)
        return QStringLiteral("the server refuses access to %1 (%2)").arg(shown, status);
    if (reply.status == 404)
        return QStringLiteral("there is no collection at %1 (%2)").arg(shown, status);
    if (reply.status == 405 || reply.status == 415 || reply.status == 501)
        return QStringLiteral("%1 is not a calendar or address book (%2)").arg(shown, status);
    if (reply.status >= 300 && reply.status < 400)
        return QStringLiteral("the server sends %1 on to %2 (%3); give that URL instead")
            .arg(shown,
                 reply.location.isEmpty() ? QStringLiteral("another address") : reply.location,
                 status);
    if (reply.status >= 500)
        return QStringLiteral("the server at %1 failed on %2 (%3)")
            .arg(target.host(), shown, status);
    return QStringLiteral("the server answered %1 for %2").arg(status, shown);
}

} // namespace natport
