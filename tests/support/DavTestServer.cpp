/*
 * Runs a real Radicale, Xandikos or Cyrus process on the loopback interface for the tests, and
 * builds the URLs and requests they use on it. start() chooses a port, writes the configuration
 * its kind needs into the server's own folder and calls launch(), which waits until the port
 * accepts a connection. Cyrus must then also prove its identity and get a mailbox over IMAP before
 * start() succeeds. The URL methods read the port that start() chose, so they are of use only
 * after it. stop() ends the process and is run by the destructor as well.
 */
#include "DavTestServer.h"

#include "ProgramRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

// Debian's place for Cyrus's programs.
const QString kCyrusBin = "/usr/lib/cyrus/bin/";
// The administrator Cyrus knows, who makes the user's mailbox; a test's own.
const QByteArray kCyrusAdminPassword = "admin-secret";

// One line of an IMAP conversation: sends it and reads up to the tagged
// answer; whether that is OK.
bool ImapSays(QTcpSocket& socket, const QByteArray& tag, const QByteArray& command)
{
    socket.write(tag + ' ' + command + "\r\n");
    QByteArray got;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // A wait of 500 ms without data is no failure while the connection stands; the loop goes
        // on until the 20 seconds are over.
        if (!socket.waitForReadyRead(500) && socket.state() != QAbstractSocket::ConnectedState)
            return false;
        got += socket.readAll();
        // Untagged lines, which begin with "*", are passed over. The first line with the tag
        // decides: for the tag "a", "a OK done" gives true and "a NO denied" gives false.
        for (const QByteArray& line : got.split('\n')) {
            if (line.startsWith(tag + ' '))
                return line.startsWith(tag + " OK");
        }
    }
    return false;
}

} // namespace

// Sends one request and blocks in a local event loop until the reply has finished, so tests can
// use the result on the next line.
HttpAnswer HttpCall(const QByteArray& method, const QUrl& url, const QByteArray& body,
                    const QList<std::pair<QByteArray, QByteArray>>& headers, const QString& user,
                    const QString& password)
{
    // The host must be one of these two literals; "localhost" by name does not pass.
    Q_ASSERT(url.host() == u"127.0.0.1" || url.host() == u"::1");
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    // A stalled transfer is aborted after 20 seconds. That also emits finished(), without which
    // the loop below would not end.
    request.setTransferTimeout(20000);
    // The credentials go out with the first request instead of waiting for a challenge. An empty
    // user leaves the header out.
    if (!user.isEmpty())
        request.setRawHeader("Authorization",
                             "Basic " + (user + u':' + password).toUtf8().toBase64());
    // These come after the Authorization header, so a caller's own header of that name replaces
    // it.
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
    // Without an HTTP answer, as when the connection is refused, the attribute is an invalid
    // variant and the status becomes 0.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    a.etag = reply->rawHeader("ETag");
    delete reply;
    return a;
}

// Port 0 lets the system pick a free port. The probe closes on return so that a server can bind
// the port, which also means that another process may take it first; start() therefore makes
// several attempts. The result is 0 when the probe cannot listen.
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
    // Cyrus's own programs are checked by full path, because start() launches master from there
    // and not through PATH.
    if (kind == DavServerKind::Cyrus)
        return QFileInfo(kCyrusBin + "master").isExecutable() &&
               QFileInfo(kCyrusBin + "httpd").isExecutable() &&
               !QStandardPaths::findExecutable("saslpasswd2").isEmpty();
    // htpasswd counts as part of Radicale here, since start() makes the user file with it.
    return !QStandardPaths::findExecutable("radicale").isEmpty() &&
           !QStandardPaths::findExecutable("htpasswd").isEmpty();
}

const char* DavTestServer::name(DavServerKind kind)
{
    return kind == DavServerKind::Xandikos ? "xandikos"
           : kind == DavServerKind::Cyrus  ? "cyrus"
                                           : "radicale";
}

// Called for each attempt, as the port stands in the file. The file is closed on return, so its
// text is on disk before launch() starts the reader.
bool DavTestServer::writeRadicaleConfig(QString& error)
{
    QFile config(m_dir.filePath("config"));
    if (!config.open(QIODevice::WriteOnly)) {
        error = "cannot write the server's configuration";
        return false;
    }
    // These lines belong to the [server] section, so they are inserted right after "hosts".
    // Without a certificate nothing is added and the server speaks plain HTTP.
    const QString tls =
        m_certificate.isEmpty()
            ? QString()
            : QString("ssl = True\ncertificate = %1\nkey = %2\n").arg(m_certificate, m_key);
    // arg(m_port) fills %1; the second arg() then fills %2, %3 and %4 in that order, so the TLS
    // lines, given last, land in the second line of the text. The bcrypt setting has to match the
    // -B that start() gives to htpasswd.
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

// Does the part of Cyrus's set-up that does not depend on ports, so start() calls it on the first
// attempt only and later attempts keep the name, folders and users. The random number is padded to
// eight hexadecimal digits: 0x2af gives "kbtest-000002af".
bool DavTestServer::prepareCyrus(QString& error)
{
    // A name of its own, which its answers carry: a port another server took
    // meanwhile is told apart from its own.
    m_serverName =
        QString("kbtest-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    // The folders that the imapd.conf written by start() refers to.
    for (const char* sub : {"conf", "spool", "sieve", "socket", "run"})
        QDir(m_dir.path()).mkpath(sub);
    // The users and their passwords: a SASL database of this server's own.
    for (const auto& [user, password] :
         {std::pair<QString, QByteArray>{"alice", "secret"}, {"admin", kCyrusAdminPassword}}) {
        // With -p the password is read from standard input. The realm after -u is the same name
        // that start() writes as servername, so a login as plain "alice" finds her entry.
        const ProgramResult saslpasswd =
            ProgramRunner("saslpasswd2",
                          {"-p", "-c", "-f", m_dir.filePath("sasldb2"), "-u", m_serverName, user})
                .home(m_dir.path())
                .input(password + "\n")
                .timeout(20000)
                .run();
        if (!saslpasswd.ended || saslpasswd.status != 0) {
            error = "saslpasswd2 failed: " + QString::fromUtf8(saslpasswd.err);
            return false;
        }
    }
    // Started by root, Cyrus works as its own user: the folder becomes its.
    if (::geteuid() == 0) {
        QFile::setPermissions(m_dir.path(),
                              QFile::permissions(m_dir.path()) | QFile::ExeGroup | QFile::ExeOther);
        // Comes after saslpasswd2 has run, so that the password database changes its owner too.
        if (ProgramRunner("chown", {"-R", "cyrus:mail", m_dir.path()}).run().status != 0) {
            error = "cannot give the server's folder to the user cyrus";
            return false;
        }
    }
    return true;
}

// Tells whether the server on m_port is the one this object started, by looking for its random
// name. launch() cannot know this, as it only sees that something accepts connections.
bool DavTestServer::answersAsItself()
{
    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, m_port);
    if (!http.waitForConnected(5000))
        return false;
    // Sent without credentials on purpose: the refusal is the answer that is wanted.
    http.write("PROPFIND /dav/calendars/user/alice/ HTTP/1.1\r\nHost: 127.0.0.1\r\nDepth: 0\r\n"
               "Content-Length: 0\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    const QDeadlineTimer deadline(10000);
    // The blank line ends the headers, and the realm stands in them, so the body need not be
    // awaited.
    while (!deadline.hasExpired() && !answer.contains("\r\n\r\n") &&
           http.state() == QAbstractSocket::ConnectedState) {
        http.waitForReadyRead(200);
        // Read even when the wait failed, so that bytes which arrived together with the close
        // still count.
        answer += http.readAll();
    }
    // Its refusal names its realm: its server name.
    return answer.contains("realm=\"" + m_serverName.toUtf8() + '"');
}

// Makes alice's mailbox as the administrator. A false result makes start() stop this server and
// try again on other ports.
bool DavTestServer::makeCyrusUser(QString& error)
{
    const QDeadlineTimer deadline(20000);
    QTcpSocket imap;
    // launch() has only seen the HTTP port open; the IMAP port is awaited here. abort() puts the
    // socket back to unconnected, as the next connectToHost() needs.
    while (!deadline.hasExpired()) {
        imap.connectToHost(QHostAddress::LocalHost, m_imapPort);
        if (imap.waitForConnected(200))
            break;
        imap.abort();
        QThread::msleep(50);
    }
    // An IMAP server speaks first, so its greeting is awaited before a command is sent. This also
    // catches the loop above running out of time.
    if (imap.state() != QAbstractSocket::ConnectedState || !imap.waitForReadyRead(10000)) {
        error = "cyrus's IMAP service does not answer";
        return false;
    }
    // The greeting carries the server name, which is checked before the administrator's password
    // is sent.
    if (!imap.readAll().contains(m_serverName.toUtf8())) {
        error = "another server answers on cyrus's IMAP port";
        return false;
    }
    // The user's mailbox holds the calendar and address book home sets.
    if (!ImapSays(imap, "a", "LOGIN admin " + kCyrusAdminPassword) ||
        !ImapSays(imap, "b", "CREATE user/alice")) {
        error = "cyrus does not make the mailbox of alice";
        return false;
    }
    // The answer does not matter, since the mailbox exists by now.
    ImapSays(imap, "c", "LOGOUT");
    return true;
}

// Returns true once m_port accepts a connection. There are two kinds of false: with `error` set
// the program did not start, and with `error` untouched it started but did not answer. start()
// gives up on the first and tries another port on the second.
bool DavTestServer::launch(const QString& program, const QStringList& arguments, QString& error)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output of earlier attempts; start() quotes the end of this file when it
    // gives up.
    m_process.setStandardOutputFile(m_dir.filePath("server.log"), QIODevice::Append);
    // Cyrus's master ends by signalling its whole process group: a group of
    // its own keeps the test out of it.
    if (m_kind == DavServerKind::Cyrus)
        m_process.setChildProcessModifier([]() { ::setsid(); });
    // The server's own folder is its home and its working folder.
    if (!ProgramRunner(program, arguments).home(m_dir.path()).start(m_process)) {
        error = program + " did not start";
        return false;
    }
    const QDeadlineTimer deadline(20000);
    // Ends early when the process exits, for instance because it could not bind its port.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        // A refused loopback connection fails at once, so without the pause the loop would spin.
        QThread::msleep(50);
    }
    stop(); // the port was taken after all, or it failed
    return false;
}

// `error` must be empty on entry: a text left in it would be taken for a final failure after the
// first launch that gets no answer.
bool DavTestServer::start(QString& error)
{
    // The user file does not depend on the port, so it is made once, before the attempts.
    if (m_kind == DavServerKind::Radicale) {
        // The test password goes on standard input (-i), never as an argument.
        const ProgramResult htpasswd =
            ProgramRunner("htpasswd", {"-i", "-B", "-c", m_dir.filePath("users"), "alice"})
                .home(m_dir.path())
                .input("secret\n")
                .timeout(20000)
                .run();
        if (!htpasswd.ended || htpasswd.status != 0) {
            error = "htpasswd failed: " + QString::fromUtf8(htpasswd.err);
            return false;
        }
    }
    // Each attempt takes a new port. It ends in success, in a final failure with `error` set, or
    // with `error` empty, which leads to the next attempt.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = FreeLoopbackPort();
        bool up = false;
        if (m_kind == DavServerKind::Radicale) {
            if (!writeRadicaleConfig(error))
                return false;
            up = launch("radicale", {"--config", m_dir.filePath("config")}, error);
        } else if (m_kind == DavServerKind::Cyrus) {
            if (attempt == 0 && !prepareCyrus(error))
                return false;
            m_imapPort = FreeLoopbackPort();
            // Opening with WriteOnly truncates, so a second attempt does not keep the ports of the
            // first.
            QFile imapd(m_dir.filePath("imapd.conf"));
            QFile services(m_dir.filePath("cyrus.conf"));
            if (!imapd.open(QIODevice::WriteOnly) || !services.open(QIODevice::WriteOnly)) {
                error = "cannot write the server's configuration";
                return false;
            }
            // The sasldb2 path and the servername have to agree with prepareCyrus(), and "admin"
            // is the account that makeCyrusUser() logs in with. Its LOGIN goes over an unencrypted
            // connection, hence allowplaintext.
            imapd.write(QString("configdirectory: %1/conf\npartition-default: %1/spool\n"
                                "sievedir: %1/sieve\nadmins: admin\nservername: %2\n"
                                "sasl_pwcheck_method: auxprop\nsasl_auxprop_plugin: sasldb\n"
                                "sasl_sasldb_path: %1/sasldb2\nsasl_mech_list: PLAIN\n"
                                "allowplaintext: yes\nhttpmodules: caldav carddav\n"
                                "lmtpsocket: %1/socket/lmtp\nidlesocket: %1/socket/idle\n"
                                "notifysocket: %1/socket/notify\n"
                                "mboxname_lockpath: %1/run/lock\nproc_path: %1/run/proc\n"
                                "statuscache: 0\nhttpallowcompress: no\n")
                            .arg(m_dir.path(), m_serverName)
                            .toUtf8());
            // Started by another user than root, it works as that user.
            if (::geteuid() != 0) {
                // getpwuid() gives null for a user id without an account entry; the line is then
                // left out.
                if (const passwd* self = ::getpwuid(::geteuid()))
                    imapd.write(QByteArray("cyrus_user: ") + self->pw_name + "\n");
            }
            // With prefork=0 no service process is kept waiting; master starts one when a
            // connection comes in.
            services.write(QString("START {\n  recover cmd=\"ctl_cyrusdb -r -C %1/imapd.conf\"\n}\n"
                                   "SERVICES {\n"
                                   "  http cmd=\"httpd -C %1/imapd.conf\" "
                                   "listen=\"127.0.0.1:%2\" prefork=0\n"
                                   "  imap cmd=\"imapd -C %1/imapd.conf\" "
                                   "listen=\"127.0.0.1:%3\" prefork=0\n}\n"
                                   "EVENTS {\n}\nDAEMON {\n}\n")
                               .arg(m_dir.path())
                               .arg(m_port)
                               .arg(m_imapPort)
                               .toUtf8());
            // Both objects stay in scope during the launch, so the files are closed by hand to get
            // their text to disk before master reads them.
            imapd.close();
            services.close();
            // These files are newer than the chown in prepareCyrus(), so they need one of their
            // own.
            if (::geteuid() == 0)
                ProgramRunner("chown", {"cyrus:mail", imapd.fileName(), services.fileName()}).run();
            // The configuration and the pid file lie in the server's own folder, which keeps it
            // apart from a Cyrus that the system itself may run.
            up = launch(kCyrusBin + "master",
                        {"-C", m_dir.filePath("imapd.conf"), "-M", m_dir.filePath("cyrus.conf"),
                         "-p", m_dir.filePath("run/master.pid"), "-D"},
                        error);
            // Where another server answers on one of its ports, it tries
            // other ports.
            if (up && (!answersAsItself() || !makeCyrusUser(error))) {
                // The old process has to be gone before the next attempt can start another one in
                // m_process.
                stop();
                up = false;
                // makeCyrusUser() may have left a text here. If it stayed, a next launch that gets
                // no answer would count as final and the third attempt would be lost.
                error.clear();
                continue;
            }
        } else {
            // The principal's own home sets (calendars/, contacts/) stay out
            // of /alice/, where the tests make their collections.
            up = launch("xandikos",
                        {"-d", m_dir.filePath("root"), "--autocreate", "-l", "127.0.0.1", "-p",
                         QString::number(m_port), "--current-user-principal", "/owner/"},
                        error);
            // MKCOL and MKCALENDAR do not make missing parents, so /alice/ has to exist before the
            // tests make collections below it. 201 is "Created".
            if (up && HttpCall("MKCOL", url("/alice/")).status != 201) {
                error = "xandikos does not make the folder /alice/";
                return false;
            }
        }
        if (up)
            return true;
        // A text in `error` stands for a failure that another port would not cure.
        if (!error.isEmpty())
            return false;
    }
    // No attempt got an answer. The last 2000 bytes of the log belong to the latest output, where
    // the reason is most likely to be found.
    QFile log(m_dir.filePath("server.log"));
    log.open(QIODevice::ReadOnly);
    error = QString(name()) + " does not answer: " + QString::fromUtf8(log.readAll().right(2000));
    return false;
}

// Can be called repeatedly: launch(), start() and the destructor may each do so, and without a
// running process it returns at once. It asks the process to end, waits up to 10 seconds, and then
// kills it.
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

// The path must begin with a slash, as it follows the port directly. It is inserted last, so a
// "%20" in it is not taken for a place marker by a further arg().
QUrl DavTestServer::url(const QString& path) const
{
    const char* scheme = m_certificate.isEmpty() ? "http" : "https";
    return QUrl(QString("%1://127.0.0.1:%2%3").arg(scheme).arg(m_port).arg(path));
}

// The calendar flag matters for Cyrus alone, which keeps calendars and address books in separate
// trees. For "work" the others give /alice/work/ in both cases.
QUrl DavTestServer::collectionUrl(bool calendar, const QString& name) const
{
    if (m_kind == DavServerKind::Cyrus)
        return url(
            QString(calendar ? "/dav/calendars/user/alice/" : "/dav/addressbooks/user/alice/") +
            name + "/");
    return url("/alice/" + name + "/");
}

// Xandikos's path has to match the --current-user-principal argument in start().
QUrl DavTestServer::principalUrl() const
{
    return url(m_kind == DavServerKind::Cyrus      ? "/dav/principals/user/alice/"
               : m_kind == DavServerKind::Xandikos ? "/owner/"
                                                   : "/alice/");
}

// For Xandikos this is not the parent of what makeCalendar() makes, which lies below /alice/. For
// the other two it is.
QUrl DavTestServer::calendarHomeUrl() const
{
    return url(m_kind == DavServerKind::Cyrus      ? "/dav/calendars/user/alice/"
               : m_kind == DavServerKind::Xandikos ? "/owner/calendars/"
                                                   : "/alice/");
}

// Returns an empty URL unless the server answers 201, so a name that is already taken does not
// yield the existing calendar.
QUrl DavTestServer::makeCalendar(const QString& name)
{
    const QUrl u = collectionUrl(true, name);
    return HttpCall("MKCALENDAR", u).status == 201 ? u : QUrl();
}

QUrl DavTestServer::makeAddressBook(const QString& name)
{
    const QUrl u = collectionUrl(false, name);
    // The resource type in the body makes this an address book; a MKCOL without a body would make
    // a plain collection.
    const QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?>
<mkcol xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><set><prop>
<resourcetype><collection/><C:addressbook/></resourcetype></prop></set></mkcol>)";
    return HttpCall("MKCOL", u, body, {{"Content-Type", "application/xml"}}).status == 201 ? u
                                                                                           : QUrl();
}
