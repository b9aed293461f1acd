/*
 * Runs Radicale as a child process and talks to it with blocking HTTP requests. start() first
 * creates the password file, then writes a configuration naming that file and a fresh port, and
 * then tries to connect until the server accepts. The port it settles on stays in m_port, from
 * which url() builds its addresses, so the calls that make collections need a successful start()
 * first. They log in with HttpCall()'s default credentials, which match the user that start()
 * registers.
 */
#include "RadicaleServer.h"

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
    // QUrl::host() gives an IPv6 address without brackets, so "::1" is the form to compare with.
    // The name "localhost" does not pass.
    Q_ASSERT(url.host() == u"127.0.0.1" || url.host() == u"::1");
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setTransferTimeout(20000);
    // The credentials go with the first request instead of waiting for a 401 challenge. An empty
    // user sends none.
    if (!user.isEmpty())
        request.setRawHeader("Authorization",
                             "Basic " + (user + u':' + password).toUtf8().toBase64());
    // setRawHeader() replaces a header already set, so of two equal names the last wins, and a
    // caller's own Authorization overrides the one above.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
    // The reply finishes through the event loop, so connecting after sending cannot miss the
    // signal. Other events of this thread are handled during the wait too.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer a;
    // Error statuses such as 404 are returned like any other. With no HTTP response the attribute
    // is missing and converts to 0.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    a.etag = reply->rawHeader("ETag");
    delete reply;
    return a;
}

quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, so another process may take the
    // port before the caller uses it; start() makes several attempts for that reason.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

RadicaleServer::~RadicaleServer()
{
    stop();
}

bool RadicaleServer::available()
{
    return !QStandardPaths::findExecutable("radicale").isEmpty() &&
           !QStandardPaths::findExecutable("htpasswd").isEmpty();
}

bool RadicaleServer::start(QString& error)
{
    QProcess htpasswd;
    // The test password goes on standard input (-i), never as an argument.
    htpasswd.start("htpasswd", {"-i", "-B", "-c", m_dir.filePath("users"), "alice"});
    // htpasswd reads the password up to the end of input, so the channel is closed after writing.
    // The -B (bcrypt) above must agree with htpasswd_encryption in the configuration below.
    htpasswd.write("secret\n");
    htpasswd.closeWriteChannel();
    if (!htpasswd.waitForFinished(20000) || htpasswd.exitCode() != 0) {
        error = "htpasswd failed: " + QString::fromUtf8(htpasswd.readAllStandardError());
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = FreeLoopbackPort();
        QFile config(m_dir.filePath("config"));
        // WriteOnly truncates, so a further attempt replaces the configuration that holds the old
        // port.
        if (!config.open(QIODevice::WriteOnly)) {
            error = "cannot write the server's configuration";
            return false;
        }
        // The port is filled in first; the two paths then go in together in one pass, so a percent
        // sign in the first is not taken for a marker.
        config.write(QString("[server]\nhosts = 127.0.0.1:%1\n"
                             "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\n"
                             "htpasswd_encryption = bcrypt\ndelay = 0\n"
                             "[storage]\nfilesystem_folder = %3\n"
                             "[logging]\nlevel = warning\n")
                         .arg(m_port)
                         .arg(m_dir.filePath("users"), m_dir.filePath("collections"))
                         .toUtf8());
        config.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // The file is truncated at each start, so the log quoted on failure belongs to the last
        // attempt.
        m_process.setStandardOutputFile(m_dir.filePath("server.log"));
        m_process.start("radicale", {"--config", m_dir.filePath("config")});
        if (!m_process.waitForStarted(10000)) {
            error = "radicale did not start";
            return false;
        }
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        stop(); // the port was taken after all, or it failed: once more
    }
    QFile log(m_dir.filePath("server.log"));
    log.open(QIODevice::ReadOnly);
    error = "radicale does not answer: " + QString::fromUtf8(log.readAll().right(2000));
    return false;
}

void RadicaleServer::stop()
{
    // Makes stop() harmless when nothing runs, as in the destructor after an explicit stop().
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // by its process id
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QUrl RadicaleServer::url(const QString& path) const
{
    return QUrl(QString("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QUrl RadicaleServer::makeCalendar(const QString& name)
{
    const QUrl u = url("/alice/" + name + "/");
    return HttpCall("MKCALENDAR", u).status == 201 ? u : QUrl();
}

QUrl RadicaleServer::makeAddressBook(const QString& name)
{
    const QUrl u = url("/alice/" + name + "/");
    // A plain MKCOL would ask for an ordinary collection; the body names both resource types to
    // make it an address book.
    const QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?>
<mkcol xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><set><prop>
<resourcetype><collection/><C:addressbook/></resourcetype></prop></set></mkcol>)";
    return HttpCall("MKCOL", u, body, {{"Content-Type", "application/xml"}}).status == 201 ? u
                                                                                           : QUrl();
}
