// natport publish and import --from against real servers (every case runs on
// Radicale and on Xandikos), and what a second, independent client
// (vdirsyncer, then khal and khard) reads back.

#include "DataFileHold.h"
#include "DavServers.h"
#include "NatportRun.h"
#include "PhoneCopy.h"
#include "SavedVariables.h"
#include "TestDoubles.h"
#include "console/ExitStatus.h"
#include "dav/DavClient.h"
#include "dav/DavSession.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>

using namespace natport;

namespace {

// A single all-day event without a recurrence rule, so it shows up once, as "Dentist" on
// 2027-03-10. Cases edit it by text replacement: "UID:phone-", "UID:phone-1" and "Dentist" have to
// stay in it exactly as spelt, or those replacements silently change nothing.
const QByteArray kForeignEvent = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\n"
                                 "BEGIN:VEVENT\r\nUID:phone-1\r\nDTSTAMP:20260101T000000Z\r\n"
                                 "DTSTART;VALUE=DATE:20270310\r\nSUMMARY:Dentist\r\n"
                                 "END:VEVENT\r\nEND:VCALENDAR\r\n";
// Shares the "UID:phone-" prefix with the event, so publishRounds() can edit either with one
// replacement. Its BDAY is what khard lists as 1988.03.10 and what the import case expects back as
// Entry("Pat", "Phone", 10, 3, 1988).
const QByteArray kForeignCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-2\r\nN:Phone;Pat;;;\r\n"
                                "FN:Pat Phone\r\nBDAY:1988-03-10\r\nEND:VCARD\r\n";

// The cases address these entries by position: 0 is Ann, 1 Bob, 2 Cara and 3 Dora, whom they
// delete. Bob is born on 29 February to exercise leap days, and Cara's year 0 means that the year
// is not known. Reordering or adding entries changes the expected counts and messages.
QList<BirthdayRecord> Fixture()
{
    return {Entry("Ann", "Lee", 20, 12, 1970), Entry("Bob", "Marsh", 29, 2, 1992),
            Entry("Cara", "Noon", 1, 1, 0), Entry("Dora", "Vale", 15, 6, 1985)};
}

// The bodies of a collection's members, by name.
QMap<QString, HttpAnswer> Bodies(const QUrl& collection)
{
    // The listing's status is not checked: an answer without hrefs simply yields an empty map.
    // Depth 1 asks for the collection itself and its direct members, and getetag is requested only
    // to have a property to ask for; the ETags callers use come from the GETs.
    const QByteArray query = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><getetag/></prop></propfind>)";
    const HttpAnswer listing = HttpCall("PROPFIND", collection, query,
                                        {{"Depth", "1"}, {"Content-Type", "application/xml"}});
    QMap<QString, HttpAnswer> bodies;
    // Accepts whatever namespace prefix the server writes, so both <href> and <D:href> match.
    static const QRegularExpression href("<[^>]*href>([^<]+)</");
    auto it = href.globalMatch(QString::fromUtf8(listing.body));
    while (it.hasNext()) {
        // Decodes first, then keeps what follows the last slash: "/alice/cal/plain/a%20b.ics"
        // gives "a b.ics", while the collection's own "/alice/cal/plain/" gives an empty name and
        // is skipped below.
        const QString name =
            QUrl::fromPercentEncoding(it.next().captured(1).toUtf8()).section(u'/', -1);
        // Resolving a bare name replaces whatever follows the last slash of the base, so the
        // collection URL must end in a slash; without it the GET would go to a sibling of the
        // collection.
        if (!name.isEmpty())
            bodies.insert(name, HttpCall("GET", collection.resolved(QUrl(name))));
    }
    return bodies;
}

// Whether any member's body holds `text`.
bool ServerHolds(const QUrl& collection, const QByteArray& text)
{
    // Fetches the whole collection anew at every call, so it sees the server's present state. It
    // compares raw bytes: a text that the server broke over two folded lines would not be found.
    for (const HttpAnswer& a : Bodies(collection)) {
        if (a.body.contains(text))
            return true;
    }
    return false;
}

} // namespace

// The servers start once, in initTestCase(), and each case then runs once per server row. A case
// typically makes a collection, writes a data file into its own DataFolder, runs natport through
// m_seams, and checks three things: the messages and status, the requests counted in m_sent, and
// what a direct HttpCall finds on the server. init() and cleanup() reset the state the cases
// share.
class TestNatportDavServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data();
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void publishToCalendar();
    void publishToAddressBook();
    void changedOnTheServerMeanwhile();
    void failures_data();
    void failures();
    void importFromAddressBook();
    void importRefusedWhileHeld();
    void syncRefusedWhileHeld();
    void syncSendsNothingWhenItsWriteFails_data();
    void syncSendsNothingWhenItsWriteFails();

private:
    // How the runs of natport here reach the servers, and the requests they sent by method.
    DavSeams m_seams;
    // A method that was not sent has no key, so value() reads 0 for it and isEmpty() means no
    // request at all went out. Cases that run natport several times clear it right before the run
    // they measure.
    QHash<QByteArray, int> m_sent;
    // Publishes the fixture, publishes again unchanged, changes two entries
    // and deletes one, publishes once more. The collection holds a resource
    // of another program throughout; its ETag is returned in `foreignEtag`.
    void publishRounds(const QUrl& collection, const QByteArray& foreign,
                       const QString& foreignName, QByteArray& foreignEtag);
    // The server of the current global data row.
    DavTestServer& server();

    // These two folders stand in for the user's own cache and configuration. They last as long as
    // the test object, so whatever a run keeps there is still present for later runs and cases.
    QTemporaryDir m_cache;
    QTemporaryDir m_config;
    // Constructed before initTestCase() overwrites the two variables, and restored in
    // cleanupTestCase().
    const SavedVariables m_environment{"XDG_CACHE_HOME", "XDG_CONFIG_HOME"};
    DavServers m_servers;
    QList<QUrl> m_made; // collections a case made besides the usual ones
    // Its port and URL are still read after it was stopped: failures() builds the address where
    // nothing answers from them.
    DavTestServer m_stopped;
    // Read through m_seams.credentialSources at the moment a run asks for credentials, so
    // assigning it before a run is enough to change the password that run uses.
    QString m_password = "secret";
};

// Fills the global data table, which makes QtTest repeat each case for every server row, combined
// with the case's own rows where it has some.
void TestNatportDavServer::initTestCase_data()
{
    DavServers::addRows();
}

void TestNatportDavServer::initTestCase()
{
    m_seams.requestSent = [this](const QByteArray& method) { ++m_sent[method]; };
    // A skip here skips all the cases, not only this function.
    if (const QString missing = DavServers::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QString error;
    QVERIFY2(m_servers.start(error), qPrintable(error));
    // A server that was there and has stopped.
    QVERIFY2(m_stopped.start(error), qPrintable(error));
    m_stopped.stop();
    // What the failure cases ask for, on both servers.
    for (DavTestServer* s : m_servers.all()) {
        // "plain" is also the target of syncRefusedWhileHeld(), and "book-f" the source of
        // importRefusedWhileHeld(). No case expects a write to reach either, so making them once
        // per server is enough.
        QVERIFY(s->makeCalendar("plain").isValid());
        QVERIFY(s->makeAddressBook("book-f").isValid());
    }
    qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    // Supplies the password as if it came from the environment, without setting a real variable.
    // The lambda reads m_password at call time, which is how failures() gets a run with a wrong
    // password.
    m_seams.credentialSources = [this]() {
        CredentialSources s;
        s.environmentSet = true;
        s.environmentPassword = m_password;
        return s;
    };
}

void TestNatportDavServer::cleanupTestCase()
{
    m_environment.restore();
}

DavTestServer& TestNatportDavServer::server()
{
    return m_servers.current();
}

// Runs before every data row, so the password one row of failures() sets does not reach the next,
// and the cases that expect m_sent to be empty start from zero.
void TestNatportDavServer::init()
{
    m_password = "secret";
    m_sent.clear();
}

void TestNatportDavServer::cleanup()
{
    // changedOnTheServerMeanwhile() installs a hook that captures its local variables by
    // reference. This runs even when that case stops early on a failed check, so no later run can
    // call the hook after those locals are gone.
    m_seams.afterListing = nullptr;
    // Cyrus keeps an event's UID unique among all of a user's calendars:
    // what one case published goes before the next publishes the same
    // entries elsewhere.
    if (server().kind() == DavServerKind::Cyrus) {
        // These are the calendars of publishToCalendar() and changedOnTheServerMeanwhile(). The
        // answers are not checked, because after most cases neither exists. A new case that
        // publishes to another calendar has to add it to m_made.
        for (const char* name : {"birthdays", "busy"})
            HttpCall("DELETE", server().collectionUrl(true, name));
        for (const QUrl& made : m_made)
            HttpCall("DELETE", made);
    }
    m_made.clear();
}

// Expects a collection without other members: the first PUT must create its resource, and the
// counts in the messages assume exactly four entries and one foreign resource. A failed check
// returns only from this function, so the callers have to test for failure themselves before going
// on.
void TestNatportDavServer::publishRounds(const QUrl& collection, const QByteArray& foreign,
                                         const QString& foreignName, QByteArray& foreignEtag)
{
    // The extension of the foreign resource's name decides the kind, and with it the content type
    // and the expected first message.
    const bool calendar = foreignName.endsWith(".ics");
    const HttpAnswer put = HttpCall("PUT", collection.resolved(QUrl(foreignName)), foreign,
                                    {{"Content-Type", calendar ? "text/calendar" : "text/vcard"}});
    // 201 means created. A resource left from an earlier run would be overwritten and answered
    // differently, and the counts below would no longer hold.
    QCOMPARE(put.status, 201);
    foreignEtag = put.etag;

    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    const QByteArray before = folder.read("Birthday.bdy");
    const QString url = collection.toString();
    const QString summaryStart = url + ": ";
    const QString kindLine = calendar
                                 ? url + " is a calendar; publishing 4 entries as yearly events"
                                 : url + " is an address book; publishing 4 entries as cards";

    RunResult r = RunNatportOn({"publish", url, "--user", "alice"}, m_seams);
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages(),
             QStringList({kindLine, summaryStart + "4 created, 0 updated, 0 deleted, 0 left alone, "
                                                   "0 failed; 0 unchanged; 1 resource made by "
                                                   "other programs not touched"}));
    QCOMPARE(r.out, QByteArray());

    // Nothing changed: one question, the type and the collection's token,
    // which is still the one natport kept; and the same again once that
    // run has settled.
    const QStringList unchanged = {kindLine, summaryStart +
                                                 "0 created, 0 updated, 0 deleted, 0 left "
                                                 "alone, 0 failed; 4 unchanged; 1 "
                                                 "resource made by other programs not "
                                                 "touched"};
    for (int round = 0; round < 2; ++round) {
        m_sent.clear();
        r = RunNatportOn({"publish", url, "--user", "alice"}, m_seams);
        QCOMPARE(r.status, int(Success));
        QCOMPARE(r.messages(), unchanged);
        QCOMPARE(m_sent.value("PROPFIND"), 1);
        QCOMPARE(m_sent.value("REPORT"), 0);
        QCOMPARE(m_sent.value("PUT"), 0);
        QCOMPARE(m_sent.value("DELETE"), 0);
    }
    // Another client's change moves the token: what changed is asked.
    const HttpAnswer again =
        HttpCall("PUT", collection.resolved(QUrl(foreignName)),
                 QByteArray(foreign).replace("UID:phone-", "X-EDITED:1\r\nUID:phone-"),
                 {{"Content-Type", calendar ? "text/calendar" : "text/vcard"}});
    // Servers differ in how they answer an overwrite, so both codes are accepted. The edit puts an
    // extra X-EDITED line before the UID, which gives the resource new content while keeping its
    // identity.
    QVERIFY2(again.status == 204 || again.status == 201, qPrintable(QString::number(again.status)));
    // The caller compares against this later ETag, so it has to be the one from the last foreign
    // write. The publishes that follow must leave it as it is.
    foreignEtag = again.etag;
    m_sent.clear();
    r = RunNatportOn({"publish", url, "--user", "alice"}, m_seams);
    QCOMPARE(r.status, int(Success));
    // The foreign edit costs one REPORT but changes nothing natport publishes, so the summary is
    // the same as in the unchanged rounds.
    QCOMPARE(r.messages(), unchanged);
    QCOMPARE(m_sent.value("REPORT"), 1);
    QCOMPARE(m_sent.value("PUT"), 0);

    // Two entries changed (years learnt, a telephone added), one deleted.
    QList<BirthdayRecord> changed = Fixture();
    // Ann and Cara make the 2 updated, Dora the 1 deleted, and Bob is the 1 unchanged. The removal
    // comes last and takes the last position, so the indexes used before it stay right.
    changed[0].Year = 1971;
    changed[2].Year = 1980;
    changed[2].HomePhone = "555-0101";
    changed.removeAt(3);
    folder.writeRecords("Birthday.bdy", changed);
    const QByteArray changedBytes = folder.read("Birthday.bdy");
    m_sent.clear();
    r = RunNatportOn({"publish", url, "--user", "alice"}, m_seams);
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages().last(), summaryStart + "0 created, 2 updated, 1 deleted, 0 left alone, "
                                                 "0 failed; 1 unchanged; 1 resource made by other "
                                                 "programs not touched");
    QCOMPARE(m_sent.value("PUT"), 2);
    QCOMPARE(m_sent.value("DELETE"), 1);
    // The data file is only read.
    QCOMPARE(folder.read("Birthday.bdy"), changedBytes);
    // Guards the check above: it shows that the rewritten file really differed from the first one,
    // so the last round did not run on the same data.
    QVERIFY(before != changedBytes);
}

void TestNatportDavServer::publishToCalendar()
{
    const QUrl collection = server().makeCalendar("birthdays");
    QVERIFY(collection.isValid());
    QByteArray foreignEtag;
    publishRounds(collection, kForeignEvent, "phone-made.ics", foreignEtag);
    // QCOMPARE inside publishRounds() leaves only that function, so without this test the case
    // would go on with a half-filled calendar and report misleading failures.
    if (QTest::currentTestFailed())
        return;
    // An unchanged ETag shows that none of the later publishes, including the one that updated and
    // deleted entries, rewrote the other program's event.
    QCOMPARE(HttpCall("GET", collection.resolved(QUrl("phone-made.ics"))).etag, foreignEtag);

    // The checks against the server have already passed by now; only the reading back by a second
    // client is skipped.
    if (!PhoneCopy::available(true))
        QSKIP("vdirsyncer or khal is not installed (scripts/setup.sh installs them)");
    PhoneCopy phone(collection, true);
    QString error;
    QVERIFY2(phone.sync(error), qPrintable(error));
    auto listed = [&](const QString& from, const QString& span) {
        return phone.khalList(from, span);
    };
    // The sign khal prints after a recurring event. In the listing below the birthdays carry it
    // and "Dentist" does not. The 365 days cover the whole of 2027, so Dora's absence on 15 June
    // counts, and Bob falls on 28 February because 2027 is not a leap year.
    const QString yearly = QString::fromUtf8("\u27f3");
    // A year of events: names, dates, recurrence, the deleted entry gone, the
    // other program's event still there.
    QCOMPARE(listed("2027-01-01", "365d"),
             QStringList({"2027-01-01 Birthday: Cara Noon " + yearly,
                          "2027-02-28 Birthday: Bob Marsh " + yearly, "2027-03-10 Dentist",
                          "2027-12-20 Birthday: Ann Lee " + yearly}));
    // 29 February: on the 29th in a leap year, on the 28th in the others.
    QCOMPARE(listed("2028-02-27", "4d"), QStringList({"2028-02-29 Birthday: Bob Marsh " + yearly}));
    // The four days from 27 February reach into March in both years, so an event on the wrong day,
    // or on both days, would show up in the list.
    QCOMPARE(listed("2029-02-27", "4d"), QStringList({"2029-02-28 Birthday: Bob Marsh " + yearly}));
    // The year learnt moved the start: no event before 1971.
    QCOMPARE(listed("1970-12-19", "3d"), QStringList());
    // The windows run from 19 to 21 December. Ann's year went from 1970 to 1971 in the last
    // publish round, so the first window is empty and the second has her first event.
    QCOMPARE(listed("1971-12-19", "3d"), QStringList({"1971-12-20 Birthday: Ann Lee " + yearly}));
}

void TestNatportDavServer::publishToAddressBook()
{
    const QUrl collection = server().makeAddressBook("contacts");
    QVERIFY(collection.isValid());
    QByteArray foreignEtag;
    publishRounds(collection, kForeignCard, "phone-made.vcf", foreignEtag);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(HttpCall("GET", collection.resolved(QUrl("phone-made.vcf"))).etag, foreignEtag);

    if (!PhoneCopy::available(false))
        QSKIP("vdirsyncer or khard is not installed (scripts/setup.sh installs them)");
    PhoneCopy phone(collection, false);
    QString error;
    QVERIFY2(phone.sync(error), qPrintable(error));
    const ProgramRun birthdays = phone.khard({"birthdays", "--parsable"});
    QCOMPARE(birthdays.status, 0);
    QStringList lines = birthdays.out.split('\n', Qt::SkipEmptyParts);
    // Sorted because the order in which khard prints the lines is not part of what is checked.
    // Ann's and Cara's years are those of the last publish round, Dora is gone, and Pat comes from
    // the foreign card.
    lines.sort();
    QCOMPARE(lines, QStringList({"1971.12.20\tAnn Lee", "1980.01.01\tCara Noon",
                                 "1988.03.10\tPat Phone", "1992.02.29\tBob Marsh"}));
    const ProgramRun cara = phone.khard({"phone", "--parsable", "Cara"});
    QVERIFY2(cara.out.contains("555-0101"), qPrintable(cara.out + cara.err));
}

// Makes a race repeatable: the afterListing hook writes to the server at the very point between
// natport's listing and its own changes, so the versions natport listed are already outdated when
// it tries to update Ann and delete Dora.
void TestNatportDavServer::changedOnTheServerMeanwhile()
{
    const QUrl collection = server().makeCalendar("busy");
    QVERIFY(collection.isValid());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    const QString url = collection.toString();
    QCOMPARE(RunNatportOn({"publish", url, "--user", "alice"}, m_seams).status, int(Success));

    // Ann and Bob change here and Dora is deleted; someone changes Ann's and
    // Dora's events on the server between natport's listing and its changes.
    QStringList notes;
    // Computed only to learn the resource names that natport gives the entries, in the order of
    // the fixture. They are taken from the old entries, and Bob's event is still found under his
    // name after his year has changed.
    const QList<LocalItem> published =
        LocalItems(Fixture(), CollectionKind::Calendar, QDateTime(), notes);
    QList<BirthdayRecord> changed = Fixture();
    changed[0].Year = 1971;
    changed[1].Year = 1993;
    changed.removeAt(3);
    folder.writeRecords("Birthday.bdy", changed);
    const QByteArray elsewhere = QByteArray(kForeignEvent).replace("Dentist", "Changed elsewhere");
    m_seams.afterListing = [&]() {
        for (const int i : {0, 3}) {
            QByteArray body = elsewhere;
            // Rebuilds the UID of the entry's event from its resource name by dropping the first 8
            // and the last 4 characters. A CalDAV server may refuse to replace an event by one
            // with a different UID, so the foreign text has to carry the same one.
            body.replace("UID:phone-1", "UID:" + published[i].name.mid(8).chopped(4).toUtf8() +
                                            "@korvane-birthdays");
            const int status = HttpCall("PUT", collection.resolved(QUrl(published[i].name)), body,
                                        {{"Content-Type", "text/calendar"}})
                                   .status;
            // A failure here leaves only the lambda; the publish still runs to its end, and the
            // case is marked as failed.
            QVERIFY(status == 201 || status == 204);
        }
    };
    const RunResult r = RunNatportOn({"publish", url, "--user", "alice"}, m_seams);
    // The run counts as failed although Bob's update went through, because two changes could not
    // be made.
    QCOMPARE(r.status, int(ServerFailure));
    QStringList messages = r.messages();
    QCOMPARE(messages.size(), 4);
    // The first message states the kind and the last is the summary; the two between may come in
    // either order, so they are sorted. The expected list has to be in sorted order too, which
    // holds as long as Ann's resource name sorts before Dora's. Dora's line names no entry, since
    // she is no longer in the data file.
    QStringList conflicts = messages.mid(1, 2);
    conflicts.sort();
    QCOMPARE(conflicts,
             QStringList({published[0].name + " (entry 1 (Ann Lee)) was changed on the server "
                                              "since the listing; it is left as the server has it",
                          published[3].name + " was changed on the server since the listing; it "
                                              "is left as the server has it"}));
    // Bob is updated, Ann and Dora are left alone, and Cara is unchanged.
    QCOMPARE(messages[3], url + ": 0 created, 1 updated, 0 deleted, 2 left alone, 0 failed; 1 "
                                "unchanged");
    for (const int i : {0, 3}) {
        const HttpAnswer there = HttpCall("GET", collection.resolved(QUrl(published[i].name)));
        QCOMPARE(there.status, 200);
        QVERIFY(there.body.contains("Changed elsewhere"));
    }
    const HttpAnswer bob = HttpCall("GET", collection.resolved(QUrl(published[1].name)));
    // Bob is now born on 29 February 1993, a day that does not exist, so the yearly event starts
    // on the 28th.
    QVERIFY2(bob.body.contains("DTSTART;VALUE=DATE:19930228"), bob.body.constData());
}

// In the URLs and messages, {calendars} stands for the calendars of the row's server
// (its calendar home set) and {stopped} for the server that has stopped.
void TestNatportDavServer::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("password");
    // Set for the rows whose outcome depends on the server checking the credentials; failures()
    // skips them on a server without accounts.
    QTest::addColumn<bool>("needsPasswordCheck");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString calendar = "{calendars}plain/";
    const QString stopped = "{stopped}/alice/cal/";
    const QString missing = "{calendars}nothing/";
    const QString home = "{calendars}";
    // One entry gives up to two rows, a publish and an import, which must end with the same status
    // and message. The texts hold placeholders because the same table serves all the servers.
    struct Case
    {
        const char* name;
        QString url;
        QStringList more;
        QString password;
        bool needsPasswordCheck;
        int status;
        QString message;
    };
    // The host in the last case uses the reserved .invalid domain, which does not resolve, so the
    // expected usage error has to come from looking at the URL and not from a connection attempt.
    const QList<Case> cases = {
        {"server not running",
         stopped,
         {"--user", "alice"},
         "secret",
         false,
         ServerFailure,
         "cannot reach the server at {stopped-at}: the connection is refused (is the server "
         "running?)"},
        {"wrong password",
         calendar,
         {"--user", "alice"},
         "wrong",
         true,
         ServerFailure,
         "the server at 127.0.0.1 does not accept the user name alice with that password (401 "
         "Unauthorized)"},
        {"no user",
         calendar,
         {},
         "secret",
         true,
         ServerFailure,
         "the server at 127.0.0.1 asks for a user name and password: give --user NAME (401 "
         "Unauthorized)"},
        {"missing collection",
         missing,
         {"--user", "alice"},
         "secret",
         false,
         ServerFailure,
         "there is no collection at " + missing + " (404 Not Found)"},
        {"not a calendar or address book",
         home,
         {"--user", "alice"},
         "secret",
         false,
         ServerFailure,
         home + " is neither a calendar nor an address book"},
        {"a password over plain http elsewhere",
         "http://dav.example.invalid/alice/cal/",
         {"--user", "alice"},
         "secret",
         false,
         UsageError,
         "natport sends a password only over https (or to this machine itself); use an https:// "
         "URL for dav.example.invalid"},
    };
    for (const Case& c : cases) {
        // Given a home, publish lists what is in it instead
        // (listWithoutAChoice).
        if (c.url != home)
            QTest::addRow("publish: %s", c.name)
                << (QStringList{"publish", c.url} + c.more) << c.password << c.needsPasswordCheck
                << c.status << c.message;
        QTest::addRow("import: %s", c.name)
            << (QStringList{"import", "--from", c.url} + c.more) << c.password
            << c.needsPasswordCheck << c.status << c.message;
    }
    // Only an import row, since publishing to a calendar is allowed. The status is cast because
    // the column is declared as int and QtTest checks the type of the value against it.
    QTest::newRow("import: a calendar")
        << QStringList{"import", "--from", calendar, "--user", "alice"} << "secret" << false
        << int(ServerFailure) << calendar + " is a calendar; import --from reads an address book";
}

void TestNatportDavServer::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, password);
    QFETCH(bool, needsPasswordCheck);
    QFETCH(int, status);
    QFETCH(QString, message);
    if (needsPasswordCheck && !server().checksPasswords())
        QSKIP("this server has no accounts");
    auto placed = [&](QString text) {
        // Works on a copy of the text. After the last character is cut, the calendars' URL still
        // has to end in a slash, so that "{calendars}plain/" becomes the URL of the calendar made
        // in initTestCase().
        return text.replace("{calendars}", server().collectionUrl(true, {}).toString().chopped(1))
            .replace("{stopped-at}", QString("127.0.0.1:%1").arg(m_stopped.port()))
            .replace("{stopped}", m_stopped.url({}).toString());
    };
    for (QString& a : arguments)
        a = placed(a);
    message = placed(message);
    // Must precede the run, which reads it through m_seams.
    m_password = password;
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    const QByteArray before = folder.read("Birthday.bdy");
    const RunResult r = RunNatportOn(arguments, m_seams);
    QCOMPARE(r.status, status);
    QCOMPARE(r.messages().last(), message);
    // Whatever went wrong, the password must not be echoed. This works only as long as no expected
    // message contains the words "secret" or "wrong" themselves.
    QVERIFY(!r.err.contains(password.toUtf8()));
    QCOMPARE(folder.read("Birthday.bdy"), before);
}

void TestNatportDavServer::importFromAddressBook()
{
    const QUrl book = server().makeAddressBook("friends");
    QVERIFY(book.isValid());
    // Of the four cards, nobday.vcf has no birthday and is left out, which gives 3 cards read. Ann
    // is already in the data file, so 2 are added to the 1 there, making 3. The date --0229 in
    // leap.vcf has no year and is expected back as year 0.
    const QList<std::pair<QString, QByteArray>> cards = {
        {"pat.vcf", kForeignCard},
        {"nobday.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:nb\r\nN:Birthday;No;;;\r\n"
                       "FN:No Birthday\r\nEND:VCARD\r\n"},
        {"leap.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:lp\r\nFN:Lea Leap\r\nN:Leap;Lea;;;\r\n"
                     "BDAY:--0229\r\nEND:VCARD\r\n"},
        {"ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:an\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n"
                    "BDAY:1970-12-20\r\nEND:VCARD\r\n"},
    };
    for (const auto& [name, card] : cards)
        QCOMPARE(HttpCall("PUT", book.resolved(QUrl(name)), card, {{"Content-Type", "text/vcard"}})
                     .status,
                 201);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const RunResult r =
        RunNatportOn({"import", "--from", book.toString(), "--user", "alice"}, m_seams);
    QVERIFY2(r.status == int(Success), r.err.constData());
    // Only the cards with a birthday are taken; Ann is there already. Where
    // the server refuses to pick them out, natport does.
    QStringList messages = r.messages();
    if (server().kind() == DavServerKind::Xandikos)
        QCOMPARE(messages.takeFirst(),
                 "the server does not pick out the cards with a birthday (it answers 500 "
                 "Internal Server Error); natport reads every card and picks them out itself");
    QCOMPARE(messages, QStringList({"3 cards read from " + book.toString(),
                                    "1 entry already in Birthday.bdy is not imported again "
                                    "(same names and birthday; --keep-duplicates imports "
                                    "them)",
                                    "2 entries added to Birthday.bdy, which now holds 3"}));
    QList<BirthdayRecord> records = folder.readRecords("Birthday.bdy");
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0], Entry("Ann", "Lee", 20, 12, 1970));
    // New entries go after the existing one, but their order follows the server's listing, so only
    // the part after Ann is sorted, by first name: Lea, then Pat.
    std::sort(
        records.begin() + 1, records.end(),
        [](const BirthdayRecord& a, const BirthdayRecord& b) { return a.FirstName < b.FirstName; });
    QCOMPARE(records[1], Entry("Lea", "Leap", 29, 2, 0));
    QCOMPARE(records[2], Entry("Pat", "Phone", 10, 3, 1988));
}

void TestNatportDavServer::importRefusedWhileHeld()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    const QByteArray before = folder.read("Birthday.bdy");
    // This process stands for the editor.
    DataFileHold editor;
    QCOMPARE(editor.take(folder.file("Birthday.bdy")), FileError::None);
    const RunResult r = RunNatportOn(
        {"import", "--from", server().collectionUrl(false, "book-f").toString(), "--user", "alice"},
        m_seams);
    QCOMPARE(r.status, int(FileHeld));
    QCOMPARE(r.messages(), QStringList{"Birthday.bdy is in use by the editor (Natdesk) or another "
                                       "import; nothing imported. Close the editor and import "
                                       "again."});
    // The hold has to be noticed before the first request: an import that cannot write its result
    // must not even ask the server.
    QVERIFY(m_sent.isEmpty());
    QCOMPARE(folder.read("Birthday.bdy"), before);
}

// The same rule as for import, with a message of its own. It matters more here, because a sync
// could otherwise send changes while the data file is being edited elsewhere.
void TestNatportDavServer::syncRefusedWhileHeld()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    const QByteArray before = folder.read("Birthday.bdy");
    DataFileHold editor;
    QCOMPARE(editor.take(folder.file("Birthday.bdy")), FileError::None);
    const RunResult r = RunNatportOn(
        {"sync", server().collectionUrl(true, "plain").toString(), "--user", "alice"}, m_seams);
    QCOMPARE(r.status, int(FileHeld));
    QCOMPARE(r.messages(), QStringList{"Birthday.bdy is in use by the editor (Natdesk) or another "
                                       "import; nothing synchronised. Close the editor and sync "
                                       "again."});
    QVERIFY(m_sent.isEmpty());
    QCOMPARE(folder.read("Birthday.bdy"), before);
}

// Three points at which saving can go wrong: while the new content is written, when the data file
// turns out to be another one than was read, and after the new file has taken its place. Only the
// last leaves the new content in the data file.
enum class WriteFault { DiskFull, ReplacedMeanwhile, FolderSync };

void TestNatportDavServer::syncSendsNothingWhenItsWriteFails_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("told");
    // Whether the server's change has reached the data file despite the error. It decides both the
    // count in the summary and the expected content of the file.
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("disk full")
        << int(WriteFault::DiskFull)
        << QStringList{"cannot write ~~Tmp~~.Tmp: the disk is full",
                       "nothing taken in and nothing sent; Birthday.bdy is unchanged; the next "
                       "sync takes the server's changes in again"}
        << false;
    QTest::newRow("file replaced during the write")
        << int(WriteFault::ReplacedMeanwhile)
        << QStringList{"cannot replace Birthday.bdy: another program replaced or removed it "
                       "after it was read",
                       "nothing taken in and nothing sent; Birthday.bdy is unchanged; the next "
                       "sync takes the server's changes in again"}
        << false;
    QTest::newRow("folder sync failing")
        << int(WriteFault::FolderSync)
        << QStringList{"cannot sync the folder of Birthday.bdy: the change may not be on the disk "
                       "yet: the disk failed to write its folder; the new entries may not be on "
                       "the disk yet",
                       "nothing sent; the next sync sends the changes"}
        << true;
}

// A sync that takes a change in and has one to send writes the data file
// first: when that write fails, nothing at all is sent, so the server never
// holds a change the data file lost. The next sync does both.
void TestNatportDavServer::syncSendsNothingWhenItsWriteFails()
{
    QFETCH(int, fault);
    QFETCH(QStringList, told);
    QFETCH(bool, inPlace);
    // Counts on across faults and servers, so that every row gets a calendar of its own and
    // nothing from an earlier row is mistaken for a change.
    static int collections = 0;
    const QUrl url = server().makeCalendar(QString("write-%1").arg(++collections));
    m_made.append(url);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    // Puts all four entries on the server and is the common state from which the two later
    // changes, one on each side, are told apart.
    QCOMPARE(RunNatportOn({"sync", url.toString(), "--user", "alice"}, m_seams).status,
             int(Success));

    // Another client renames Ann; here Bob becomes Robert.
    const auto bodies = Bodies(url);
    for (auto it = bodies.cbegin(); it != bodies.cend(); ++it) {
        if (!it->body.contains("Ann Lee"))
            continue;
        // If-Match with the ETag of the body just read makes the server accept the edit only if
        // nothing changed in between.
        const HttpAnswer put =
            HttpCall("PUT", url.resolved(QUrl(it.key())),
                     QByteArray(it->body).replace("Ann Lee", "Anne Lee"),
                     {{"Content-Type", "text/calendar"}, {"If-Match", it->etag}});
        QVERIFY2(put.status == 204 || put.status == 201, qPrintable(QString::number(put.status)));
    }
    QList<BirthdayRecord> local = Fixture();
    local[1] = Entry("Robert", "Marsh", 29, 2, 1992);
    folder.writeRecords("Birthday.bdy", local);
    // Written for every fault but used only by ReplacedMeanwhile, which moves it over the data
    // file.
    folder.writeRecords("restored.bdy", {Entry("Zed", "Ray", 1, 2, 1980)});
    const QByteArray before = folder.read("Birthday.bdy");
    const QByteArray restored = folder.read("restored.bdy");

    FaultyFileCalls calls;
    using Op = FaultyFileCalls::Op;
    switch (WriteFault(fault)) {
    case WriteFault::DiskFull: calls.fail(Op::WriteAt, FileError::DiskFull); break;
    case WriteFault::ReplacedMeanwhile:
        // The hook runs before the file operations, and the count is still 0 only at the first
        // write, so the rename happens once, after natport has read the data file. Renaming puts a
        // different file in its place instead of altering the one that was read.
        calls.beforeCall = [&](Op op) {
            if (op == Op::WriteAt && calls.calls(Op::WriteAt) == 0)
                std::rename(qPrintable(folder.file("restored.bdy")),
                            qPrintable(folder.file("Birthday.bdy")));
        };
        break;
    case WriteFault::FolderSync:
        calls.failFor(Op::SyncFolder, "Birthday.bdy", FileError::DeviceIO);
        break;
    }
    // Forgets the requests of the first sync, which sent the fixture.
    m_sent.clear();
    const FixedClock clock(QDate(2026, 12, 20));
    const RunResult r =
        RunNatportWith({"sync", url.toString(), "--user", "alice"}, clock, calls, {}, &m_seams);
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(m_sent.value("PUT"), 0);
    QCOMPARE(m_sent.value("DELETE"), 0);
    const QStringList messages = r.messages();
    for (const QString& line : told)
        QVERIFY2(messages.contains(line), qPrintable(messages.join(u'\n')));
    // Anne's new name counts as 1 taken in only if the new file is in place; with the other two
    // faults it is 0. Nothing is counted as sent in any of the three.
    QVERIFY2(messages.last().contains(
                 QString(": sent 0 created, 0 updated, 0 deleted, 0 left alone, 0 failed; "
                         "taken in %1 updated, 0 deleted, 0 brought back;")
                     .arg(inPlace ? 1 : 0)),
             qPrintable(messages.last()));
    QVERIFY(!ServerHolds(url, "Robert Marsh"));
    // The other client's edit must survive the failed sync.
    QVERIFY(ServerHolds(url, "Anne Lee"));
    QVERIFY(!folder.exists("~~Tmp~~.Tmp"));
    // The data file now holds only Zed's entry, so the expectations below, which build on the
    // fixture, do not apply to this fault.
    if (WriteFault(fault) == WriteFault::ReplacedMeanwhile) {
        QCOMPARE(folder.read("Birthday.bdy"), restored);
        return;
    }
    // The merged result: Robert from this side, Anne from the server. It is expected at once if
    // the file was already in place, and otherwise only after the next sync.
    QList<BirthdayRecord> both = local;
    both[0] = Entry("Anne", "Lee", 20, 12, 1970);
    if (inPlace)
        QCOMPARE(folder.readRecords("Birthday.bdy"), both);
    else
        QCOMPARE(folder.read("Birthday.bdy"), before);

    // Once the fault is gone, one sync takes the change in and sends the other.
    const RunResult again = RunNatportOn({"sync", url.toString(), "--user", "alice"}, m_seams);
    QCOMPARE(again.status, int(Success));
    // After the folder sync fault Anne is already in the file; the repeated sync must end with the
    // same four entries and not add her again.
    QCOMPARE(folder.readRecords("Birthday.bdy"), both);
    QVERIFY(ServerHolds(url, "Robert Marsh"));
    QVERIFY(ServerHolds(url, "Anne Lee"));
}

// Runs without a display, since nothing here uses a GUI. The class is declared in this source
// file, so the moc output has to be included below it.
QTEST_GUILESS_MAIN(TestNatportDavServer)
#include "tst_natport_dav_server.moc"
