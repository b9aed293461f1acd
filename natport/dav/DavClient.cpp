#include "dav/DavClient.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>

#include <memory>

namespace natport {
namespace {

QString NoAnswerText(const QUrl& url, QNetworkReply::NetworkError error, const QString& detail)
{
    const QString where =
        url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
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
            .arg(where)
            .arg(DavClientTuning().stallMilliseconds / 1000.0);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server at %1 closed the connection without an answer")
            .arg(where);
    default: return QStringLiteral("cannot talk to the server at %1: %2").arg(where, detail);
    }
}

} // namespace

DavTuning& DavClientTuning()
{
    static DavTuning tuning;
    return tuning;
}

QHash<QByteArray, int>& DavRequestsSent()
{
    static QHash<QByteArray, int> sent;
    return sent;
}

DavClient::DavClient(const Credentials& credentials, bool mayCarryPassword)
    : m_credentials(credentials), m_mayCarryPassword(mayCarryPassword)
{
    QObject::connect(&m_nam, &QNetworkAccessManager::authenticationRequired, &m_nam,
                     [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                         if (m_credentials.user.isEmpty()) {
                             m_askedWithoutUser = true;
                             return;
                         }
                         if (!m_mayCarryPassword) {
                             m_refusedPlain = true;
                             return;
                         }
                         // Asked again for the same request: the server did
                         // not take them; the request ends with its 401.
                         if (m_answered.contains(reply))
                             return;
                         m_answered.insert(reply);
                         authenticator->setUser(m_credentials.user);
                         authenticator->setPassword(m_credentials.password);
                     });
}

void DavClient::run(const QList<DavRequest>& requests,
                    const std::function<void(qsizetype, const DavReply&)>& done)
{
    QEventLoop loop;
    qsizetype next = 0;
    qsizetype running = 0;
    const DavTuning& tuning = DavClientTuning();

    std::function<void()> startNext = [&]() {
        while (running < tuning.parallel && next < requests.size()) {
            const qsizetype index = next++;
            const DavRequest& r = requests[index];
            QNetworkRequest request(r.url);
            request.setTransferTimeout(tuning.stallMilliseconds);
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
            ++DavRequestsSent()[r.method];
            QNetworkReply* reply = m_nam.sendCustomRequest(request, r.method, r.body);
            ++running;
            auto sslProblems = std::make_shared<QStringList>();
            QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                             [sslProblems](const QList<QSslError>& errors) {
                                 for (const QSslError& e : errors)
                                     sslProblems->append(e.errorString());
                             });
            QObject::connect(
                reply, &QNetworkReply::finished, reply, [&, reply, index, sslProblems]() {
                    DavReply answer;
                    answer.status =
                        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    answer.reason =
                        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
                    if (reply->isOpen())
                        answer.body = reply->readAll();
                    answer.etag = reply->rawHeader("ETag");
                    answer.location = QString::fromUtf8(reply->rawHeader("Location"));
                    if (answer.status == 0) {
                        const QUrl& url = requests[index].url;
                        if (!sslProblems->isEmpty() ||
                            reply->error() == QNetworkReply::SslHandshakeFailedError) {
                            answer.certificateRefused = true;
                            answer.failure =
                                QStringLiteral("the certificate of %1 is not accepted: %2")
                                    .arg(url.host(), sslProblems->isEmpty()
                                                         ? reply->errorString()
                                                         : sslProblems->join(QStringLiteral("; ")));
                        } else {
                            answer.failure =
                                NoAnswerText(url, reply->error(), reply->errorString());
                        }
                    }
                    m_answered.remove(reply);
                    reply->deleteLater();
                    --running;
                    done(index, answer);
                    startNext();
                    if (running == 0 && next >= requests.size())
                        loop.quit();
                });
        }
    };
    if (requests.isEmpty())
        return;
    startNext();
    loop.exec();
}

DavReply DavClient::runOne(const DavRequest& request)
{
    DavReply answer;
    run({request}, [&answer](qsizetype, const DavReply& reply) { answer = reply; });
    return answer;
}

} // namespace natport
