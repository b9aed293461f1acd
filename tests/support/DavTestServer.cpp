#include "DavTestServer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

HttpAnswer HttpCall(const QByteArray& method, const QUrl& url, const QByteArray& body,
                    const QList<std::pair<QByteArray, QByteArray>>& headers, const QString& user,
                    const QString& password)
{
    Q_ASSERT(url.host() == u"127.0.0.1" || url.host() == u"::1");
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setTransferTimeout(20000);
    if (!user.isEmpty())
        request.setRawHeader("Authorization",
                             "Basic " + (user + u':' + password).toUtf8().toBase64());
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
    // The tests' own server on this machine, with a certificate made for
    // the test: whatever natport is to trust or refuse, the test may ask.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply]() { reply->ignoreSslErrors(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    a.etag = reply->rawHeader("ETag");
    delete reply;
    return a;
}

quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

DavTestServer::~DavTestServer()
{
    stop();
}

bool DavTestServer::available(DavServerKind kind)
{
    if (kind == DavServerKind::Xandikos)
        return !QStandardPaths::findExecutable("xandikos").isEmpty();
    return !QStandardPaths::findExecutable("radicale").isEmpty() &&
           !QStandardPaths::findExecutable("htpasswd").isEmpty();
}

const char* DavTestServer::name(DavServerKind kind)
{
    return kind == DavServerKind::Xandikos ? "xandikos" : "radicale";
}

bool DavTestServer::writeRadicaleConfig(QString& error)
{
    QFile config(m_dir.filePath("config"));
    if (!config.open(QIODevice::WriteOnly)) {
        error = "cannot write the server's configuration";
        return false;
    }
    const QString tls =
        m_certificate.isEmpty()
            ? QString()
            : QString("ssl = True\ncertificate = %1\nkey = %2\n").arg(m_certificate, m_key);
    config.write(QString("[server]\nhosts = 127.0.0.1:%1\n%4"
                         "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\n"
                         "htpasswd_encryption = bcrypt\ndelay = 0\n"
                         "[storage]\nfilesystem_folder = %3\n"
                         "[logging]\nlevel = warning\n")
                     .arg(m_port)
                     .arg(m_dir.filePath("users"), m_dir.filePath("collections"), tls)
                     .toUtf8());
    return true;
}

bool DavTestServer::launch(const QString& program, const QStringList& arguments, QString& error)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath("server.log"), QIODevice::Append);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000)) {
        error = program + " did not start";
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    stop(); // the port was taken after all, or it failed
    return false;
}

bool DavTestServer::start(QString& error)
{
    if (m_kind == DavServerKind::Radicale) {
        QProcess htpasswd;
        // The test password goes on standard input (-i), never as an argument.
        htpasswd.start("htpasswd", {"-i", "-B", "-c", m_dir.filePath("users"), "alice"});
        htpasswd.write("secret\n");
        htpasswd.closeWriteChannel();
        if (!htpasswd.waitForFinished(20000) || htpasswd.exitCode() != 0) {
            error = "htpasswd failed: " + QString::fromUtf8(htpasswd.readAllStandardError());
            return false;
        }
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = FreeLoopbackPort();
        bool up = false;
        if (m_kind == DavServerKind::Radicale) {
            if (!writeRadicaleConfig(error))
                return false;
            up = launch("radicale", {"--config", m_dir.filePath("config")}, error);
        } else {
            // The principal's own home sets (calendars/, contacts/) stay out
            // of /alice/, where the tests make their collections.
            up = launch("xandikos",
                        {"-d", m_dir.filePath("root"), "--autocreate", "-l", "127.0.0.1", "-p",
                         QString::number(m_port), "--current-user-principal", "/owner/"},
                        error);
            if (up && HttpCall("MKCOL", url("/alice/")).status != 201) {
                error = "xandikos does not make the folder /alice/";
                return false;
            }
        }
        if (up)
            return true;
        if (!error.isEmpty())
            return false;
    }
    QFile log(m_dir.filePath("server.log"));
    log.open(QIODevice::ReadOnly);
    error = QString(name()) + " does not answer: " + QString::fromUtf8(log.readAll().right(2000));
    return false;
}

void DavTestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // by its process id
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QUrl DavTestServer::url(const QString& path) const
{
    const char* scheme = m_certificate.isEmpty() ? "http" : "https";
    return QUrl(QString("%1://127.0.0.1:%2%3").arg(scheme).arg(m_port).arg(path));
}

QUrl DavTestServer::makeCalendar(const QString& name)
{
    const QUrl u = url("/alice/" + name + "/");
    return HttpCall("MKCALENDAR", u).status == 201 ? u : QUrl();
}

QUrl DavTestServer::makeAddressBook(const QString& name)
{
    const QUrl u = url("/alice/" + name + "/");
    const QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?>
<mkcol xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><set><prop>
<resourcetype><collection/><C:addressbook/></resourcetype></prop></set></mkcol>)";
    return HttpCall("MKCOL", u, body, {{"Content-Type", "application/xml"}}).status == 201 ? u
                                                                                           : QUrl();
}
