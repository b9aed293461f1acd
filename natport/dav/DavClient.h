#pragma once

#include "dav/Credentials.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

namespace natport {

struct DavRequest
{
    QByteArray method;
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    QList<std::pair<QByteArray, QByteArray>> headers;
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

// How the client works; the tests shorten the wait.
struct DavTuning
{
    int stallMilliseconds = 30000; // no byte moving for this long ends a request
    int parallel = 6;              // requests at a time (Qt's connections per host)
};
DavTuning& DavClientTuning();

// A WebDAV client: requests run several at a time over kept-alive
// connections; HTTP Basic and Digest are answered with the credentials when
// the server asks, and only where a password may go (TLS, or this machine).
// Certificates are checked against the system's; one that fails stops the
// request. Redirects are not followed.
class DavClient
{
public:
    DavClient(const Credentials& credentials, bool mayCarryPassword);
    DavClient(const DavClient&) = delete;
    DavClient& operator=(const DavClient&) = delete;

    // Runs every request and returns when all have ended; `done` is called as
    // each one ends, with its index.
    void run(const QList<DavRequest>& requests,
             const std::function<void(qsizetype, const DavReply&)>& done);
    DavReply runOne(const DavRequest& request);

    // Whether the server asked for a password the client would not send:
    // none known, or plain http to another machine.
    bool askedWithoutUser() const { return m_askedWithoutUser; }
    bool refusedOverPlainHttp() const { return m_refusedPlain; }

private:
    QNetworkAccessManager m_nam;
    Credentials m_credentials;
    bool m_mayCarryPassword;
    QSet<QNetworkReply*> m_answered;
    bool m_askedWithoutUser = false;
    bool m_refusedPlain = false;
};

// Counts of the requests sent, by method, for the tests.
QHash<QByteArray, int>& DavRequestsSent();

} // namespace natport
