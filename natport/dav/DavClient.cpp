#include "dav/DavClient.h"

#include "dav/DataSize.h"
#include "dav/DavListing.h"
#include "dav/HeldBackBody.h"
#include "dav/TrustedCertificates.h"
#include "text/MessageText.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

#include <memory>

namespace natport {
namespace {

// Of an answer that is not the one hoped for, only its start is kept.
constexpr qint64 kFailureBodyKept = 64 * 1024;
constexpr qint64 kPieceSize = 64 * 1024;
// For an answer that goes to a sink the limit is this many times the listing limit: 4 MiB becomes
// 64 MiB.
constexpr qint64 kPassedOverFactor = 16;
// How much Qt may hold of an answer before Drain takes it: four pieces, 256 KiB. Beyond that it
// stops reading from the connection, so a large answer does not pile up in memory.
constexpr qint64 kReadAhead = 4 * kPieceSize;

QString Where(const QUrl& url)
{
    // QUrl gives port -1 when the address names none; then the host stands alone.
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

QString Seconds(int milliseconds)
{
    // 30000 gives "30" and 1500 gives "1.5".
    return QString::number(milliseconds / 1000.0);
}

QString NoAnswerText(const QUrl& url, QNetworkReply::NetworkError error, const QString& detail,
                     int stallMilliseconds)
{
    const QString where = Where(url);
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("cannot reach the server at %1: the connection is refused (is the "
                              "server running?)")
            .arg(where);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("there is no server named %1").arg(url.host());
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("the server at %1 gave no answer for %2 seconds")
            .arg(where, Seconds(stallMilliseconds));
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server at %1 closed the connection without an answer")
            .arg(where);
    default:
        return QStringLiteral("cannot talk to the server at %1: %2").arg(where, ServerText(detail));
    }
}

// Why a request cannot be sent as it is: a header value with a control
// character would end the header and begin another.
QString UnsendableText(const DavRequest& r)
{
    if (HoldsControlCharacters(QByteArrayView(r.contentType)))
        return QStringLiteral("natport sends no Content-Type header holding control characters");
    for (const auto& [name, value] : r.headers) {
        if (HoldsControlCharacters(QByteArrayView(name)) ||
            HoldsControlCharacters(QByteArrayView(value)))
            return QStringLiteral("natport sends no %1 header holding control characters (for %2)")
                .arg(ServerText(QString::fromUtf8(name)),
                     ServerText(r.url.toString(QUrl::RemoveUserInfo)));
    }
    return {};
}

// What has come of one answer so far.
struct Intake
{
    // Shared by the handlers of one reply. Bytes counts all that was read, including what a sink
    // took or what was dropped, so the limit holds for the whole answer and not just for the part
    // in body.
    qint64 limit = 0;
    qint64 bytes = 0;
    QByteArray body;
    bool stopped = false; // by a limit, the deadline or the sink
    QString why;
};

void Drain(QNetworkReply* reply, const DavRequest& r, Intake& in)
{
    // Runs on each readyRead and once more at the end. After an abort the reply is closed and
    // stopped is set, so a call from the finished handler reads nothing more.
    while (!in.stopped && reply->isOpen() && reply->bytesAvailable() > 0) {
        const QByteArray piece = reply->read(kPieceSize);
        in.bytes += piece.size();
        // Exactly the limit is still allowed. With a limit of 100 KiB, a second piece of 64 KiB
        // makes 128 KiB and ends the answer; that piece reaches neither the sink nor the body.
        if (in.bytes > in.limit) {
            in.stopped = true;
            in.why = QStringLiteral("the server at %1 sends more than %2 for %3; natport reads "
                                    "no more of it")
                         .arg(Where(r.url), DataSizeText(in.limit),
                              ServerText(r.url.toString(QUrl::RemoveUserInfo)));
            reply->abort();
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The sink sees only the body of a success. An error page would not be the data it
        // expects, so its start is kept in body instead.
        if (r.sink && status >= 200 && status < 300) {
            QString error;
            if (!r.sink(piece, error)) {
                in.stopped = true;
                in.why = error;
                reply->abort();
                return;
            }
        } else if (r.sink) {
            // Fills up to the bound exactly: with 40 KiB kept, a piece of 64 KiB adds only its
            // first 24 KiB. The rest is still read and counted.
            if (in.body.size() < kFailureBodyKept)
                in.body += piece.left(kFailureBodyKept - in.body.size());
        } else {
            in.body += piece;
        }
    }
}

// How much of an answer is read at most.
qint64 IntakeLimit(const DavRequest& r, const DavTuning& tuning)
{
    // What a sink passes over (a card beyond the item limit) costs
    // no memory: its answer may be larger than what is kept of it.
    return r.sink ? tuning.listingBytes * kPassedOverFactor
           : r.method == "PROPFIND" || r.method == "REPORT" ? tuning.listingBytes
                                                            : tuning.itemBytes;
}

// Aborts the answer when it is not complete by the deadline.
QTimer* StartDeadline(QNetworkReply* reply, const std::shared_ptr<Intake>& intake,
                      const DavRequest& r, const DavTuning& tuning)
{
    // The transfer timeout starts anew whenever bytes move, so a server that sends a little now
    // and then would never meet it; this timer bounds the whole answer. It belongs to the reply
    // and goes with it. The handler holds r and tuning by reference, which works because run does
    // not return while a reply is running and the tuning is static.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, intake, &r, &tuning]() {
        // The first reason to stop is the one the user is told.
        if (intake->stopped)
            return;
        intake->stopped = true;
        intake->why = QStringLiteral("the server at %1 did not finish its answer for %2 "
                                     "within %3 seconds")
                          .arg(Where(r.url), ServerText(r.url.toString(QUrl::RemoveUserInfo)),
                               Seconds(tuning.deadlineMilliseconds));
        reply->abort();
    });
    deadline->start(tuning.deadlineMilliseconds);
    return deadline;
}

// The answer of a finished reply.
DavReply AnswerOf(QNetworkReply* reply, const Intake& intake, const QStringList& sslProblems,
                  const QUrl& url, int stallMilliseconds)
{
    DavReply answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    answer.body = intake.body;
    answer.etag = reply->rawHeader("ETag");
    // An ETag that could not go into If-Match as it is, is none.
    if (HoldsControlCharacters(QByteArrayView(answer.etag)))
        answer.etag.clear();
    answer.location = QString::fromUtf8(reply->rawHeader("Location"));
    if (intake.stopped) {
        answer = DavReply();
        answer.failure = intake.why;
    } else if (answer.status == 0) {
        if (!sslProblems.isEmpty() || reply->error() == QNetworkReply::SslHandshakeFailedError) {
            answer.certificateRefused = true;
            answer.failure = QStringLiteral("the certificate of %1 is not accepted: %2")
                                 .arg(url.host(), sslProblems.isEmpty()
                                                      ? reply->errorString()
                                                      : sslProblems.join(QStringLiteral("; ")));
        } else {
            answer.failure =
                NoAnswerText(url, reply->error(), reply->errorString(), stallMilliseconds);
        }
    }
    return answer;
}

// Whether a WWW-Authenticate header offers the Basic scheme.
bool OffersBasic(const QByteArray& header)
{
    for (const QByteArray& part : header.split(',')) {
        const QByteArray scheme = part.trimmed().split(' ').value(0).toLower();
        if (scheme == "basic")
            return true;
    }
    return false;
}

} // namespace

DavClient::DavClient(const Credentials& credentials, bool mayCarryPassword, const DavTuning& tuning,
                     DavRequestSent sent)
    : m_credentials(credentials), m_mayCarryPassword(mayCarryPassword), m_tuning(tuning),
      m_sent(std::move(sent))
{
    QObject::connect(&m_nam, &QNetworkAccessManager::authenticationRequired, &m_nam,
                     [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                         if (m_credentials.user.isEmpty())
                             return;
                         if (!m_mayCarryPassword) {
                             m_refusedPlain = true;
                             return;
                         }
                         // Before the first 401 has been read (and its
                         // scheme seen), the request ends with it and is
                         // sent again.
                         if (!m_challenged)
                             return;
                         // Asked again for the same request: the server did
                         // not take them; the request ends with its 401.
                         if (m_answered.contains(reply))
                             return;
                         m_answered.insert(reply);
                         authenticator->setUser(m_credentials.user);
                         authenticator->setPassword(m_credentials.password);
                     });
}

void DavClient::trustAlso(const QList<QSslCertificate>& certificates)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(certificates);
    m_tls = tls;
}

QNetworkReply* DavClient::send(const DavRequest& r)
{
    QNetworkRequest request(r.url);
    if (m_tls)
        request.setSslConfiguration(*m_tls);
    request.setTransferTimeout(m_tuning.stallMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("natport/" KB_VERSION_TEXT));
    if (!r.contentType.isEmpty())
        request.setRawHeader("Content-Type", r.contentType);
    for (const auto& [name, value] : r.headers)
        request.setRawHeader(name, value);
    // Once the server asked for Basic credentials, they go with every later
    // request: each new connection then costs no 401 first.
    if (m_basicFirst && m_mayCarryPassword && !m_credentials.user.isEmpty() &&
        !m_credentials.user.contains(u':'))
        request.setRawHeader(
            "Authorization",
            "Basic " + (m_credentials.user + u':' + m_credentials.password).toUtf8().toBase64());
    QNetworkReply* reply = nullptr;
    if (r.sink && r.body.size() > 1) {
        // Bounded reading ahead must be in place before the server
        // can answer: the body's last byte goes once the first have
        // gone, and with them the bound.
        auto* body = new HeldBackBody(r.body);
        request.setHeader(QNetworkRequest::ContentLengthHeader, r.body.size());
        reply = m_nam.sendCustomRequest(request, r.method, body);
        body->setParent(reply);
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [reply, body](qint64 sent, qint64) {
                             if (sent <= 0 || body->released())
                                 return;
                             reply->setReadBufferSize(kReadAhead);
                             body->release();
                         });
    } else {
        // Small answers by nature: the bound goes as early as the
        // network thread lets it.
        reply = m_nam.sendCustomRequest(request, r.method, r.body);
        QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply,
                         [reply]() { reply->setReadBufferSize(kReadAhead); });
        QObject::connect(reply, &QNetworkReply::requestSent, reply,
                         [reply]() { reply->setReadBufferSize(kReadAhead); });
    }
    reply->setReadBufferSize(kReadAhead);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [reply]() { reply->setReadBufferSize(kReadAhead); });
    return reply;
}

void DavClient::run(const QList<DavRequest>& requests,
                    const std::function<void(qsizetype, const DavReply&)>& done)
{
    QEventLoop loop;
    qsizetype next = 0;
    qsizetype running = 0;
    const DavTuning& tuning = m_tuning;

    std::function<void()> startNext;
    std::function<void(qsizetype)> launch = [&](qsizetype index) {
        const DavRequest& r = requests[index];
        {
            const bool beforeChallenge = !m_challenged;
            QNetworkReply* reply = send(r);
            auto intake = std::make_shared<Intake>();
            intake->limit = IntakeLimit(r, tuning);
            QTimer* deadline = StartDeadline(reply, intake, r, tuning);
            QObject::connect(reply, &QIODevice::readyRead, reply,
                             [reply, intake, &r]() { Drain(reply, r, *intake); });
            auto sslProblems = std::make_shared<QStringList>();
            QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                             [sslProblems](const QList<QSslError>& errors) {
                                 QString fingerprint;
                                 for (const QSslError& e : errors) {
                                     sslProblems->append(e.errorString());
                                     if (fingerprint.isEmpty() && !e.certificate().isNull())
                                         fingerprint = FingerprintText(e.certificate());
                                 }
                                 // What the user compares with the server's
                                 // before trusting it, and how to trust it.
                                 if (!fingerprint.isEmpty())
                                     sslProblems->append(
                                         QStringLiteral("its SHA-256 fingerprint is %1; if it is "
                                                        "your server's, trust it with --ca-file "
                                                        "and its certificate's PEM file")
                                             .arg(fingerprint));
                             });
            QObject::connect(reply, &QNetworkReply::finished, reply,
                             [&, reply, index, sslProblems, intake, deadline, beforeChallenge]() {
                                 deadline->stop();
                                 Drain(reply, requests[index], *intake);
                                 const DavReply answer =
                                     AnswerOf(reply, *intake, *sslProblems, requests[index].url,
                                              tuning.stallMilliseconds);
                                 m_answered.remove(reply);
                                 reply->deleteLater();
                                 --running;
                                 // The server's first question: its scheme
                                 // tells whether the credentials may go
                                 // with every later request.
                                 if (answer.status == 401 && beforeChallenge &&
                                     m_mayCarryPassword && !m_credentials.user.isEmpty()) {
                                     if (!m_challenged)
                                         m_basicFirst |=
                                             OffersBasic(reply->rawHeader("WWW-Authenticate"));
                                     m_challenged = true;
                                     ++running;
                                     launch(index);
                                     return;
                                 }
                                 done(index, answer);
                                 startNext();
                                 if (running == 0 && next >= requests.size())
                                     loop.quit();
                             });
        }
    };
    startNext = [&]() {
        while (running < tuning.parallel && next < requests.size()) {
            const qsizetype index = next++;
            if (const QString unsendable = UnsendableText(requests[index]); !unsendable.isEmpty()) {
                DavReply answer;
                answer.failure = unsendable;
                done(index, answer);
                continue;
            }
            if (m_sent)
                m_sent(requests[index].method);
            ++running;
            launch(index);
        }
    };
    startNext();
    if (running > 0)
        loop.exec();
}

DavReply DavClient::runOne(const DavRequest& request)
{
    DavReply answer;
    // The list made here lasts until run returns, and by then the callback has filled the answer.
    run({request}, [&answer](qsizetype, const DavReply& reply) { answer = reply; });
    return answer;
}

} // namespace natport
