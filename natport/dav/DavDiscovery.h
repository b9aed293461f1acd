#pragma once

#include "console/Console.h"
#include "dav/DavClient.h"
#include "dav/DavItems.h"
#include "dav/DavProperties.h"
#include "dav/DavSession.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace natport {

// A calendar or address book found in one of the user's home sets.
struct FoundCollection
{
    QUrl url;
    CollectionKind kind = CollectionKind::Calendar;
    QString displayName; // as the server gave it; empty when it gives none
    // Of a calendar: whether it takes events (one that takes only tasks
    // does not).
    bool takesEvents = true;
    // The last segment of its path, percent-decoded: "birthdays" for
    // ".../birthdays/".
    QString segment() const;
};

// What the server tells of the user, from any URL on it.
struct Discovery
{
    // The URL asked first, after the redirects on its way; whether it is a
    // calendar or address book itself, and then its kind and sync-token.
    QUrl start;
    bool startIsCollection = false;
    CollectionKind startKind = CollectionKind::Calendar;
    QByteArray startToken;
    // The start's answer where it says there is nothing there for natport
    // (a 4xx other than 401); status 0 when it said otherwise.
    DavReply startRefused;
    QUrl principal; // empty when the server names none
    QList<QUrl> calendarHomes;
    QList<QUrl> addressBookHomes;
    QList<FoundCollection> collections;
};

// A PROPFIND (Depth 0) of session.target, with its properties: what it is,
// the user's principal and home sets. Redirects are followed, only on the
// same host, never from https to http, at most 5; session.target is then
// where they led. A failure is told and gives its status.
int ProbeTarget(DavSession& session, Console& console, Discovery& found);

// After ProbeTarget(): the user's principal (from the target, else from the
// host's /.well-known/caldav and carddav, RFC 6764), its home sets, and the
// calendars and address books in them. A failure is told.
int DiscoverCollections(DavSession& session, Console& console, Discovery& found);

// The collections of `kind` that `name` stands for: those whose display
// name is `name`, else those whose last path segment is; letter case
// counts only where it tells two apart.
QList<FoundCollection> CollectionsNamed(const QList<FoundCollection>& collections,
                                        CollectionKind kind, const QString& name);

// Makes a calendar (MKCALENDAR, taking events) or an address book
// (extended MKCOL, RFC 5689) named `name` in `home`, at a path made of the
// name's letters and digits that no collection in `found` has. Its URL goes
// to `made`. A failure is told and gives its status.
int MakeCollection(DavSession& session, Console& console, CollectionKind kind, const QUrl& home,
                   const QString& name, const QList<FoundCollection>& found, QUrl& made);

// The path segment natport makes for a collection of that name:
// "family-birthdays" for "Family Birthdays!".
QString CollectionSegmentFor(const QString& name);

// Why natport does not follow the `hop`th redirect from `from` to `to`:
// "to another host", "from https to plain http", "more than 5 times"; empty
// when it does.
QString RedirectRefusal(const QUrl& from, const QUrl& to, int hop);

// "calendar" or "address book".
QString KindName(CollectionKind kind);

} // namespace natport
