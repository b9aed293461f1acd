// natport publish and sync find, choose, make and keep their collections on
// real servers (every case runs on Radicale, Xandikos and Cyrus), starting
// from any URL on the server; vdirsyncer, as a phone does, finds what
// natport made from the server's address alone.

#include "DavServers.h"
#include "NatportRun.h"
#include "PhoneCopy.h"
#include "SavedVariables.h"
#include "console/ExitStatus.h"
#include "dav/DavClient.h"
#include "dav/DavSession.h"
#include "dav/KeptCollections.h"
#include "dav/PublishStateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

using namespace natport;

namespace {

// Four entries that most cases write to a new data file. The counts expected below, such as "4
// created" and "publishing 4 entries", come from this list, so it can't grow or shrink without
// them. The numbers are day, month, year; a leap day and an entry with year 0 go through every
// publish too.
QList<BirthdayRecord> Fixture()
{
    return {Entry("Ann", "Lee", 20, 12, 1970), Entry("Bob", "Marsh", 29, 2, 1992),
            Entry("Cara", "Noon", 1, 1, 0), Entry("Dora", "Vale", 15, 6, 1985)};
}

// The URL a "made the calendar ... at URL" message names; empty if none.
QString MadeAt(const QStringList& messages, const QString& kind)
{
    // The anchors make the whole line match, and the greedy .* runs to the last quote before " at
    // ", so a quote inside the name doesn't cut it short. kind goes into the pattern unescaped,
    // which works for "calendar" and "address book" because neither holds a special character.
    const QRegularExpression made("^made the " + kind + " \".*\" at (\\S+)$");
    for (const QString& line : messages) {
        const QRegularExpressionMatch m = made.match(line);
        if (m.hasMatch())
            return m.captured(1);
    }
    // Callers use the empty result in two ways: after a first run it means that nothing was made
    // and the case fails, after a second run it is the wanted answer.
    return {};
}

} // namespace

// QtTest runs each case once for every server row of initTestCase_data(). A case runs natport
// through m_seams, reads from its messages the URLs it made, and looks at m_sent to see which
// requests that took. The cache and config folders are shared by all cases; what natport keeps is
// filed by data file, and each case has a new DataFolder.
class TestNatportDavDiscovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data();
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void madeByNameAndFoundAgain_data();
    void madeByNameAndFoundAgain();
    void listWithoutAChoice();
    void secondRunFromWhatIsKept();
    void keptCollectionMoved();
    void phoneFindsWhatNatportMade();
    void uidConflictNamesTheOtherCalendar();

private:
    // How the runs of natport here reach the servers, and the requests they sent by method.
    DavSeams m_seams;
    // Counts what natport sends and not what a case sends itself with HttpCall: the "{collection}"
    // row makes a calendar of its own and still expects one MKCALENDAR here.
    QHash<QByteArray, int> m_sent;
    DavTestServer& server();
    QString address() { return server().url("/").toString(); }
    // The calendars a case made, to go after it (Cyrus keeps an event's UID
    // unique among a user's calendars).
    void madeInThisCase(const QString& url) { m_made.append(url); }

    // Both folders last as long as the test object, so what one run writes there is found by the
    // next run of the same case.
    QTemporaryDir m_cache;
    QTemporaryDir m_config;
    // Built with the test object, thus before initTestCase() sets the two variables, so that
    // cleanupTestCase() has the earlier values to give back.
    const SavedVariables m_environment{"XDG_CACHE_HOME", "XDG_CONFIG_HOME"};
    DavServers m_servers;
    QStringList m_made;
};

void TestNatportDavDiscovery::initTestCase_data()
{
    DavServers::addRows();
}

void TestNatportDavDiscovery::initTestCase()
{
    // The index operator adds a method at its first request, so m_sent holds no entry for a method
    // that was not sent. The checks on its size() and keys() depend on that; value() reads without
    // adding.
    m_seams.requestSent = [this](const QByteArray& method) { ++m_sent[method]; };
    if (const QString missing = DavServers::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    // A skip or a failed check in initTestCase() keeps QtTest from running any case, so no case
    // has to ask whether the servers are up.
    QString error;
    QVERIFY2(m_servers.start(error), qPrintable(error));
    // Set before the first run, so that natport's state and kept settings land in the temporary
    // folders and not in those of the user who runs the tests.
    qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    // Each run gets its password as though the environment held it, which is why the command lines
    // below name only the user.
    m_seams.credentialSources = []() {
        CredentialSources s;
        s.environmentSet = true;
        s.environmentPassword = "secret";
        return s;
    };
}

void TestNatportDavDiscovery::cleanupTestCase()
{
    m_environment.restore();
}

DavTestServer& TestNatportDavDiscovery::server()
{
    return m_servers.current();
}

void TestNatportDavDiscovery::init()
{
    // A case that measures a later run clears the counts again just before that run.
    m_sent.clear();
}

// QtTest calls this after every row, also when a check ended the case halfway. For that reason a
// case notes a URL in m_made before it checks anything more about it.
void TestNatportDavDiscovery::cleanup()
{
    // The answers are not looked at: keptCollectionMoved() has already deleted its calendar by
    // now, and a second DELETE that fails does no harm.
    for (const QString& url : std::as_const(m_made))
        HttpCall("DELETE", QUrl(url));
    m_made.clear();
}

// The starts in braces are placeholders, as those URLs differ from server to server and are known
// only once the row's server is. QtTest multiplies the rows: each of the six starts runs on each
// server.
void TestNatportDavDiscovery::madeByNameAndFoundAgain_data()
{
    QTest::addColumn<QString>("start"); // a path on the server
    QTest::addColumn<QString>("name");
    QTest::newRow("from the server's address") << "/"
                                               << "From Address";
    QTest::newRow("from .well-known/caldav") << "/.well-known/caldav"
                                             << "From Caldav";
    QTest::newRow("from .well-known/carddav") << "/.well-known/carddav"
                                              << "From Carddav";
    QTest::newRow("from the principal") << "{principal}"
                                        << "From Principal";
    QTest::newRow("from the calendar home set") << "{home}"
                                                << "From Home";
    QTest::newRow("from another collection") << "{collection}"
                                             << "From Collection";
}

// The first run starts from the row's URL with two names the server doesn't have, so it must make
// both collections. The second starts from the server's address with the same names and must find
// those two, which shows that the starting URL had no influence on where they were made.
void TestNatportDavDiscovery::madeByNameAndFoundAgain()
{
    QFETCH(QString, start);
    QFETCH(QString, name);
    // Right for the starts that are real paths; the three placeholders replace it below.
    QString from = server().url(start).toString();
    if (start == "{principal}") {
        from = server().principalUrl().toString();
    } else if (start == "{home}") {
        from = server().calendarHomeUrl().toString();
    } else if (start == "{collection}") {
        // A calendar of its own to start from, in the home set.
        const QUrl other = server().calendarHomeUrl().resolved(QUrl("start-here/"));
        // 201 is Created. natport is then given this calendar's URL together with another name,
        // and must make a second calendar instead of publishing into this one.
        QCOMPARE(HttpCall("MKCALENDAR", other).status, 201);
        madeInThisCase(other.toString());
        from = other.toString();
    }
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    // One run names both: each is made, then published, as two runs would.
    RunResult r = RunNatportOn(
        {"publish", from, "--user", "alice", "--calendar", name, "--addressbook", name + " Cards"},
        m_seams);
    QCOMPARE(r.status, int(Success));
    const QString calendar = MadeAt(r.messages(), "calendar");
    const QString book = MadeAt(r.messages(), "address book");
    // Noted before the check on the next line, which may end the case; cleanup() then still
    // deletes whichever of the two was made.
    madeInThisCase(calendar);
    madeInThisCase(book);
    QVERIFY2(!calendar.isEmpty() && !book.isEmpty(), r.err.constData());
    // The whole line is compared, so an entry updated, failed or left alone would show as well. In
    // a new collection all 4 entries count as created.
    QVERIFY2(r.messages().contains(calendar + ": 4 created, 0 updated, 0 deleted, 0 left alone, "
                                              "0 failed; 0 unchanged"),
             r.err.constData());
    QVERIFY2(r.messages().contains(book + ": 4 created, 0 updated, 0 deleted, 0 left alone, 0 "
                                          "failed; 0 unchanged"),
             r.err.constData());
    // Exactly one request of each kind, so neither collection was made by trying in several
    // places.
    QCOMPARE(m_sent.value("MKCALENDAR"), 1);
    QCOMPARE(m_sent.value("MKCOL"), 1);
    // Made with their display names, in the user's home sets.
    const HttpAnswer shown =
        HttpCall("PROPFIND", QUrl(calendar),
                 R"(<propfind xmlns="DAV:"><prop><displayname/></prop></propfind>)",
                 {{"Depth", "0"}, {"Content-Type", "application/xml"}});
    // Depth 0 limits the answer to this one calendar and displayname is the only property asked
    // for, so the name can't come from a neighbouring collection.
    QVERIFY2(shown.body.contains(name.toUtf8()), shown.body.constData());

    // Found again by name from the server's address: nothing made, nothing sent.
    m_sent.clear();
    // The calendar's name is given in capitals, "FROM HOME" for "From Home", so the search by name
    // must ignore case. If it didn't, a second calendar would be made and the count below would be
    // 1.
    r = RunNatportOn({"sync", address(), "--user", "alice", "--calendar", name.toUpper(),
                      "--addressbook", name + " Cards"},
                     m_seams);
    QCOMPARE(r.status, int(Success));
    // A sum of two counts is 0 only if both are.
    QCOMPARE(m_sent.value("MKCALENDAR") + m_sent.value("MKCOL"), 0);
    QCOMPARE(m_sent.value("PUT") + m_sent.value("DELETE"), 0);
    QCOMPARE(MadeAt(r.messages(), "calendar"), QString());
    QVERIFY2(r.messages().contains(calendar + " is a calendar; publishing 4 entries as yearly "
                                              "events"),
             r.err.constData());
    QVERIFY2(r.messages().contains(book + " is an address book; publishing 4 entries as cards"),
             r.err.constData());
}

// The first run puts a calendar on the server so that there is something to list. The second gives
// neither a name nor a collection's URL and must stop after listing, with the server, the data
// file and the settings as they were.
void TestNatportDavDiscovery::listWithoutAChoice()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    RunResult r =
        RunNatportOn({"publish", address(), "--user", "alice", "--calendar", "Listed"}, m_seams);
    QCOMPARE(r.status, int(Success));
    const QString listed = MadeAt(r.messages(), "calendar");
    madeInThisCase(listed);
    // A second data file, because the choice made by the first run is kept for Birthday.bdy alone;
    // with that file natport would have had a calendar to go by.
    folder.writeRecords("Other.bdy", Fixture());
    const QByteArray before = folder.read("Other.bdy");
    m_sent.clear();
    r = RunNatportOn({"publish", address(), "--user", "alice", "--file", "Other.bdy"}, m_seams);
    QCOMPARE(r.status, int(UsageError));
    QCOMPARE(r.messages().last(), "choose with --calendar NAME or --addressbook NAME (a display "
                                  "name or the last part of the URL; a name that is not there is "
                                  "made); nothing was sent");
    // The kinds are padded to one width: "calendar" has 8 letters and gets 6 spaces, which makes
    // 14, as "address book" with 12 and 2 does.
    QVERIFY2(r.text().contains("calendar      \"Listed\"  " + listed + "\n"), r.out.constData());
    for (const QString& line : r.text().split('\n', Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith("calendar ") || line.startsWith("address book "),
                 qPrintable(line));
    // Every method seen must be PROPFIND, which only reads; one PUT or MKCALENDAR would appear as
    // a further key.
    for (const QByteArray& method : m_sent.keys())
        QCOMPARE(method, QByteArray("PROPFIND"));
    QCOMPARE(folder.read("Other.bdy"), before);
    // A refused run must not leave settings behind, or the next run would act on a choice nobody
    // made.
    QVERIFY(!QFileInfo::exists(KeptSettingsPath(DataFileKey(folder.file("Other.bdy")))));
}

// Follows the kept settings through their life: written by a publish, used by runs without a URL,
// replaced by a run with one, and removed by --forget. The calendar and the address book share the
// name "Kept", which is no clash because each name is looked up among collections of its own kind.
void TestNatportDavDiscovery::secondRunFromWhatIsKept()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    RunResult r = RunNatportOn(
        {"publish", address(), "--user", "alice", "--calendar", "Kept", "--addressbook", "Kept"},
        m_seams);
    QCOMPARE(r.status, int(Success));
    const QString calendar = MadeAt(r.messages(), "calendar");
    const QString book = MadeAt(r.messages(), "address book");
    madeInThisCase(calendar);
    madeInThisCase(book);

    // Kept for this data file: the user and the URLs, never the password,
    // in a file only the user may read, in a folder only the user may enter.
    const QString dataFile = DataFileKey(folder.file("Birthday.bdy"));
    const QString keptPath = KeptSettingsPath(dataFile);
    QFile keptFile(keptPath);
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    // Compared again further down, to show that runs from the kept settings don't rewrite them
    // with anything different.
    const QByteArray keptText = keptFile.readAll();
    QVERIFY(!keptText.contains("secret"));
    // In Qt's permission bits 0x0070 is read, write and execute for the group and 0x0007 the same
    // for others, so the mask must leave nothing.
    QCOMPARE(keptFile.permissions() & 0x0077, QFile::Permissions());
    QCOMPARE(QFile::permissions(QFileInfo(keptPath).absolutePath()) & 0x0077, QFile::Permissions());
    KeptSettings kept;
    QString error;
    QCOMPARE(LoadKeptSettings(keptPath, dataFile, kept, error), KeptLoad::Loaded);
    QCOMPARE(kept.user, "alice");
    QCOMPARE(kept.collections.size(), 2);
    // The order is part of what is tested: the calendar comes first, then the address book, and
    // the line natport prints names them in that order.
    QCOMPARE(kept.collections[0].url, calendar);
    QCOMPARE(kept.collections[1].url, book);

    // No URL, no user: what is kept, each in turn; the first sync works out
    // that nothing is to do, the next asks one question of each.
    const QString usedLine = "using what is kept for " + dataFile + ": the calendar " + calendar +
                             " and the address "
                             "book " +
                             book;
    r = RunNatportOn({"sync"}, m_seams);
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages().first(), usedLine);
    // Cleared between the two syncs, so that only the second is counted.
    m_sent.clear();
    r = RunNatportOn({"sync"}, m_seams);
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages().first(), usedLine);
    QCOMPARE(m_sent.value("PROPFIND"), 2);
    // size() is the number of different methods, so with the line above the whole run was two
    // PROPFINDs, one for each collection.
    QCOMPARE(m_sent.size(), 1);
    QVERIFY2(r.messages().last().startsWith(book + ": sent 0 created, 0 updated, 0 deleted"),
             r.err.constData());
    QCOMPARE(keptFile.fileName(), keptPath);
    // Opened anew because the first readAll() left the position at the end; this also reads
    // whatever file now has that path.
    keptFile.close();
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), keptText);
    keptFile.close();

    // A URL given replaces what is kept.
    r = RunNatportOn({"publish", calendar, "--user", "alice"}, m_seams);
    QCOMPARE(r.status, int(Success));
    // Two collections become one: the list is replaced as a whole and the URL is not added to it,
    // so the address book is no longer kept.
    QCOMPARE(LoadKeptSettings(keptPath, dataFile, kept, error), KeptLoad::Loaded);
    QCOMPARE(kept.collections.size(), 1);
    QCOMPARE(kept.collections[0].url, calendar);

    // --forget removes it; then there is nothing to go by.
    r = RunNatportOn({"sync", "--forget"}, m_seams);
    QCOMPARE(r.status, int(Success));
    // Comparing the full list shows that this sync said nothing else, so it only forgot.
    QCOMPARE(r.messages(), QStringList{"forgot the collections kept for " + dataFile});
    QVERIFY(!QFileInfo::exists(keptPath));
    m_sent.clear();
    r = RunNatportOn({"sync"}, m_seams);
    QCOMPARE(r.status, int(UsageError));
    QCOMPARE(r.messages(), QStringList{"sync needs the URL of a calendar, an address book or the "
                                       "server: nothing is kept for " +
                                       dataFile});
    // The refusal comes before any request, since without a URL there is no server to ask.
    QVERIFY(m_sent.isEmpty());
}

// The calendar is deleted behind natport's back, and a run from the kept settings must stop there.
// Making a new one unasked would bring back what another client removed.
void TestNatportDavDiscovery::keptCollectionMoved()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    RunResult r =
        RunNatportOn({"publish", address(), "--user", "alice", "--calendar", "Moving"}, m_seams);
    QCOMPARE(r.status, int(Success));
    const QString calendar = MadeAt(r.messages(), "calendar");
    madeInThisCase(calendar);
    const QString keptPath = KeptSettingsPath(DataFileKey(folder.file("Birthday.bdy")));
    QFile keptFile(keptPath);
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    const QByteArray keptText = keptFile.readAll();
    keptFile.close();
    // Another client deletes the calendar: natport says so, makes nothing
    // and keeps what it had.
    const int deleted = HttpCall("DELETE", QUrl(calendar)).status;
    // Servers answer a DELETE that worked with either status.
    QVERIFY(deleted == 204 || deleted == 200);
    m_sent.clear();
    r = RunNatportOn({"publish"}, m_seams);
    QCOMPARE(r.status, int(ServerFailure));
    QVERIFY2(r.messages().contains("there is no collection at " + calendar + " (404 Not Found)"),
             r.err.constData());
    QCOMPARE(r.messages().last(),
             "the calendar kept for this data file is not there any more; give the server's "
             "address with --calendar NAME to choose or make one, or --forget");
    // One method alone: natport asked about the calendar and then neither made one nor sent an
    // event.
    QCOMPARE(m_sent.keys(), QList<QByteArray>{"PROPFIND"});
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    // The settings stay byte for byte, so the choice is still there if the calendar comes back;
    // the message leaves it to the user to forget it.
    QCOMPARE(keptFile.readAll(), keptText);
}

void TestNatportDavDiscovery::phoneFindsWhatNatportMade()
{
    if (!PhoneCopy::available(true))
        QSKIP("vdirsyncer or khal is not installed (scripts/setup.sh installs them)");
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    const QString name = "Phone Sees";
    RunResult r =
        RunNatportOn({"publish", address(), "--user", "alice", "--calendar", name}, m_seams);
    QCOMPARE(r.status, int(Success));
    const QString calendar = MadeAt(r.messages(), "calendar");
    madeInThisCase(calendar);
    // The phone is given the server's address, the user and the name of
    // the collection it is to copy, nothing else.
    const QString segment = QUrl(calendar).path().section('/', -2, -2);
    QTemporaryDir phone;
    QFile config(phone.filePath("vdirsyncer.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // Only the server's address goes in as the URL, so vdirsyncer has to find the calendar home by
    // itself. The arg() with three values fills all places in one pass, so a percent sign in a
    // path is not taken for a place.
    config.write(QString("[general]\nstatus_path = \"%1/status/\"\n"
                         "[pair phone]\na = \"local\"\nb = \"remote\"\ncollections = [\"%3\"]\n"
                         "[storage local]\ntype = \"filesystem\"\npath = \"%1/items/\"\n"
                         "fileext = \".ics\"\n"
                         "[storage remote]\ntype = \"caldav\"\nurl = \"%2\"\nusername = \"alice\"\n"
                         "password = \"secret\"\n")
                     .arg(phone.path(), address(), segment)
                     .toUtf8());
    // Closing writes out what is still buffered; vdirsyncer opens the file from another process.
    config.close();
    // vdirsyncer asks before it makes a collection that one side lacks, and nobody answers here,
    // so the local side gets its folder first. segment is the next to last part of the path
    // because a collection's path ends in a slash: /a/b/ gives "b".
    QDir().mkpath(phone.filePath("items/" + segment));
    const QString conf = phone.filePath("vdirsyncer.conf");
    const ProgramRun discover = RunProgram("vdirsyncer", {"-c", conf, "discover"}, phone.path());
    QVERIFY2(discover.status == 0, qPrintable(discover.out + discover.err));
    // discover prints each collection as its URL part followed by the display name in brackets, so
    // this also proves that the name natport set reaches another client.
    QVERIFY2((discover.out + discover.err).contains("\"" + segment + "\" (\"" + name + "\")"),
             qPrintable(discover.out + discover.err));
    const ProgramRun sync = RunProgram("vdirsyncer", {"-c", conf, "sync"}, phone.path());
    QVERIFY2(sync.status == 0, qPrintable(sync.out + sync.err));
    // Its folder for the calendar natport made holds natport's 4 events.
    const QDir copy(phone.filePath("items/" + segment));
    QVERIFY2(copy.exists(), qPrintable(discover.out + discover.err));
    const QStringList events = copy.entryList({"*.ics"}, QDir::Files);
    QCOMPARE(events.size(), 4);
    for (const QString& event : events) {
        QFile file(copy.filePath(event));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The marker in natport's UIDs shows that the copied files are its events, not merely that
        // there are four files.
        QVERIFY2(file.readAll().contains("@korvane-birthdays"), qPrintable(event));
    }
}

// Publishes one entry to two calendars of the same user. The server refuses the second copy, and
// natport must say which calendar holds the first.
void TestNatportDavDiscovery::uidConflictNamesTheOtherCalendar()
{
    if (server().kind() != DavServerKind::Cyrus)
        QSKIP("only Cyrus keeps an event's UID unique among a user's calendars");
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    RunResult r =
        RunNatportOn({"publish", address(), "--user", "alice", "--calendar", "First"}, m_seams);
    QCOMPARE(r.status, int(Success));
    const QString first = MadeAt(r.messages(), "calendar");
    madeInThisCase(first);
    r = RunNatportOn({"publish", address(), "--user", "alice", "--calendar", "Second"}, m_seams);
    // The second calendar is made before its event is refused, so it has to be noted for cleanup()
    // although the run fails.
    madeInThisCase(MadeAt(r.messages(), "calendar"));
    QCOMPARE(r.status, int(ServerFailure));
    const QString said = r.messages().join('\n');
    // The text is checked in two pieces, up to the start of the resource's name and from its
    // ending on, because the middle is generated. The path must be the first calendar's.
    QVERIFY2(said.contains(": another of the user's calendars holds an event with the same UID: " +
                           QUrl(first).path() + "korvane-"),
             qPrintable(said));
    // The name in brackets is the condition a CalDAV server reports when a UID is already in use
    // elsewhere, and 403 is the status it comes with.
    QVERIFY2(said.contains(".ics (unique-scheduling-object-resource) (403 Forbidden)"),
             qPrintable(said));
}

// No case needs a display, so the program runs on a QCoreApplication. The moc output is included
// below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestNatportDavDiscovery)
#include "tst_natport_dav_discovery.moc"
