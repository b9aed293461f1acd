// natport's server commands against a small stand-in server in this process,
// for the answers a real server cannot be made to give: failures, broken
// XML, a connection that stalls, and Digest authentication.

#include "NatportRun.h"
#include "console/ExitStatus.h"
#include "dav/DavClient.h"
#include "dav/DavSession.h"

#include <QCryptographicHash>
#include <QMap>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace natport;

namespace {

struct SeenRequest
{
    QByteArray method;
    QByteArray path;
    QByteArray head; // the request line and headers
    QByteArray body;
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// An HTTP/1.1 server on 127.0.0.1 that answers each request with what the
// test's handler returns; an empty answer is no answer at all (a stall).
class StandIn
{
public:
    using Handler = std::function<QByteArray(const SeenRequest&)>;
    explicit StandIn(Handler handler) : m_handler(std::move(handler))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this]() {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const
    {
        return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    QList<SeenRequest> seen;

private:
    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
            *buffer += socket->readAll();
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                SeenRequest r;
                r.head = buffer->left(end);
                const QList<QByteArray> first = r.head.left(r.head.indexOf("\r\n")).split(' ');
                r.method = first.value(0);
                r.path = first.value(1);
                const qsizetype length = r.header("Content-Length").toLongLong();
                if (buffer->size() < end + 4 + length)
                    return;
                r.body = buffer->mid(end + 4, length);
                buffer->remove(0, end + 4 + length);
                seen.append(r);
                const QByteArray answer = m_handler(r);
                if (!answer.isEmpty())
                    socket->write(answer);
            }
        });
    }

    QTcpServer m_server;
    Handler m_handler;
};

QByteArray Answer(const QByteArray& status, const QByteArray& body = {},
                  const QByteArray& extraHeaders = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nContent-Type: application/xml\r\n" + extraHeaders + "\r\n" + body;
}

QByteArray CalendarType()
{
    return R"(<?xml version="1.0"?><multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
<response><href>/cal/</href><propstat><prop><resourcetype><collection/><C:calendar/></resourcetype>
</prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";
}

QByteArray EmptyListing()
{
    return R"(<?xml version="1.0"?><multistatus xmlns="DAV:"><response><href>/cal/</href>
<propstat><prop><resourcetype><collection/></resourcetype><getetag>"c"</getetag></prop>
<status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";
}

// A calendar at /cal/ whose PROPFIND answers are the usual ones unless the
// case's own answer for the method (and Depth) is given.
// For an address book, the calendar's type is turned into one's.
StandIn::Handler Collection(const QByteArray& typeAnswer, const QByteArray& listingAnswer,
                            const bool& addressBook)
{
    return [=, &addressBook](const SeenRequest& r) -> QByteArray {
        if (r.method == "PROPFIND" && r.header("Depth") == "0") {
            if (!addressBook || !typeAnswer.startsWith("HTTP/1.1 207"))
                return typeAnswer;
            const qsizetype split = typeAnswer.indexOf("\r\n\r\n");
            QByteArray body = typeAnswer.mid(split + 4);
            body.replace("urn:ietf:params:xml:ns:caldav", "urn:ietf:params:xml:ns:carddav")
                .replace("C:calendar", "C:addressbook");
            QByteArray head = typeAnswer.left(split);
            const QByteArray status = head.left(head.indexOf("\r\n")).mid(9);
            return Answer(status, body);
        }
        return listingAnswer; // the listing, or the cards (REPORT)
    };
}

QByteArray Md5Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// The value of `name` in a Digest Authorization header.
QByteArray DigestField(const QByteArray& header, const QByteArray& name)
{
    const QRegularExpression field(QString::fromLatin1(name) + "=(\"([^\"]*)\"|([^,\\s]*))");
    const QRegularExpressionMatch m = field.match(QString::fromLatin1(header));
    return (m.captured(2).isEmpty() ? m.captured(3) : m.captured(2)).toLatin1();
}

} // namespace

class TestNatportDavStandIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void failures_data();
    void failures();
    void someUploadsFail();
    void uploadsWithoutEtag();
    void stateThatCannotBeKept();
    void digest();
    void basicOnlyWhenAsked();
    void certificateRefused();
    void passwordOfTheRealProgram_data();
    void passwordOfTheRealProgram();
    void passwordAskedWithoutEcho();
    void interruptAtPasswordGivesTheEchoBack();
};

void TestNatportDavStandIn::initTestCase()
{
    DavSessionSeams().credentialSources = []() {
        CredentialSources s;
        s.environmentSet = true;
        s.environmentPassword = "Pa55:word";
        return s;
    };
}

void TestNatportDavStandIn::init()
{
    DavClientTuning().stallMilliseconds = 30000;
}

void TestNatportDavStandIn::cleanupTestCase()
{
    DavClientTuning() = DavTuning();
    DavSessionSeams() = DavSeams();
}

void TestNatportDavStandIn::failures_data()
{
    QTest::addColumn<QByteArray>("typeAnswer");
    QTest::addColumn<QByteArray>("listingAnswer");
    QTest::addColumn<QString>("message");       // %1: the URL, %2: the port
    QTest::addColumn<QString>("importMessage"); // when import --from says otherwise
    const QByteArray ok = Answer("207 Multi-Status", CalendarType());
    QTest::newRow("500") << Answer("500 Internal Server Error") << QByteArray()
                         << "the server at 127.0.0.1 failed on %1 (500 Internal Server Error)"
                         << QString();
    QTest::newRow("503 on the listing")
        << ok << Answer("503 Service Unavailable")
        << "the server at 127.0.0.1 failed on %1 (503 Service Unavailable)" << QString();
    QTest::newRow("403") << Answer("403 Forbidden") << QByteArray()
                         << "the server refuses access to %1 (403 Forbidden)" << QString();
    QTest::newRow("405: no WebDAV here") << Answer("405 Method Not Allowed") << QByteArray()
                                         << "%1 is not a calendar or address book (405 Method "
                                            "Not Allowed)"
                                         << QString();
    QTest::newRow("415") << Answer("415 Unsupported Media Type") << QByteArray()
                         << "%1 is not a calendar or address book (415 Unsupported Media Type)"
                         << QString();
    QTest::newRow("a plain folder")
        << Answer("207 Multi-Status", QByteArray(EmptyListing())) << QByteArray()
        << "%1 is neither a calendar nor an address book" << QString();
    QTest::newRow("a redirect is not followed")
        << Answer("301 Moved Permanently", {}, "Location: https://elsewhere.example/cal/\r\n")
        << QByteArray()
        << "the server sends %1 on to https://elsewhere.example/cal/ (301 Moved Permanently); "
           "give that URL instead"
        << QString();
    QTest::newRow("the type is no XML")
        << Answer("207 Multi-Status", "<html>") << QByteArray()
        << "the server's answer about %1 is not valid WebDAV XML (line 1: Premature end of "
           "document.)"
        << QString();
    QTest::newRow("the listing is no XML")
        << ok
        << Answer("207 Multi-Status", R"(<multistatus xmlns="DAV:"><response><href>/cal/a</x>)")
        << "the server's listing of %1 is not valid WebDAV XML (line 1: Opening and ending tag "
           "mismatch.)"
        << "the server's cards of %1 are not valid WebDAV XML (line 1: Opening and ending tag "
           "mismatch.)";
    QTest::newRow("stalled") << QByteArray() << QByteArray()
                             << "the server at 127.0.0.1:%2 gave no answer for 0.25 seconds"
                             << QString();
    QTest::newRow("stalled on the listing")
        << ok << QByteArray() << "the server at 127.0.0.1:%2 gave no answer for 0.25 seconds"
        << QString();
}

void TestNatportDavStandIn::failures()
{
    QFETCH(QByteArray, typeAnswer);
    QFETCH(QByteArray, listingAnswer);
    QFETCH(QString, message);
    QFETCH(QString, importMessage);
    DavClientTuning().stallMilliseconds = 250;
    bool addressBook = false;
    StandIn server(Collection(typeAnswer, listingAnswer, addressBook));
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    const QString url = server.url("/cal/");
    const QString port = QUrl(url).port() > 0 ? QString::number(QUrl(url).port()) : QString();
    for (const QStringList& arguments : {QStringList{"publish", url, "--user", "ann"},
                                         QStringList{"import", "--from", url, "--user", "ann"}}) {
        server.seen.clear();
        addressBook = arguments.first() == "import";
        const RunResult r = RunNatportOn(arguments);
        QCOMPARE(r.status, int(ServerFailure));
        const QString expected = addressBook && !importMessage.isEmpty() ? importMessage : message;
        QCOMPARE(r.messages().last(), QString(expected).replace("%1", url).replace("%2", port));
        QCOMPARE(folder.read("Birthday.bdy"), before);
        for (const SeenRequest& seen : server.seen)
            QVERIFY(seen.method == "PROPFIND" || seen.method == "REPORT");
    }
}

void TestNatportDavStandIn::someUploadsFail()
{
    int puts = 0;
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        if (r.method == "PUT" && r.header("If-None-Match") == "*" && ++puts % 2 == 0)
            return Answer("500 Internal Server Error");
        return Answer("201 Created", {}, "ETag: \"e" + QByteArray::number(puts) + "\"\r\n");
    });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy",
                        {Entry("Ann", "Lee", 20, 12, 1970), Entry("Bob", "Marsh", 29, 2, 1992),
                         Entry("Cara", "Noon", 1, 1, 0), Entry("Dora", "Vale", 15, 6, 1985)});
    const RunResult r = RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"});
    QCOMPARE(r.status, int(ServerFailure));
    const QStringList messages = r.messages();
    QCOMPARE(messages.size(), 4);
    for (const QString& line : messages.mid(1, 2))
        QVERIFY2(line.contains(": the server at 127.0.0.1 failed on ") &&
                     line.endsWith("(500 Internal Server Error)") && line.contains("(entry "),
                 qPrintable(line));
    QCOMPARE(messages.last(), server.url("/cal/") + ": 2 created, 0 updated, 0 deleted, 0 left "
                                                    "alone, 2 failed; 0 unchanged");
}

// A calendar held in memory: PROPFIND lists what PUT stored, and PUT gives
// an ETag only when `etagOnPut` says so (some servers give none).
struct MemoryCalendar
{
    bool etagOnPut = true;
    QMap<QByteArray, QByteArray> etags; // by path
    int puts = 0;

    QByteArray operator()(const SeenRequest& r)
    {
        if (r.method == "PROPFIND") {
            if (r.header("Depth") == "0")
                return Answer("207 Multi-Status", CalendarType());
            QByteArray xml = R"(<?xml version="1.0"?><multistatus xmlns="DAV:">)";
            for (auto it = etags.constBegin(); it != etags.constEnd(); ++it)
                xml += "<response><href>" + it.key() + "</href><propstat><prop><getetag>" +
                       it.value() +
                       "</getetag><resourcetype/></prop><status>HTTP/1.1 200 "
                       "OK</status></propstat></response>";
            return Answer("207 Multi-Status", xml + "</multistatus>");
        }
        if (r.method == "PUT") {
            ++puts;
            const QByteArray etag = "\"v" + QByteArray::number(puts) + "\"";
            etags[r.path] = etag;
            return Answer("201 Created", {}, etagOnPut ? "ETag: " + etag + "\r\n" : QByteArray());
        }
        return Answer("405 Method Not Allowed");
    }
};

void TestNatportDavStandIn::uploadsWithoutEtag()
{
    MemoryCalendar calendar;
    calendar.etagOnPut = false;
    StandIn server([&](const SeenRequest& r) { return calendar(r); });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy",
                        {Entry("Ann", "Lee", 20, 12, 1970), Entry("Bob", "Marsh", 29, 2, 1992)});
    QCOMPARE(RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"}).status, int(Success));
    QCOMPARE(calendar.puts, 2);
    // The ETags came from a listing after the uploads: nothing to send now.
    const RunResult again = RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"});
    QCOMPARE(again.status, int(Success));
    QCOMPARE(calendar.puts, 2);
    QVERIFY2(again.messages().last().endsWith("0 failed; 2 unchanged"), again.err.constData());
}

void TestNatportDavStandIn::stateThatCannotBeKept()
{
    MemoryCalendar calendar;
    StandIn server([&](const SeenRequest& r) { return calendar(r); });
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    folder.write("not-a-folder", "x");
    qputenv("XDG_CACHE_HOME", folder.file("not-a-folder").toUtf8());
    const RunResult r = RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"});
    // Published all the same; the user learns what the next run will cost.
    QCOMPARE(r.status, int(Success));
    QCOMPARE(calendar.puts, 1);
    const QStringList messages = r.messages();
    QCOMPARE(messages.size(), 3);
    QVERIFY2(messages[1].startsWith("cannot keep what was published in ") &&
                 messages[1].endsWith("; the next publish compares every resource again"),
             qPrintable(messages[1]));
    QVERIFY(messages[2].endsWith("1 created, 0 updated, 0 deleted, 0 left alone, 0 failed; 0 "
                                 "unchanged"));
}

void TestNatportDavStandIn::digest()
{
    // A server that takes only Digest (RFC 7616 with MD5 and qop=auth).
    const QByteArray realm = "birthdays";
    const QByteArray nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
    int unauthorized = 0;
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        const QByteArray auth = r.header("Authorization");
        const QByteArray challenge = "WWW-Authenticate: Digest realm=\"" + realm + "\", nonce=\"" +
                                     nonce + "\", qop=\"auth\", algorithm=MD5\r\n";
        if (!auth.startsWith("Digest ")) {
            ++unauthorized;
            return Answer("401 Unauthorized", {}, challenge);
        }
        const QByteArray ha1 = Md5Hex("ann:" + realm + ":Pa55:word");
        const QByteArray ha2 = Md5Hex(r.method + ":" + DigestField(auth, "uri"));
        const QByteArray expected =
            Md5Hex(ha1 + ":" + nonce + ":" + DigestField(auth, "nc") + ":" +
                   DigestField(auth, "cnonce") + ":" + DigestField(auth, "qop") + ":" + ha2);
        if (DigestField(auth, "username") != "ann" || DigestField(auth, "response") != expected) {
            ++unauthorized;
            return Answer("401 Unauthorized", {}, challenge);
        }
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        return Answer("201 Created", {}, "ETag: \"x\"\r\n");
    });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const RunResult r = RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages().last(), server.url("/cal/") + ": 1 created, 0 updated, 0 deleted, 0 "
                                                        "left alone, 0 failed; 0 unchanged");
    QVERIFY(unauthorized >= 1);
    for (const SeenRequest& seen : server.seen)
        QVERIFY(!(seen.head + seen.body).contains("Pa55"));
}

void TestNatportDavStandIn::basicOnlyWhenAsked()
{
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.header("Authorization") != "Basic " + QByteArray("ann:Pa55:word").toBase64())
            return Answer("401 Unauthorized", {}, "WWW-Authenticate: Basic realm=\"x\"\r\n");
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        return Answer("201 Created", {}, "ETag: \"x\"\r\n");
    });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const RunResult r = RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"});
    QCOMPARE(r.status, int(Success));
    QVERIFY(!server.seen.isEmpty());
    QVERIFY(server.seen.first().header("Authorization").isEmpty());
    QVERIFY(!r.err.contains("Pa55"));
}

void TestNatportDavStandIn::certificateRefused()
{
    if (QStandardPaths::findExecutable("openssl").isEmpty())
        QSKIP("openssl is not installed: no certificate for the test server");
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                              dir.filePath("key.pem"), "-out", dir.filePath("cert.pem"), "-days",
                              "2", "-subj", "/CN=127.0.0.1"});
    QVERIFY(openssl.waitForFinished(60000));
    QCOMPARE(openssl.exitCode(), 0);
    QFile keyFile(dir.filePath("key.pem"));
    QFile certFile(dir.filePath("cert.pem"));
    QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    QSslServer server;
    server.setSslConfiguration(tls);
    QByteArray received;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&]() {
        while (QTcpSocket* socket = server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [&received, socket]() { received += socket->readAll(); });
    });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const QString url = QString("https://127.0.0.1:%1/cal/").arg(server.serverPort());
    const RunResult r = RunNatportOn({"publish", url, "--user", "ann"});
    QCOMPARE(r.status, int(ServerFailure));
    QCOMPARE(r.messages().size(), 1);
    const QString message = r.messages().first();
    QVERIFY2(message.startsWith("the certificate of 127.0.0.1 is not accepted: ") &&
                 message.contains("self-signed"),
             qPrintable(message));
    // Nothing went over the connection: no request, no password.
    QVERIFY(received.isEmpty());
}

void TestNatportDavStandIn::passwordOfTheRealProgram_data()
{
    QTest::addColumn<QByteArray>("netrc"); // empty: none
    QTest::addColumn<bool>("variable");
    QTest::addColumn<QStringList>("user");
    QTest::newRow("~/.netrc with the login")
        << QByteArray("machine 127.0.0.1 login ann password Pa55:word\n") << false << QStringList();
    QTest::newRow("~/.netrc for the user given")
        << QByteArray("machine other.example login ann password wrong\n"
                      "machine 127.0.0.1\n  login ann\n  password Pa55:word\n")
        << false << QStringList{"--user", "ann"};
    QTest::newRow("NATPORT_PASSWORD") << QByteArray() << true << QStringList{"--user", "ann"};
}

void TestNatportDavStandIn::passwordOfTheRealProgram()
{
    QFETCH(QByteArray, netrc);
    QFETCH(bool, variable);
    QFETCH(QStringList, user);
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.header("Authorization") != "Basic " + QByteArray("ann:Pa55:word").toBase64())
            return Answer("401 Unauthorized", {}, "WWW-Authenticate: Basic realm=\"x\"\r\n");
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        return Answer("201 Created", {}, "ETag: \"x\"\r\n");
    });
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    QTemporaryDir home;
    if (!netrc.isEmpty()) {
        QFile file(home.filePath(".netrc"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(netrc);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.remove("NATPORT_PASSWORD");
    if (variable)
        env.insert("NATPORT_PASSWORD", "Pa55:word");
    QProcess natport;
    natport.setProcessEnvironment(env);
    natport.setWorkingDirectory(folder.path());
    natport.setStandardInputFile(QProcess::nullDevice());
    const QStringList arguments = QStringList{"publish", server.url("/cal/")} + user;
    // This process serves the requests while natport runs.
    QEventLoop loop;
    QObject::connect(&natport, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    natport.start(NATPORT_PROGRAM, arguments);
    QVERIFY(natport.waitForStarted());
    loop.exec();
    QCOMPARE(natport.state(), QProcess::NotRunning);
    const QByteArray err = natport.readAllStandardError();
    QCOMPARE(natport.exitCode(), 0);
    QVERIFY2(err.contains(": 1 created, 0 updated"), err.constData());
    QVERIFY(!err.contains("Pa55") && !natport.readAllStandardOutput().contains("Pa55"));
    QVERIFY(QFileInfo(home.filePath("cache/korvane-birthdays")).isDir());
}

namespace {

// natport on a terminal of its own (script(1) runs the command on a new one),
// with `typed` typed only once the password is asked for, as a person would.
struct TerminalRun
{
    bool ended = false;
    bool typed = false;
    int exitCode = -1;
    QByteArray seen;
};

TerminalRun RunOnTerminal(const QString& folder, const QString& command, const QByteArray& typed)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("SHELL", "/bin/sh");
    env.remove("NATPORT_PASSWORD");
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.setWorkingDirectory(folder);
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    TerminalRun run;
    QEventLoop loop;
    QObject::connect(&terminal, &QProcess::readyReadStandardOutput, &terminal, [&]() {
        run.seen += terminal.readAllStandardOutput();
        if (!run.typed && run.seen.contains("Password for ann on 127.0.0.1: ")) {
            run.typed = true;
            terminal.write(typed);
        }
    });
    QObject::connect(&terminal, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    terminal.start("script", {"-qefc", command, "/dev/null"});
    if (!terminal.waitForStarted())
        return run;
    loop.exec();
    run.ended = terminal.state() == QProcess::NotRunning;
    if (!run.ended) {
        terminal.kill();
        terminal.waitForFinished();
    }
    run.seen += terminal.readAllStandardOutput();
    run.exitCode = terminal.exitCode();
    return run;
}

} // namespace

void TestNatportDavStandIn::passwordAskedWithoutEcho()
{
    if (QStandardPaths::findExecutable("script").isEmpty())
        QSKIP("script (util-linux) is not installed: no terminal for natport");
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.header("Authorization") != "Basic " + QByteArray("ann:Pa55:word").toBase64())
            return Answer("401 Unauthorized", {}, "WWW-Authenticate: Basic realm=\"x\"\r\n");
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        return Answer("201 Created", {}, "ETag: \"x\"\r\n");
    });
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const TerminalRun run =
        RunOnTerminal(folder.path(),
                      QString("%1 publish %2 --user ann").arg(NATPORT_PROGRAM, server.url("/cal/")),
                      "Pa55:word\n");
    QVERIFY2(run.ended, run.seen.constData());
    QVERIFY2(run.typed, run.seen.constData());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.seen.contains(": 1 created, 0 updated"), run.seen.constData());
    QVERIFY2(!run.seen.contains("Pa55"), run.seen.constData());
}

void TestNatportDavStandIn::interruptAtPasswordGivesTheEchoBack()
{
    if (QStandardPaths::findExecutable("script").isEmpty() ||
        QStandardPaths::findExecutable("stty").isEmpty())
        QSKIP("script (util-linux) or stty is not installed: no terminal for natport");
    StandIn server([&](const SeenRequest&) -> QByteArray {
        return Answer("401 Unauthorized", {}, "WWW-Authenticate: Basic realm=\"x\"\r\n");
    });
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    // What the terminal is left like is what stty says right after natport.
    const TerminalRun run = RunOnTerminal(folder.path(),
                                          QString("%1 publish %2 --user ann; echo after; stty -a")
                                              .arg(NATPORT_PROGRAM, server.url("/cal/")),
                                          "Pa\x03");
    QVERIFY2(run.ended, run.seen.constData());
    QVERIFY2(run.typed, run.seen.constData());
    QVERIFY2(!run.seen.contains(": 0 created"), run.seen.constData());
    const qsizetype after = run.seen.indexOf("after");
    QVERIFY2(after >= 0, run.seen.constData());
    const QByteArray settings = run.seen.mid(after);
    const QList<QByteArray> words = settings.simplified().split(' ');
    for (const QByteArray flag : {"echo", "isig", "icanon"})
        QVERIFY2(words.contains(flag) && !words.contains("-" + flag), settings.constData());
}

QTEST_GUILESS_MAIN(TestNatportDavStandIn)
#include "tst_natport_dav_standin.moc"
