#pragma once

#include "dav/Credentials.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace natport {

struct DavRequest
{
    QByteArray method;
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // When set, a successful (2xx) answer's body is handed here piece by
    // piece as it arrives, instead of into DavReply::body; false ends the
    // request, with the `error` it sets.
    std::function<bool(QByteArrayView piece, QString& error)> sink = {};
};

struct DavReply
{
    int status = 0; // the HTTP status; 0 when the server gave no answer
    QByteArray reason;
    QByteArray body;
    QByteArray etag;
    QString location; // of a redirect
    QString failure;  // why there is no answer (status 0)
    bool certificateRefused = false;
};

// How the client works, and the bounds of what it reads; the program keeps
// these, tests give shorter ones through the session's seams.
struct DavTuning
{
    int stallMilliseconds = 30000;     // no byte moving for this long ends a request
    int deadlineMilliseconds = 120000; // no request runs longer
    // An answer to PROPFIND or REPORT; one read piece by piece may be 16
    // times larger, so long as no more than this is kept of it.
    qint64 listingBytes = 64 * 1024 * 1024;
    qint64 itemBytes = 1024 * 1024; // any other answer; one card or event
    int parallel = 6;               // requests at a time (Qt's connections per host)
    // Bodies asked for by name, this many in one multiget; when more are
    // wanted, one query of the whole collection is tried first.
    int namesAtOnce = 200;
};
// Told the method of each request sent: once, however often it was asked
// for credentials.
using DavRequestSent = std::function<void(const QByteArray& method)>;

// A WebDAV client: requests run several at a time over kept-alive
// connections; HTTP Basic and Digest are answered with the credentials when
// the server asks, and only where a password may go (TLS, or this machine).
// Certificates are checked against the system's; one that fails stops the
// request. Redirects are not followed. An answer larger than its limit, or
// one not complete by the deadline, is no answer (status 0): what came is
// thrown away. A request whose header would hold a control character is
// not sent.
class DavClient
{
public:
    DavClient(const Credentials& credentials, bool mayCarryPassword,
              const DavTuning& tuning = DavTuning(), DavRequestSent sent = {});
    DavClient(const DavClient&) = delete;
    DavClient& operator=(const DavClient&) = delete;

    // Runs every request and returns when all have ended; `done` is called as
    // each one ends, with its index.
    void run(const QList<DavRequest>& requests,
             const std::function<void(qsizetype, const DavReply&)>& done);
    DavReply runOne(const DavRequest& request);

    // Trusts these certificates for the server beside the system's.
    void trustAlso(const QList<QSslCertificate>& certificates);

    // Whether the server asked for a password the client would not send
    // over plain http to another machine.
    bool refusedOverPlainHttp() const { return m_refusedPlain; }
    // Whether the server asked for Basic credentials; from then on they go
    // with every request (only where a password may go). sendBasicFirst()
    // sends them from the first request on, for a server known to ask.
    bool askedForBasic() const { return m_basicFirst; }
    void sendBasicFirst()
    {
        m_basicFirst = true;
        m_challenged = true;
    }

private:
    // Sends one request, its answer read ahead in bounded pieces.
    QNetworkReply* send(const DavRequest& r);

    QNetworkAccessManager m_nam;
    Credentials m_credentials;
    bool m_mayCarryPassword;
    DavTuning m_tuning;
    DavRequestSent m_sent;
    QSet<QNetworkReply*> m_answered;
    bool m_refusedPlain = false;
    std::optional<QSslConfiguration> m_tls; // the system's, and --ca-file's
    bool m_basicFirst = false;
    bool m_challenged = false; // a 401 has been read
};

} // namespace natport
