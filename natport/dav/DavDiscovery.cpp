#include "dav/DavDiscovery.h"

#include "console/ExitStatus.h"
#include "dav/DavListing.h"
#include "text/MessageText.h"

#include <QSet>

namespace natport {
namespace {

constexpr int kRedirects = 5;

const QByteArray kProbeQuery = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav" xmlns:A="urn:ietf:params:xml:ns:carddav">
<prop><resourcetype/><displayname/><sync-token/><current-user-principal/>
<C:calendar-home-set/><A:addressbook-home-set/></prop></propfind>
)";

const QByteArray kHomeQuery = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
<prop><resourcetype/><displayname/><C:supported-calendar-component-set/></prop></propfind>
)";

QString FolderPath(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QUrl AsFolder(QUrl url)
{
    url.setUserInfo({});
    url.setQuery(QString());
    url.setFragment(QString());
    if (!url.path().endsWith(u'/'))
        url.setPath(url.path() + u'/');
    return url;
}

QString Shown(const QUrl& url)
{
    return ServerText(url.toString(QUrl::RemoveUserInfo));
}

// `href` as a URL on the host of `base`; an empty one where it names another
// host or another scheme than http(s).
QUrl OnSameHost(const QUrl& base, const QString& href)
{
    QUrl url = base.resolved(QUrl(href));
    if (!url.isValid() || url.host().compare(base.host(), Qt::CaseInsensitive) != 0 ||
        (url.scheme() != u"http" && url.scheme() != u"https") ||
        (base.scheme() == u"https" && url.scheme() != u"https"))
        return {};
    return AsFolder(url);
}

// Sends `request`, following its redirects; `request.url` is then where they
// led. A redirect natport does not follow, or no answer, is told.
int Send(DavSession& session, Console& console, DavRequest& request, DavReply& reply)
{
    for (int hops = 0;; ++hops) {
        reply = session.client->runOne(request);
        if (reply.status == 0) {
            console.message(reply.failure);
            return ServerFailure;
        }
        if (reply.status < 300 || reply.status >= 400 || reply.status == 304)
            return Success;
        const QUrl next = request.url.resolved(QUrl(reply.location));
        const QString why = reply.location.isEmpty() || HoldsControlCharacters(reply.location)
                                ? QStringLiteral("to no address natport can use")
                                : RedirectRefusal(request.url, next, hops + 1);
        if (why.isEmpty()) {
            QUrl cleaned = next;
            cleaned.setUserInfo({});
            cleaned.setFragment(QString());
            request.url = cleaned;
            continue;
        }
        if (why == u"to another host") {
            // Where the user may choose to go: the address to give instead.
            console.message(session.problem(reply, request.url));
            return ServerFailure;
        }
        console.message(QStringLiteral("the server sends %1 on %2 (%3 %4); natport follows "
                                       "redirects only on the same host, never from https "
                                       "to http, at most %5 times")
                            .arg(Shown(request.url), why)
                            .arg(reply.status)
                            .arg(ServerText(QString::fromUtf8(reply.reason).trimmed()))
                            .arg(kRedirects));
        return ServerFailure;
    }
}

// A PROPFIND of `url` with `depth`, redirects followed; its responses go to
// `found` and the URL they led to to `url`. `missing` gets an answer that
// says there is nothing there (any 4xx but 401), untold; anything else that
// is no multistatus is told.
int Propfind(DavSession& session, Console& console, QUrl& url, const QByteArray& query,
             const char* depth, QList<DavFound>& found, DavReply* missing = nullptr)
{
    DavRequest request{
        "PROPFIND", url, query, "application/xml; charset=utf-8", {{"Depth", depth}}};
    DavReply reply;
    if (const int status = Send(session, console, request, reply))
        return status;
    url = request.url;
    if (reply.status != 207) {
        if (missing && reply.status >= 400 && reply.status < 500 && reply.status != 401) {
            *missing = reply;
            return ServerFailure;
        }
        console.message(session.problem(reply, request.url));
        return ServerFailure;
    }
    QString error;
    if (!ReadDavProperties(reply.body, found, error)) {
        console.message(QStringLiteral("the server's answer about %1 is not valid WebDAV XML (%2)")
                            .arg(Shown(request.url), ServerText(error)));
        return ServerFailure;
    }
    return Success;
}

// The response about `url` itself among `found`; nullptr when none is.
const DavFound* About(const QList<DavFound>& found, const QUrl& url)
{
    const QString folder = FolderPath(url);
    for (const DavFound& f : found) {
        if (FolderPath(url.resolved(QUrl(f.href))) == folder)
            return &f;
    }
    return found.size() == 1 ? &found.first() : nullptr;
}

void TakePointers(const DavFound& f, const QUrl& base, Discovery& d)
{
    if (d.principal.isEmpty() && !f.principal.isEmpty())
        d.principal = OnSameHost(base, f.principal.first());
    for (const QString& href : f.calendarHomes) {
        const QUrl home = OnSameHost(base, href);
        if (home.isValid() && !d.calendarHomes.contains(home))
            d.calendarHomes.append(home);
    }
    for (const QString& href : f.addressBookHomes) {
        const QUrl home = OnSameHost(base, href);
        if (home.isValid() && !d.addressBookHomes.contains(home))
            d.addressBookHomes.append(home);
    }
}

bool HasHomes(const Discovery& d)
{
    return !d.calendarHomes.isEmpty() || !d.addressBookHomes.isEmpty();
}

} // namespace

QString RedirectRefusal(const QUrl& from, const QUrl& to, int hop)
{
    if (!to.isValid())
        return QStringLiteral("to no address natport can use");
    if (to.scheme() != u"https" && to.scheme() != u"http")
        return QStringLiteral("to another scheme");
    if (to.host().compare(from.host(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("to another host");
    if (from.scheme() == u"https" && to.scheme() == u"http")
        return QStringLiteral("from https to plain http");
    if (hop > kRedirects)
        return QStringLiteral("more than %1 times").arg(kRedirects);
    return {};
}

QString FoundCollection::segment() const
{
    return ResourceName(url.toString());
}

QString KindName(CollectionKind kind)
{
    return kind == CollectionKind::Calendar ? QStringLiteral("calendar")
                                            : QStringLiteral("address book");
}

int ProbeTarget(DavSession& session, Console& console, Discovery& found)
{
    QUrl url = session.target.url;
    QList<DavFound> answer;
    DavReply missing;
    const int status = Propfind(session, console, url, kProbeQuery, "0", answer, &missing);
    session.target.url = AsFolder(url);
    found.start = session.target.url;
    if (status != Success) {
        if (missing.status == 0)
            return status;
        // Nothing there: the host's well-known addresses may still lead on.
        found.startRefused = missing;
        return Success;
    }
    const DavFound* self = About(answer, url);
    if (self && self->status == 404) {
        found.startRefused.status = 404;
        found.startRefused.reason = "Not Found";
        return Success;
    }
    if (!self)
        return Success;
    found.startIsCollection = self->calendar || self->addressBook;
    found.startKind = self->calendar ? CollectionKind::Calendar : CollectionKind::AddressBook;
    found.startToken = self->syncToken;
    TakePointers(*self, url, found);
    return Success;
}

int DiscoverCollections(DavSession& session, Console& console, Discovery& found)
{
    if (!HasHomes(found) && found.principal.isEmpty()) {
        for (const QString& known :
             {QStringLiteral("/.well-known/caldav"), QStringLiteral("/.well-known/carddav")}) {
            QUrl url = found.start;
            url.setPath(known);
            QList<DavFound> answer;
            DavReply missing;
            const int status = Propfind(session, console, url, kProbeQuery, "0", answer, &missing);
            if (status != Success && missing.status == 0)
                return status;
            if (const DavFound* self = status == Success ? About(answer, url) : nullptr)
                TakePointers(*self, url, found);
            if (HasHomes(found) || !found.principal.isEmpty())
                break;
        }
    }
    if (!HasHomes(found) && !found.principal.isEmpty()) {
        QUrl url = found.principal;
        QList<DavFound> answer;
        if (const int status = Propfind(session, console, url, kProbeQuery, "0", answer))
            return status;
        if (const DavFound* self = About(answer, url))
            TakePointers(*self, url, found);
    }
    if (!HasHomes(found)) {
        console.message(
            QStringLiteral("%1 leads to no calendars or address books: the server names no "
                           "principal (DAV:current-user-principal) or home set for %2 there")
                .arg(Shown(found.start),
                     session.credentials.user.isEmpty()
                         ? QStringLiteral("a user without a name; give --user NAME")
                         : QStringLiteral("the user %1").arg(session.credentials.user)));
        return ServerFailure;
    }
    QList<QUrl> homes = found.calendarHomes;
    for (const QUrl& home : std::as_const(found.addressBookHomes)) {
        if (!homes.contains(home))
            homes.append(home);
    }
    QSet<QString> seen;
    for (const QUrl& home : std::as_const(homes)) {
        QUrl url = home;
        QList<DavFound> answer;
        if (const int status = Propfind(session, console, url, kHomeQuery, "1", answer))
            return status;
        for (const DavFound& f : std::as_const(answer)) {
            const QUrl at = OnSameHost(url, f.href);
            if (f.status != 200 || !at.isValid() || FolderPath(at) == FolderPath(url) ||
                !(f.calendar || f.addressBook) || seen.contains(at.toString()))
                continue;
            seen.insert(at.toString());
            FoundCollection c;
            c.url = at;
            c.kind = f.calendar ? CollectionKind::Calendar : CollectionKind::AddressBook;
            c.displayName = f.displayName;
            c.takesEvents =
                f.components.isEmpty() || f.components.contains(QStringLiteral("VEVENT"));
            found.collections.append(c);
        }
    }
    return Success;
}

QList<FoundCollection> CollectionsNamed(const QList<FoundCollection>& collections,
                                        CollectionKind kind, const QString& name)
{
    QList<FoundCollection> tiers[4];
    const QString wanted = name.trimmed();
    for (const FoundCollection& c : collections) {
        if (c.kind != kind)
            continue;
        const QString shown = c.displayName.trimmed();
        if (shown == wanted)
            tiers[0].append(c);
        else if (shown.compare(wanted, Qt::CaseInsensitive) == 0)
            tiers[1].append(c);
        else if (c.segment() == wanted)
            tiers[2].append(c);
        else if (c.segment().compare(wanted, Qt::CaseInsensitive) == 0)
            tiers[3].append(c);
    }
    for (const QList<FoundCollection>& tier : tiers) {
        if (!tier.isEmpty())
            return tier;
    }
    return {};
}

QString CollectionSegmentFor(const QString& name)
{
    QString segment;
    for (const QChar c : name.toLower()) {
        if (c.isLetterOrNumber())
            segment += c;
        else if (!segment.isEmpty() && !segment.endsWith(u'-'))
            segment += u'-';
    }
    while (segment.endsWith(u'-'))
        segment.chop(1);
    return segment.left(64).isEmpty() ? QStringLiteral("birthdays") : segment.left(64);
}

int MakeCollection(DavSession& session, Console& console, CollectionKind kind, const QUrl& home,
                   const QString& name, const QList<FoundCollection>& found, QUrl& made)
{
    const QByteArray shown = name.toHtmlEscaped().toUtf8();
    const QByteArray body = kind == CollectionKind::Calendar
                                ? R"(<?xml version="1.0" encoding="utf-8"?>
<C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:set><D:prop>
<D:displayname>)" + shown + R"(</D:displayname>
<C:supported-calendar-component-set><C:comp name="VEVENT"/></C:supported-calendar-component-set>
</D:prop></D:set></C:mkcalendar>
)"
                                : R"(<?xml version="1.0" encoding="utf-8"?>
<D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><D:set><D:prop>
<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>
<D:displayname>)" + shown + R"(</D:displayname>
</D:prop></D:set></D:mkcol>
)";
    QSet<QString> taken;
    for (const FoundCollection& c : found)
        taken.insert(c.segment().toLower());
    const QString base = CollectionSegmentFor(name);
    constexpr int kTries = 9;
    DavReply reply;
    QUrl url;
    for (int n = 1; n <= kTries; ++n) {
        const QString segment = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        if (taken.contains(segment))
            continue;
        url = home.resolved(
            QUrl(QString::fromLatin1(QUrl::toPercentEncoding(segment)) + QStringLiteral("/")));
        reply = session.client->runOne({kind == CollectionKind::Calendar ? "MKCALENDAR" : "MKCOL",
                                        url,
                                        body,
                                        "application/xml; charset=utf-8",
                                        {}});
        if (reply.status == 201) {
            made = url;
            return Success;
        }
        // Something has that name already, which the listing did not show.
        if (reply.status != 405)
            break;
    }
    if (reply.status == 0 && url.isEmpty())
        reply.failure = QStringLiteral("every name natport would give it is taken");
    console.message(QStringLiteral("cannot make the %1 \"%2\" in %3: %4")
                        .arg(KindName(kind), QuotedValue(name), Shown(home),
                             reply.status == 0 ? reply.failure : session.problem(reply, url)));
    return ServerFailure;
}

} // namespace natport
