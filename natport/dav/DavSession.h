#pragma once

#include "console/Console.h"
#include "dav/Credentials.h"
#include "dav/DavClient.h"
#include "dav/DavItems.h"
#include "dav/DavListing.h"
#include "dav/DavUrl.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace natport {

// How the server work is tuned and watched: the program's own tuning and
// credentials unless a test gives others, through the Console.
struct DavSeams
{
    DavTuning tuning;
    // Where credentials come from; empty: the system's.
    std::function<CredentialSources()> credentialSources;
    // A step between the listing and the first change.
    std::function<void()> afterListing;
    DavRequestSent requestSent;
};
// The seams `console` carries, or the program's own.
const DavSeams& DavSeamsOf(const Console& console);

// A conversation with one calendar or address book: where it is, who asks,
// and the client. The steps tell the user what went wrong and return the
// exit status (Success when they went well).
struct DavSession
{
    DavTarget target;
    Credentials credentials;
    std::unique_ptr<DavClient> client;
    // The collection's DAV:sync-token property (RFC 6578) as learnKind()
    // found it when asked for; empty where the server gives none.
    QByteArray collectionToken;
    // A PEM file of certificates trusted for this server beside the
    // system's; empty for none. Read by open().
    QString caFile;
    // The run keeps its password in the keyring: open() asks for it anew
    // rather than taking the one kept there.
    bool savingPassword = false;
    // The tuning and the watchers of this run: the console's, from open().
    DavSeams seams;

    // The URL and the user from the command line; the password from where
    // credentials come from.
    int open(const QString& url, const QString& user, Console& console);
    // PROPFIND with Depth 0: whether the collection is a calendar or an
    // address book; with `askToken`, its sync-token too (collectionToken).
    int learnKind(Console& console, CollectionKind& kind, bool askToken = false);
    // Keeps the password of this run in the desktop's keyring, under the
    // server and the user, for runs without a terminal; says what it did.
    void keepPassword(Console& console) const;
    // open() and learnKind() one after the other: the first failure's status.
    int openCollection(const QString& url, const QString& user, Console& console,
                       CollectionKind& kind, bool askToken = false);
    // PROPFIND with Depth 1: the members right inside the collection, each
    // with its ETag. What the server names elsewhere, and members natport
    // cannot use (MultistatusReader's refusals), are told and left out.
    int listMembers(Console& console, QList<DavResource>& members);

    // The message for an answer that is not the one hoped for, about `url`.
    QString problem(const DavReply& reply, const QUrl& url) const;
    // One PROPFIND of the collection; a failure is told and gives its status.
    // What is kept of the members is bounded by half the listing limit.
    int propfind(Console& console, const QByteArray& query, const char* depth, const QString& what,
                 QList<DavResource>& found);
    // Sends `request` (a PROPFIND or REPORT) and reads its multistatus answer
    // as it arrives, each response handed to `each` at once. A failure is
    // told and gives its status; but when `refused` is given, an answer with
    // a 4xx or 5xx status (other than 401) is not told, only put there.
    // `what` names the answer in messages, with the collection as %1 and the
    // verb: "listing of %1 is", "cards of %1 are".
    int multistatus(Console& console, DavRequest request, const QString& what,
                    const MultistatusReader::Each& each, DavReply* refused = nullptr);
    // The same, reading at most `answerBytes` of the answer (bodies passed
    // over aside) where `each` itself bounds what is kept.
    int multistatus(Console& console, DavRequest request, const QString& what,
                    const MultistatusReader::Each& each, DavReply* refused, qint64 answerBytes);
    // Whether `href` names a member right inside the collection.
    bool isMember(const QString& href) const;

    // RFC 6578 sync-collection REPORT from `token` (empty: from nothing):
    // the members changed since (with ETags), the names removed since, and
    // the new token. `supported` is false, with nothing told, when the
    // answer is not one (the report or the token refused, or unreadable):
    // the caller then lists the members, which tells what is wrong.
    void syncCollection(const QByteArray& token, bool& supported, QList<DavResource>& changed,
                        QStringList& removed, QByteArray& newToken);
    // The bodies of these members by name: one calendar-multiget or
    // addressbook-multiget REPORT, or one GET each where the server refuses
    // it. Many names are asked for with one query of the whole collection
    // where the server answers it (some spend long on each name of a
    // multiget), else in multigets of a few hundred. A member the server no
    // longer has, or whose body natport does not take (too large, unusable
    // ETag), is left out.
    int fetchBodies(Console& console, CollectionKind kind, const QStringList& names,
                    QHash<QString, DavResource>& bodies);
    // One calendar-query or addressbook-query of every member, of which only
    // the named ones are kept; `answered` gets the names the answer spoke
    // of. False, with nothing told, where the server refuses the query;
    // `status` then stays Success.
    bool fetchAllBodies(Console& console, CollectionKind kind, const QStringList& names,
                        QHash<QString, DavResource>& bodies, QSet<QString>& answered, int& status);
    // The URL of a member by its name.
    QUrl memberUrl(const QString& name) const;

    // The steps of fetchBodies(): more names than one multiget holds, first
    // with one query of the whole collection, then in multigets; a few names
    // by multiget, or one GET each where the server refuses it (`refused`
    // gets that answer).
    int fetchInBatches(Console& console, CollectionKind kind, const QStringList& names,
                       QHash<QString, DavResource>& bodies);
    int fetchNamed(Console& console, CollectionKind kind, const QStringList& names,
                   QHash<QString, DavResource>& bodies);
    int multiget(Console& console, CollectionKind kind, const QStringList& names,
                 QHash<QString, DavResource>& bodies, DavReply& refused);
    int fetchEach(Console& console, const QStringList& names, QHash<QString, DavResource>& bodies);
};

} // namespace natport
