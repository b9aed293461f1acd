// How natport logs in to a real server when nobody is at a terminal: a
// password kept in the desktop's keyring (a real Secret Service,
// gnome-keyring, on a session bus of the test's own, read back by
// secret-tool), no password at all, and a server's own certificate.
#include "DataFolder.h"
#include "DavTestServer.h"
#include "NatportRun.h"
#include "ProgramRunner.h"
#include "console/ExitStatus.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace natport;

namespace {

// Runs the real natport program without a terminal against a local Radicale server and checks
// where it finds a password and which certificate it accepts. initTestCase() brings up a private
// session bus, a keyring on it and the server with one calendar, which the tests share;
// cleanupTestCase() stops the keyring and the bus. The tests get their environment from
// userEnvironment(), add a password variable where one is wanted, and pass it to RunProgram(),
// which returns the exit status and the error text. The keyring keeps its contents from one test
// to the next.
struct ProgramRun
{
    // Stays -1 when the program did not end; err then begins with "natport did not end".
    int status = -1;
    QString err;
};

// The real program, in a session of its own, so that it has no terminal to
// ask on; its standard input is closed. It works on the folder's data file.
ProgramRun RunProgram(const QStringList& arguments, const QProcessEnvironment& env,
                      const QString& folder)
{
    // The data file is a bare name added to the arguments of each run, so the folder set on the
    // next line decides which file is meant.
    ProgramRunner natport(NATPORT_PROGRAM, arguments + QStringList{"--file", "Birthday.bdy"});
    natport.folder(folder).withoutTerminal();
    // Exactly `env`: what it leaves out is left out.
    for (const QString& name : natport.environment().keys()) {
        // Names the runner starts with but `env` lacks are dropped first, then the values of `env`
        // are set. Setting alone would let a password variable from the tester's own shell
        // through. keys() returns a list of its own, so unsetting inside the loop does not disturb
        // it.
        if (!env.contains(name))
            natport.unset(name);
    }
    for (const QString& name : env.keys())
        natport.set(name, env.value(name));
    const ProgramResult run = natport.run();
    ProgramRun r;
    if (!run.ended) {
        r.err = "natport did not end: " + QString::fromUtf8(run.err);
        return r;
    }
    r.status = run.status;
    r.err = QString::fromUtf8(run.err);
    return r;
}

// Stops at the first program not found and names it in `missing`, which stays untouched when the
// result is true.
bool Installed(const QStringList& programs, QString& missing)
{
    for (const QString& p : programs) {
        if (QStandardPaths::findExecutable(p).isEmpty()) {
            missing = p;
            return false;
        }
    }
    return true;
}

} // namespace

class TestNatportLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void keptPasswordServesARunWithoutTerminal();
    void stalePasswordInTheKeyring();
    void noPasswordWithoutTerminal_data();
    void noPasswordWithoutTerminal();
    void ownCertificate();

private:
    // The environment of a user with an empty home, the test's session bus
    // and no password anywhere else.
    QProcessEnvironment userEnvironment() const;
    // On failure returns false with the reason in `error`; what was started by then is left for
    // cleanupTestCase() to stop.
    bool startKeyring(QString& error);

    // Holds the bus's configuration and socket and the XDG folders. It is declared before the
    // server and the keyring process, so it is destroyed after them and the folder outlasts both.
    QTemporaryDir m_home;
    DavTestServer m_radicale{DavServerKind::Radicale};
    QUrl m_calendar;
    QProcess m_keyring;
    // Read from the bus daemon's output. An environment made by userEnvironment() before that
    // carries no usable address.
    QString m_busAddress;
    // 0 means that no bus is known. cleanupTestCase() must not pass that on, since "kill 0"
    // signals the whole process group, the test included.
    qint64 m_busPid = 0;
};

// Returns a new copy on each call, so a test can add NATPORT_PASSWORD to its own without affecting
// later runs. The variable is removed here because the runner's environment may have brought it
// along.
QProcessEnvironment TestNatportLogin::userEnvironment() const
{
    QProcessEnvironment env = ProgramRunner(NATPORT_PROGRAM).home(m_home.path()).environment();
    env.remove("NATPORT_PASSWORD");
    env.remove("DISPLAY");
    env.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
    env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    env.insert("XDG_DATA_HOME", m_home.filePath("data"));
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    return env;
}

// The order is fixed: the bus must run and its address be stored before the keyring's environment
// is made, and the keyring must answer before a test may use it.
bool TestNatportLogin::startKeyring(QString& error)
{
    // A session bus that starts no service by itself: the one keyring on it
    // is the test's.
    QFile config(m_home.filePath("bus.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        error = "cannot write the bus's configuration";
        return false;
    }
    // With unix:dir the daemon picks the socket's name itself inside the home folder, which is why
    // the address is read back from its output below.
    config.write(QString("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                         "<auth>EXTERNAL</auth><policy context=\"default\">"
                         "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                     .arg(m_home.path())
                     .toUtf8());
    // Closing writes out what is still buffered; the daemon would otherwise read an incomplete
    // file.
    config.close();
    QProcess bus;
    bus.setProcessEnvironment(userEnvironment());
    // With --fork the started process exits once the daemon runs in the background, so
    // waitForFinished() returns and the daemon outlives `bus`. QProcess then no longer controls
    // it, hence the printed process id.
    bus.start("dbus-daemon", {"--config-file=" + config.fileName(), "--fork", "--print-address=1",
                              "--print-pid=1"});
    if (!bus.waitForFinished(20000) || bus.exitCode() != 0) {
        error = "dbus-daemon did not start";
        return false;
    }
    const QStringList lines =
        QString::fromUtf8(bus.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The address is expected on the first line and the process id on the second.
    if (lines.size() < 2) {
        error = "dbus-daemon gave no address";
        return false;
    }
    m_busAddress = lines[0].trimmed();
    m_busPid = lines[1].trimmed().toLongLong();
    // The login keyring, made and unlocked with the test's password.
    m_keyring.setProcessEnvironment(userEnvironment());
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // In the foreground the daemon stays a child of m_keyring, so cleanupTestCase() can end it
    // through that object.
    m_keyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!m_keyring.waitForStarted(20000)) {
        error = "gnome-keyring-daemon did not start";
        return false;
    }
    // The daemon takes the password from its standard input up to the end, so the channel is
    // closed once the bytes are written.
    m_keyring.write("keyring-test-password");
    m_keyring.waitForBytesWritten(5000);
    m_keyring.closeWriteChannel();
    // Having started does not mean being reachable on the bus yet. Up to 100 probes with 100 ms
    // between them give the daemon at least ten seconds.
    for (int i = 0; i < 100; ++i) {
        QProcess probe;
        probe.setProcessEnvironment(userEnvironment());
        probe.start("secret-tool", {"search", "xdg:schema", "none"});
        // The search is for something nobody stored, so finding nothing (status 1) is as good an
        // answer as 0. "not provided" is the bus's own error while no service owns the keyring's
        // name.
        if (probe.waitForFinished(5000) && probe.exitCode() <= 1 &&
            !probe.readAllStandardError().contains("not provided"))
            return true;
        QThread::msleep(100);
    }
    error = "the keyring does not answer on the session bus";
    return false;
}

void TestNatportLogin::initTestCase()
{
    QString missing;
    // Qt Test runs none of the test functions after a skip in initTestCase(), so one missing
    // program skips the whole class.
    if (!Installed({"radicale", "dbus-daemon", "gnome-keyring-daemon", "secret-tool", "openssl"},
                   missing))
        QSKIP(qPrintable(missing + " is not installed"));
    QVERIFY(m_home.isValid());
    QString error;
    QVERIFY2(startKeyring(error), qPrintable(error));
    // makeCalendar() below needs the server running.
    QVERIFY2(m_radicale.start(error), qPrintable(error));
    m_calendar = m_radicale.makeCalendar("birthdays");
    QVERIFY(!m_calendar.isEmpty());
}

void TestNatportLogin::cleanupTestCase()
{
    // The two checks cover a start that got only part of the way, with no keyring or no bus to
    // stop.
    if (m_keyring.state() == QProcess::Running) {
        m_keyring.terminate();
        m_keyring.waitForFinished(5000);
    }
    if (m_busPid > 0)
        QProcess::execute("kill", {QString::number(m_busPid)});
}

// Three steps build on one another: a publish with the password in the environment stores it,
// secret-tool reads it back, and a sync without the variable has to get it from the keyring.
void TestNatportLogin::keptPasswordServesARunWithoutTerminal()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    QProcessEnvironment env = userEnvironment();
    env.insert("NATPORT_PASSWORD", "secret");
    const ProgramRun saved =
        RunProgram({"publish", m_calendar.toString(), "--user", "alice", "--save-password"}, env,
                   folder.path());
    QVERIFY2(saved.status == Success, qPrintable(saved.err));
    QVERIFY2(saved.err.contains("the password of alice on 127.0.0.1 is kept in the keyring"),
             qPrintable(saved.err));

    // Another client of the keyring finds it under the server and the user.
    QProcess lookup;
    lookup.setProcessEnvironment(userEnvironment());
    lookup.start("secret-tool", {"lookup", "xdg:schema", "org.korvane_birthdays.Server", "server",
                                 "127.0.0.1", "user", "alice"});
    QVERIFY(lookup.waitForFinished(20000));
    // The comparison is exact, so a line end stored along with the password would fail it.
    QCOMPARE(lookup.readAllStandardOutput(), QByteArray("secret"));

    // A timer's run: no terminal, no variable, no .netrc.
    folder.writeRecords("Birthday.bdy",
                        {Entry("Ann", "Lee", 20, 12, 1970), Entry("Bob", "Marsh", 1, 2, 1980)});
    // A fresh environment, without the variable that the first run had. Success therefore depends
    // on the kept password.
    const ProgramRun later = RunProgram({"sync", m_calendar.toString(), "--user", "alice"},
                                        userEnvironment(), folder.path());
    QVERIFY2(later.status == Success, qPrintable(later.err));
    // Ann went out with the publish above, so Bob alone is new.
    QVERIFY2(later.err.contains("sent 1 created"), qPrintable(later.err));
}

// The password changed on the server since it was kept: the refusal says
// where the password came from, and --save-password asks for the new one
// rather than taking the old one again.
void TestNatportLogin::stalePasswordInTheKeyring()
{
    // Storing under the same schema, server and user replaces a password kept there, so the test
    // works whether or not an earlier one left an entry.
    QProcess store;
    store.setProcessEnvironment(userEnvironment());
    store.start("secret-tool",
                {"store", "--label=old", "xdg:schema", "org.korvane_birthdays.Server", "server",
                 "127.0.0.1", "user", "alice"});
    QVERIFY(store.waitForStarted());
    store.write("stale");
    // secret-tool reads the password up to the end of its input and would wait without this.
    store.closeWriteChannel();
    QVERIFY(store.waitForFinished(20000));
    QCOMPARE(store.exitCode(), 0);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});

    const ProgramRun refused = RunProgram({"sync", m_calendar.toString(), "--user", "alice"},
                                          userEnvironment(), folder.path());
    QCOMPARE(refused.status, int(ServerFailure));
    QVERIFY2(refused.err.contains("with the password kept in the keyring") &&
                 refused.err.contains("--save-password"),
             qPrintable(refused.err));

    // With no variable and no terminal there is nowhere to get a new password from. The run must
    // stop there rather than send "stale" once more.
    const ProgramRun notTakenAgain =
        RunProgram({"sync", m_calendar.toString(), "--user", "alice", "--save-password"},
                   userEnvironment(), folder.path());
    QCOMPARE(notTakenAgain.status, int(ServerFailure));
    QVERIFY2(notTakenAgain.err.contains("no password for alice on 127.0.0.1"),
             qPrintable(notTakenAgain.err));

    QProcessEnvironment env = userEnvironment();
    env.insert("NATPORT_PASSWORD", "secret");
    const ProgramRun renewed = RunProgram(
        {"sync", m_calendar.toString(), "--user", "alice", "--save-password"}, env, folder.path());
    QVERIFY2(renewed.status == Success, qPrintable(renewed.err));
    // This run would be refused like the first one if "stale" were still in the keyring, so its
    // success shows that the run before replaced it.
    const ProgramRun later = RunProgram({"sync", m_calendar.toString(), "--user", "alice"},
                                        userEnvironment(), folder.path());
    QVERIFY2(later.status == Success, qPrintable(later.err));
}

void TestNatportLogin::noPasswordWithoutTerminal_data()
{
    QTest::addColumn<bool>("keyring");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("said"); // beside "no password for USER on 127.0.0.1"
    // The keyring answers but has nothing for this user, so the message points to the option that
    // would store a password.
    QTest::newRow("the keyring holds none for the user") << true << "carol"
                                                         << "--save-password";
    // Earlier tests store a password for alice; here it is out of reach because the bus cannot be
    // contacted, and the message has to say that.
    QTest::newRow("no keyring in the session") << false << "alice"
                                               << "the keyring could not be asked: ";
}

void TestNatportLogin::noPasswordWithoutTerminal()
{
    QFETCH(bool, keyring);
    QFETCH(QString, user);
    QFETCH(QString, said);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    QProcessEnvironment env = userEnvironment();
    // No socket is made at this path, so connecting to the bus fails.
    if (!keyring)
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home.filePath("no-bus"));
    const ProgramRun r =
        RunProgram({"sync", m_calendar.toString(), "--user", user}, env, folder.path());
    QCOMPARE(r.status, int(ServerFailure));
    QVERIFY2(r.err.contains(QString("no password for %1 on 127.0.0.1").arg(user)) &&
                 r.err.contains(said),
             qPrintable(r.err));
    // A prompt would begin with a capital letter. contains() minds the case, so the "no password
    // for" expected above does not match.
    QVERIFY2(!r.err.contains("Password for"), qPrintable(r.err));
}

void TestNatportLogin::ownCertificate()
{
    QTemporaryDir dir;
    // The certificate names the address as an IP in subjectAltName because the server is reached
    // by address, not by host name. It is self-signed, so the same file can later serve as the
    // authority.
    const ProgramResult openssl =
        ProgramRunner("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                       dir.filePath("key.pem"), "-out", dir.filePath("cert.pem"), "-days", "2",
                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"})
            .timeout(60000)
            .run();
    QVERIFY2(openssl.ended, qPrintable(openssl.failure()));
    QCOMPARE(openssl.status, 0);
    const ProgramResult fingerprint =
        ProgramRunner("openssl", {"x509", "-noout", "-fingerprint", "-sha256", "-in",
                                  dir.filePath("cert.pem")})
            .timeout(20000)
            .run();
    QVERIFY2(fingerprint.ended, qPrintable(fingerprint.failure()));
    // "sha256 Fingerprint=AB:CD:..."
    const QString expected = fingerprint.text().section(u'=', 1).trimmed();
    // SHA-256 gives 32 bytes: 64 hexadecimal digits and 31 colons make 95 characters.
    QVERIFY(expected.size() == 95);

    DavTestServer server(DavServerKind::Radicale);
    server.useTls(dir.filePath("cert.pem"), dir.filePath("key.pem"));
    QString error;
    QVERIFY2(server.start(error), qPrintable(error));
    const QUrl calendar = server.makeCalendar("birthdays");
    QVERIFY(calendar.scheme() == u"https");
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    QProcessEnvironment env = userEnvironment();
    env.insert("NATPORT_PASSWORD", "secret");

    // The password in `env` is the right one, so it is the certificate that has to cause the
    // refusal.
    const ProgramRun refused =
        RunProgram({"publish", calendar.toString(), "--user", "alice"}, env, folder.path());
    QCOMPARE(refused.status, int(ServerFailure));
    QVERIFY2(refused.err.contains("the certificate of 127.0.0.1 is not accepted: ") &&
                 refused.err.contains("its SHA-256 fingerprint is " + expected) &&
                 refused.err.contains("--ca-file"),
             qPrintable(refused.err));

    const ProgramRun trusted = RunProgram(
        {"publish", calendar.toString(), "--user", "alice", "--ca-file", dir.filePath("cert.pem")},
        env, folder.path());
    QVERIFY2(trusted.status == Success, qPrintable(trusted.err));
    // One created also shows that the refused run had left nothing on the server.
    QVERIFY2(trusted.err.contains("1 created"), qPrintable(trusted.err));
    // The certificate file is kept with the calendar: a run from what is
    // kept trusts it again.
    const ProgramRun kept = RunProgram({"publish"}, env, folder.path());
    QVERIFY2(kept.status == Success, qPrintable(kept.err));
    QVERIFY2(kept.err.contains("using what is kept") && kept.err.contains("0 created"),
             qPrintable(kept.err));

    // key.pem is a PEM file but holds a key. This counts as a wrong argument, hence UsageError and
    // not ServerFailure.
    const ProgramRun noPem = RunProgram(
        {"publish", calendar.toString(), "--user", "alice", "--ca-file", dir.filePath("key.pem")},
        env, folder.path());
    QCOMPARE(noPem.status, int(UsageError));
    QVERIFY2(noPem.err.contains("holds no PEM certificate"), qPrintable(noPem.err));
}

QTEST_GUILESS_MAIN(TestNatportLogin)
#include "tst_natport_login.moc"
