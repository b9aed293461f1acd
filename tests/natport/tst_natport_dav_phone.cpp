// natport publish and sync beside a phone: vdirsyncer keeps its own copy of
// the same collection on Radicale and on Xandikos, edits and deletes there,
// and natport never overwrites or deletes what the phone changed.

#include "DavServers.h"
#include "NatportRun.h"
#include "PhoneCopy.h"
#include "ProgramRunner.h"
#include "SavedVariables.h"
#include "console/ExitStatus.h"
#include "dav/DavClient.h"
#include "dav/DavSession.h"

#include <QProcess>
#include <QtTest>

using namespace natport;

namespace {

// The cases rely on the positions: index 0 has the telephone that several of them change, index 1
// is the entry the phone deletes or the file corrects. natport's messages count from one, so these
// are "entry 1" and "entry 2".
QList<BirthdayRecord> Fixture()
{
    return {Entry("Ann", "Lee", 20, 12, 1970, "555-1234"), Entry("Bob", "Marsh", 29, 2, 1992),
            Entry("Cara", "Noon", 1, 1, 0), Entry("Dora", "Vale", 15, 6, 1985)};
}

// The member names of a collection, each with its body.
QMap<QString, QByteArray> Members(const QUrl& collection)
{
    // The ETag is asked for only because a PROPFIND needs some property; the names come from the
    // href of each answer.
    const QByteArray query = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><getetag/></prop></propfind>)";
    const HttpAnswer listing = HttpCall("PROPFIND", collection, query,
                                        {{"Depth", "1"}, {"Content-Type", "application/xml"}});
    QMap<QString, QByteArray> members;
    // Servers choose their own namespace prefix, so the pattern takes <href> and <D:href> alike
    // and reads up to the next tag.
    static const QRegularExpression href("<[^>]*href>([^<]+)</");
    auto it = href.globalMatch(QString::fromUtf8(listing.body));
    while (it.hasNext()) {
        const QString path = QUrl::fromPercentEncoding(it.next().captured(1).toUtf8());
        // With Depth 1 the collection lists itself too. Its path ends in a slash, so the part
        // after the last slash is empty, and that entry is skipped.
        const QString name = path.section(u'/', -1);
        if (name.isEmpty())
            continue;
        // One GET for each member. QMap sorts by name, so the keys of two calls can be compared
        // directly.
        members.insert(name, HttpCall("GET", collection.resolved(QUrl(name))).body);
    }
    return members;
}

// iCalendar and vCard break long lines with a newline and a space, which could split the text a
// case looks for. The CRLF form must go first: replacing "\n " first would leave a stray "\r" in
// the joined line. The second form is for the phone's copy, whose lines end in LF.
QByteArray Unfolded(QByteArray body)
{
    return body.replace("\r\n ", "").replace("\n ", "");
}

} // namespace

// Most cases follow one path: natport publishes to a new collection, PhoneCopy syncs it to a
// folder, the case edits that folder or the data file, and both programs run again. What counts is
// who overwrote what, so the cases compare the data file, the members on the server and the
// numbers in m_sent. init() gives every case an empty cache, and collection() a name not used
// before.
class TestNatportDavPhone : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void phoneEditsArePublishedAroundAndTakenIn_data();
    void phoneEditsArePublishedAroundAndTakenIn();
    void phoneDeletesAndSyncTakesItIn();
    void phoneDeletesWhatWasEditedHere();
    void bothChanged_data();
    void bothChanged();
    void phoneAdditionsSurviveAnUpdate();
    void alarmChangesLeaveThePhonesAlarm();
    void addressBookGetsNoAlarm();
    void correctedNameKeepsItsResource();
    void freshCacheSendsNothingUnchanged();
    void emptyFileDeletesNothingWithoutPrune();
    void sameContactsAreNotDoubled();
    void killedSyncConverges_data();
    void killedSyncConverges();

private:
    // How the runs of natport here reach the servers, and the requests they sent by method.
    DavSeams m_seams;
    // Cleared just before the run to be measured; a method that was not sent reads as 0 through
    // value().
    QHash<QByteArray, int> m_sent;
    DavTestServer& server();
    QUrl collection(bool calendar);
    // A new cache folder: natport remembers nothing.
    void freshCache();
    RunResult natport(const QStringList& arguments) { return RunNatportOn(arguments, m_seams); }

    DavServers m_servers;
    // The folders stay until the test object goes, because a QTemporaryDir deletes its folder when
    // destroyed and emptyFileDeletesNothingWithoutPrune() returns to an earlier one.
    std::vector<std::unique_ptr<QTemporaryDir>> m_caches;
    // Not set back between cases, so the names c1, c2 and so on don't repeat during one run of the
    // program.
    int m_collections = 0;
    QList<QUrl> m_calendars; // made in the current case
    // Taken when the test object is built, before init() first changes the variables.
    const SavedVariables m_environment{"XDG_CACHE_HOME", "XDG_CONFIG_HOME"};
};

void TestNatportDavPhone::initTestCase_data()
{
    DavServers::addRows();
}

void TestNatportDavPhone::initTestCase()
{
    m_seams.requestSent = [this](const QByteArray& method) { ++m_sent[method]; };
    if (const QString missing = DavServers::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    // Cases need both kinds of phone copy, so one missing program skips them all.
    if (!PhoneCopy::available(true) || !PhoneCopy::available(false))
        QSKIP("vdirsyncer, khal or khard is not installed (scripts/setup.sh installs them)");
    QString error;
    QVERIFY2(m_servers.start(error), qPrintable(error));
    // Serves the runs inside this process; killedSyncConverges() starts a separate program and
    // hands it the password through its environment.
    m_seams.credentialSources = []() {
        CredentialSources s;
        s.environmentSet = true;
        s.environmentPassword = "secret";
        return s;
    };
}

void TestNatportDavPhone::cleanup()
{
    // Cyrus keeps an event's UID unique among all of a user's calendars:
    // what one case published goes before the next publishes the same
    // entries elsewhere.
    if (server().kind() == DavServerKind::Cyrus) {
        for (const QUrl& calendar : std::as_const(m_calendars))
            HttpCall("DELETE", calendar);
    }
    // Emptied on every server, as collection() fills the list whichever server is running.
    m_calendars.clear();
    // Restored after each case and set again by init(), so no case inherits the folders of the one
    // before.
    m_environment.restore();
}

void TestNatportDavPhone::init()
{
    freshCache();
    m_sent.clear();
}

// Points both variables at a new folder, so natport forgets its publish state and its kept
// collections together. Earlier folders are left in place, and a case can go back by setting a
// variable to the old path.
void TestNatportDavPhone::freshCache()
{
    m_caches.push_back(std::make_unique<QTemporaryDir>());
    qputenv("XDG_CACHE_HOME", m_caches.back()->path().toUtf8());
    // What natport keeps of the collections chosen: fresh with the cache.
    qputenv("XDG_CONFIG_HOME", m_caches.back()->filePath("config").toUtf8());
}

DavTestServer& TestNatportDavPhone::server()
{
    return m_servers.current();
}

QUrl TestNatportDavPhone::collection(bool calendar)
{
    const QString name = QString("c%1").arg(++m_collections);
    // Address books are not noted for deletion: the rule on unique UIDs that cleanup() works
    // around concerns calendars.
    if (!calendar)
        return server().makeAddressBook(name);
    m_calendars.append(server().makeCalendar(name));
    return m_calendars.last();
}

void TestNatportDavPhone::phoneEditsArePublishedAroundAndTakenIn_data()
{
    QTest::addColumn<bool>("calendar");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<BirthdayRecord>("taken");
    // The event holds the name, so after the rename the entry has the new first name, while the
    // telephone stays as the data file had it.
    QTest::newRow("an event renamed") << true << QByteArray("SUMMARY:Birthday: Ann Lee")
                                      << QByteArray("SUMMARY:Birthday: Anne Lee")
                                      << Entry("Anne", "Lee", 20, 12, 1970, "555-1234");
    QTest::newRow("a card's telephone")
        << false << QByteArray("TEL;TYPE=HOME:555-1234") << QByteArray("TEL;TYPE=HOME:555-9999")
        << Entry("Ann", "Lee", 20, 12, 1970, "555-9999");
}

// One edit on the phone is met by publish, then by sync, then by sync again. publish must leave it
// on the server and report it, the first sync must bring it into the data file, and the last must
// find both sides equal.
void TestNatportDavPhone::phoneEditsArePublishedAroundAndTakenIn()
{
    QFETCH(bool, calendar);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(BirthdayRecord, taken);
    const QUrl url = collection(calendar);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    // This first run also records what natport wrote, and the later runs compare against that to
    // tell the phone's change from their own.
    QCOMPARE(natport({"publish", url.toString(), "--user", "alice"}).status, int(Success));

    PhoneCopy phone(url, calendar);
    QString error;
    QVERIFY2(phone.sync(error), qPrintable(error));
    // An event carries the name within its summary, a card in its FN line, so the text to look for
    // differs.
    const QString ann = phone.find(calendar ? "Ann Lee" : "FN:Ann Lee");
    QVERIFY(!ann.isEmpty());
    // Joined before the replacement, since a line folded inside the searched text would not match.
    QByteArray edited = Unfolded(phone.read(ann));
    QVERIFY2(edited.contains(before), edited.constData());
    QVERIFY(phone.write(ann, edited.replace(before, after)));
    QVERIFY2(phone.sync(error), qPrintable(error));

    // publish leaves the phone's change and names it.
    const QByteArray bytes = folder.read("Birthday.bdy");
    m_sent.clear();
    RunResult r = natport({"publish", url.toString(), "--user", "alice"});
    // A status of its own: nothing failed, yet the two sides still differ.
    QCOMPARE(r.status, int(ChangesLeft));
    const QStringList named = r.messages().filter("was changed on the server by another client");
    // Exactly one line, so the three entries the phone left alone are not reported.
    QCOMPARE(named.size(), 1);
    QVERIFY2(named[0].contains("(entry 1 (Ann Lee))") &&
                 named[0].endsWith("(natport sync takes it in)"),
             qPrintable(named[0]));
    QVERIFY(r.messages().last().contains("; 1 changed on the server left as it is"));
    QCOMPARE(m_sent.value("PUT"), 0);
    // The resource's name is not known here, so all members are searched for the phone's text.
    bool phoneVersion = false;
    for (const QByteArray& body : Members(url))
        phoneVersion |= Unfolded(body).contains(after);
    QVERIFY(phoneVersion);
    QCOMPARE(folder.read("Birthday.bdy"), bytes);

    // sync takes it in: the entry reads as the phone wrote it.
    m_sent.clear();
    r = natport({"sync", url.toString(), "--user", "alice"});
    QCOMPARE(r.status, int(Success));
    QVERIFY2(r.messages().last().contains("taken in 1 updated, 0 deleted"),
             qPrintable(r.messages().last()));
    // Taking a change in alters the data file only; writing the resource back would give the phone
    // a change to fetch for nothing.
    QCOMPARE(m_sent.value("PUT"), 0);
    // The other three entries are compared as well, so a sync that disturbed them would fail here.
    QList<BirthdayRecord> expected = Fixture();
    expected[0] = taken;
    QCOMPARE(folder.readRecords("Birthday.bdy"), expected);
    // And nothing more to do either way.
    r = natport({"sync", url.toString(), "--user", "alice"});
    QCOMPARE(r.status, int(Success));
    QVERIFY2(r.messages().last().contains("sent 0 created, 0 updated, 0 deleted") &&
                 r.messages().last().contains("taken in 0 updated, 0 deleted"),
             qPrintable(r.messages().last()));
}

// The entry is still in the data file while its event is gone from the server. publish must not
// read that as a new entry, and sync must remove it here too.
void TestNatportDavPhone::phoneDeletesAndSyncTakesItIn()
{
    const QUrl url = collection(true);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    QCOMPARE(natport({"publish", url.toString(), "--user", "alice"}).status, int(Success));
    PhoneCopy phone(url, true);
    QString error;
    QVERIFY2(phone.sync(error), qPrintable(error));
    QVERIFY(phone.remove(phone.find("Bob Marsh")));
    QVERIFY2(phone.sync(error), qPrintable(error));

    // publish does not make it again.
    m_sent.clear();
    RunResult r = natport({"publish", url.toString(), "--user", "alice"});
    QVERIFY2(r.status == ChangesLeft, qPrintable(r.messages().join('\n')));
    QVERIFY(!r.messages().filter("(entry 2 (Bob Marsh)) was deleted on the server").isEmpty());
    QCOMPARE(m_sent.value("PUT"), 0);
    // Four were published and one deleted; a fourth member would mean that publish had made it
    // again.
    QCOMPARE(Members(url).size(), 3);

    r = natport({"sync", url.toString(), "--user", "alice"});
    QCOMPARE(r.status, int(Success));
    QVERIFY2(r.messages().last().contains("taken in 0 updated, 1 deleted"),
             qPrintable(r.messages().last()));
    QList<BirthdayRecord> expected = Fixture();
    expected.removeAt(1);
    QCOMPARE(folder.readRecords("Birthday.bdy"), expected);
    // The range is the whole of 2027, so each yearly event falls into it once and three lines mean
    // three events.
    QCOMPARE(phone.khalList("2027-01-01", "365d").size(), 3);
}

// The phone deletes what the data file then changes: publish never makes
// it again, however often it runs; sync names the conflict, and the phone's
// deletion can still be honoured.
void TestNatportDavPhone::phoneDeletesWhatWasEditedHere()
{
    for (const bool calendar : {true, false}) {
        // A new collection and data file in each round, so the address book starts without traces
        // of the calendar.
        const QUrl url = collection(calendar);
        DataFolder folder;
        folder.writeRecords("Birthday.bdy", Fixture());
        QCOMPARE(natport({"publish", url.toString(), "--user", "alice"}).status, int(Success));
        PhoneCopy phone(url, calendar);
        QString error;
        QVERIFY2(phone.sync(error), qPrintable(error));
        QVERIFY(phone.remove(phone.find("Bob Marsh")));
        QVERIFY2(phone.sync(error), qPrintable(error));
        QList<BirthdayRecord> edited = Fixture();
        // Changed after the phone's deletion, so now both sides differ from what was published and
        // neither can win without being told to.
        edited[1].Year = 1993;
        folder.writeRecords("Birthday.bdy", edited);

        // Run twice because the first run saves its state: if it dropped the deleted resource from
        // that, the second would take the entry for a new one and send it.
        for (int run = 0; run < 2; ++run) {
            m_sent.clear();
            const RunResult r = natport({"publish", url.toString(), "--user", "alice"});
            QVERIFY2(r.status == ChangesLeft, qPrintable(r.messages().join('\n')));
            QVERIFY2(!r.messages()
                          .filter("(entry 2 (Bob Marsh)) was deleted on the server by another "
                                  "client; natport sync asks what to do")
                          .isEmpty(),
                     qPrintable(r.messages().join('\n')));
            QVERIFY2(r.messages().last().contains("0 created"), qPrintable(r.messages().last()));
            QCOMPARE(m_sent.value("PUT"), 0);
            QCOMPARE(Members(url).size(), 3);
        }
        RunResult r = natport({"sync", url.toString(), "--user", "alice"});
        // Without a preference sync settles nothing and names the one conflict.
        QCOMPARE(r.status, int(ChangesLeft));
        QCOMPARE(
            r.messages().filter("was deleted on the server but its entry was changed here").size(),
            1);
        // The server's side is the deletion, so preferring it removes the entry here, in spite of
        // the new year it was given.
        r = natport({"sync", url.toString(), "--user", "alice", "--prefer", "server"});
        QVERIFY2(r.status == Success, qPrintable(r.messages().join('\n')));
        edited.removeAt(1);
        QCOMPARE(folder.readRecords("Birthday.bdy"), edited);
        QCOMPARE(Members(url).size(), 3);
    }
}

// The published number ends in 1234, the data file changes it to 0001 and the phone to 0002. With
// three different values the result shows which side won.
void TestNatportDavPhone::bothChanged_data()
{
    QTest::addColumn<QString>("prefer");
    QTest::addColumn<QString>("wins"); // the telephone both end with
    QTest::newRow("local") << "local"
                           << "555-0001";
    QTest::newRow("server") << "server"
                            << "555-0002";
}

void TestNatportDavPhone::bothChanged()
{
    QFETCH(QString, prefer);
    QFETCH(QString, wins);
    const QUrl url = collection(false);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    QCOMPARE(natport({"publish", url.toString(), "--user", "alice"}).status, int(Success));
    PhoneCopy phone(url, false);
    QString error;
    QVERIFY2(phone.sync(error), qPrintable(error));
    const QString ann = phone.find("FN:Ann Lee");
    // The phone's change is on the server before the data file changes, so the next sync meets
    // both at once.
    QVERIFY(phone.write(ann, Unfolded(phone.read(ann)).replace("555-1234", "555-0002")));
    QVERIFY2(phone.sync(error), qPrintable(error));
    QList<BirthdayRecord> local = Fixture();
    local[0].HomePhone = "555-0001";
    folder.writeRecords("Birthday.bdy", local);
    const QByteArray bytes = folder.read("Birthday.bdy");

    // Nothing overwritten on either side, the conflict named.
    m_sent.clear();
    RunResult r = natport({"sync", url.toString(), "--user", "alice"});
    QCOMPARE(r.status, int(ChangesLeft));
    QCOMPARE(r.messages().filter("was changed both here and on the server").size(), 1);
    QCOMPARE(folder.read("Birthday.bdy"), bytes);
    QCOMPARE(m_sent.value("PUT"), 0);
    // The phone fetches again after the conflict; finding its own number still there shows that
    // the server's card was not touched.
    QVERIFY2(phone.sync(error), qPrintable(error));
    QVERIFY(phone.read(ann).contains("555-0002"));

    r = natport({"sync", url.toString(), "--user", "alice", "--prefer", prefer});
    QCOMPARE(r.status, int(Success));
    // trimmed(), so that padding around the number in the field doesn't matter.
    QCOMPARE(folder.readRecords("Birthday.bdy")[0].HomePhone.trimmed(), wins);
    QVERIFY2(phone.sync(error), qPrintable(error));
    QVERIFY2(phone.read(ann).contains(wins.toUtf8()), phone.read(ann).constData());
    // A second program reads the phone's copy, so the card must also be valid for an address book
    // that knows nothing of natport.
    const ProgramRun khard = phone.khard({"phone", "--parsable", "Ann"});
    QVERIFY2(khard.out.contains(wins), qPrintable(khard.out + khard.err));
}

// natport updates a card to which the phone has added lines that natport doesn't write. Its own
// properties must change and the added ones must survive, so the update has to start from the card
// on the server instead of a newly written one.
void TestNatportDavPhone::phoneAdditionsSurviveAnUpdate()
{
    const QUrl url = collection(false);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    QCOMPARE(natport({"sync", url.toString(), "--user", "alice"}).status, int(Success));
    PhoneCopy phone(url, false);
    QString error;
    QVERIFY2(phone.sync(error), qPrintable(error));
    const QString ann = phone.find("FN:Ann Lee");
    // The mobile number is the delicate one: it is a TEL line like natport's own and differs only
    // in its type, so replacing every TEL would lose it.
    const QList<QByteArray> added = {
        "ADR;TYPE=HOME:;;Main St 1;Oslo;;0150;NO",
        "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=", "NOTE:met at the conference", "X-PHONE-ID:77",
        "TEL;TYPE=CELL:0170 1234"};
    // The lines go in just before the end of the card, unfolded so that each can be looked for
    // whole afterwards.
    QVERIFY(phone.write(
        ann, Unfolded(phone.read(ann)).replace("END:VCARD", added.join("\r\n") + "\r\nEND:VCARD")));
    QVERIFY2(phone.sync(error), qPrintable(error));
    // The sync takes in what is natport's (nothing here) and learns the rest.
    RunResult r = natport({"sync", url.toString(), "--user", "alice"});
    QCOMPARE(r.status, int(Success));

    QList<BirthdayRecord> changed = Fixture();
    // A telephone and a year, so that two of natport's properties change in the same card.
    changed[0].HomePhone = "555-7777";
    changed[0].Year = 1971;
    folder.writeRecords("Birthday.bdy", changed);
    r = natport({"publish", url.toString(), "--user", "alice"});
    QCOMPARE(r.status, int(Success));
    QVERIFY2(r.messages().last().contains("0 created, 1 updated, 0 deleted"),
             qPrintable(r.messages().last()));
    QVERIFY2(phone.sync(error), qPrintable(error));
    const QByteArray card = Unfolded(phone.read(ann));
    // Each added line must be there word for word.
    for (const QByteArray& line : added)
        QVERIFY2(card.contains(line), card.constData());
    // Day 20, month 12 and the new year 1971 give BDAY:1971-12-20.
    QVERIFY2(card.contains("555-7777") && card.contains("BDAY:1971-12-20"), card.constData());
    // The old number must be replaced, not kept beside the new one.
    QVERIFY(!card.contains("555-1234"));
}

// natport's alarm is set to one day, then seven, then none, while the phone has an alarm of its
// own in the same event. Each step may touch natport's alarm only, and a run without --alarm must
// go by the kept one.
void TestNatportDavPhone::alarmChangesLeaveThePhonesAlarm()
{
    const QUrl url = collection(true);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    RunResult r = natport({"publish", url.toString(), "--user", "alice", "--alarm", "1"});
    QCOMPARE(r.status, int(Success));
    PhoneCopy phone(url, true);
    QString error;
    QVERIFY2(phone.sync(error), qPrintable(error));
    // khal sees an alarm on each of the four birthdays (its alarm clock, or
    // "(A)" where it writes ASCII).
    const QStringList alarms = phone.khalList("2027-01-01", "365d", "{title}{alarm-symbol}");
    QCOMPARE(alarms.size(), 4);
    for (const QString& line : alarms)
        QVERIFY2(line.startsWith("Birthday: ") &&
                     (line.endsWith(u"\u23F0") || line.endsWith("(A)")),
                 qPrintable(line));
    const QString ann = phone.find("SUMMARY:Birthday: Ann Lee");
    QVERIFY(!ann.isEmpty());
    // One day before becomes TRIGGER:-P1D; the steps below expect -P7D for seven.
    QVERIFY2(Unfolded(phone.read(ann)).contains("TRIGGER:-P1D"), phone.read(ann).constData());

    // The phone's user adds an alarm of their own.
    const QByteArray phoneAlarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Buy a present"
                                  "\r\nTRIGGER:-PT9H\r\nEND:VALARM\r\n";
    // Put before END:VEVENT, so the alarm lies inside the event beside natport's.
    QVERIFY(phone.write(
        ann, Unfolded(phone.read(ann)).replace("END:VEVENT", phoneAlarm + "END:VEVENT")));
    QVERIFY2(phone.sync(error), qPrintable(error));
    // A run from what is kept: the kept alarm, so nothing of natport's changes.
    r = natport({"sync"});
    QCOMPARE(r.status, int(Success));
    // Had the kept alarm been lost, all four events would differ and be counted as updated.
    QVERIFY2(r.messages().last().contains("0 created, 0 updated, 0 deleted"),
             qPrintable(r.messages().join('\n')));
    QVERIFY2(phone.sync(error), qPrintable(error));
    QVERIFY(Unfolded(phone.read(ann)).contains("TRIGGER:-P1D"));

    struct Step
    {
        QString alarm;
        QByteArray trigger; // natport's; empty: none
    };
    for (const Step& step : {Step{"7", "TRIGGER:-P7D"}, Step{"none", {}}}) {
        // No URL and no user are given, so the run uses the kept collection and changes just the
        // alarm.
        r = natport({"publish", "--alarm", step.alarm});
        QCOMPARE(r.status, int(Success));
        // Every event carries natport's alarm, so all four change at each step.
        QVERIFY2(r.messages().last().contains("0 created, 4 updated, 0 deleted"),
                 qPrintable(r.messages().join('\n')));
        QVERIFY2(phone.sync(error), qPrintable(error));
        // Line by line as the phone wrote it (the copy ends its lines in LF).
        const QByteArray body = Unfolded(phone.read(ann)).replace("\r\n", "\n");
        // The phone's alarm is compared as one block, so a line added, lost or moved within it
        // fails. It is copied first because replace() changes the array it is called on.
        QVERIFY2(body.contains(QByteArray(phoneAlarm).replace("\r\n", "\n")), body.constData());
        QVERIFY2(!body.contains("TRIGGER:-P1D"), body.constData());
        // With natport's alarm set there are two, natport's and the phone's; with none only the
        // phone's is left.
        QCOMPARE(body.count("BEGIN:VALARM"), step.trigger.isEmpty() ? 1 : 2);
        if (!step.trigger.isEmpty())
            QVERIFY2(body.contains(step.trigger), body.constData());
        // The others have natport's alarm alone, or none.
        const QString bob = phone.find("SUMMARY:Birthday: Bob Marsh");
        // This event has no alarm from the phone, so the numbers are one lower, and an empty alarm
        // block left behind would be counted.
        QCOMPARE(phone.read(bob).count("BEGIN:VALARM"), step.trigger.isEmpty() ? 0 : 1);
    }
    // Nothing changed since: the settled run again sends nothing.
    r = natport({"publish"});
    QCOMPARE(r.status, int(Success));
    QVERIFY2(r.messages().last().contains("0 created, 0 updated, 0 deleted"),
             qPrintable(r.messages().join('\n')));
}

// --alarm makes sense for events only. For an address book natport says so once, publishes the
// cards all the same and keeps no alarm for later runs.
void TestNatportDavPhone::addressBookGetsNoAlarm()
{
    const QUrl url = collection(false);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    RunResult r = natport({"publish", url.toString(), "--user", "alice", "--alarm", "1"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages().filter("its cards get no alarm").size(), 1);
    QVERIFY2(r.messages().last().contains("4 created"), qPrintable(r.messages().join('\n')));
    for (const QByteArray& body : Members(url))
        QVERIFY2(!body.contains("VALARM"), body.constData());
    // Nothing of it is kept for the address book.
    r = natport({"publish"});
    QCOMPARE(r.status, int(Success));
    // The second run goes by what is kept; had the alarm been kept as well, the remark about cards
    // would come again.
    QVERIFY2(r.messages().filter("alarm").isEmpty(), qPrintable(r.messages().join('\n')));
}

// A corrected first name must update the same resource. If the name decided which resource belongs
// to an entry, the correction would appear as one deleted and one created, and phones would lose
// what they had attached to it.
void TestNatportDavPhone::correctedNameKeepsItsResource()
{
    for (const bool calendar : {true, false}) {
        const QUrl url = collection(calendar);
        DataFolder folder;
        folder.writeRecords("Birthday.bdy", Fixture());
        QCOMPARE(natport({"publish", url.toString(), "--user", "alice"}).status, int(Success));
        const QMap<QString, QByteArray> before = Members(url);
        QList<BirthdayRecord> corrected = Fixture();
        corrected[1].FirstName = "Robert";
        folder.writeRecords("Birthday.bdy", corrected);
        const RunResult r = natport({"publish", url.toString(), "--user", "alice"});
        QCOMPARE(r.status, int(Success));
        QVERIFY2(r.messages().last().contains("0 created, 1 updated, 0 deleted"),
                 qPrintable(r.messages().last()));
        const QMap<QString, QByteArray> after = Members(url);
        QCOMPARE(after.keys(), before.keys());
        // Finds the position of the first body that holds the old name and takes the key there;
        // iterating a QMap yields the values, so the key has to be looked up by its distance from
        // the start.
        const QString bob = before.keys()[std::distance(
            before.begin(), std::find_if(before.begin(), before.end(),
                                         [](const QByteArray& b) { return b.contains("Bob"); }))];
        // Takes the text from "UID:" to the end of that line; trimmed() drops the "\r" left over
        // from a CRLF ending.
        auto uidOf = [](const QByteArray& body) {
            const qsizetype at = body.indexOf("UID:");
            return body.mid(at, body.indexOf('\n', at) - at).trimmed();
        };
        QCOMPARE(uidOf(after[bob]), uidOf(before[bob]));
        QVERIFY(Unfolded(after[bob]).contains("Robert"));
    }
}

// With its cache gone natport can't know what it wrote. It has to read the collection, recognise
// its resources as unchanged and rebuild its state without sending anything.
void TestNatportDavPhone::freshCacheSendsNothingUnchanged()
{
    // The bodies by name in one multiget, and (more names than one multiget
    // takes) by one query of the whole collection.
    for (const int namesAtOnce : {DavTuning().namesAtOnce, 2}) {
        for (const bool calendar : {true, false}) {
            const QUrl url = collection(calendar);
            DataFolder folder;
            folder.writeRecords("Birthday.bdy", Fixture());
            QCOMPARE(natport({"publish", url.toString(), "--user", "alice"}).status, int(Success));
            freshCache();
            // With the limit at 2, the four published names no longer fit in one request, so that
            // round takes the other way.
            m_seams.tuning.namesAtOnce = namesAtOnce;
            m_sent.clear();
            RunResult r = natport({"publish", url.toString(), "--user", "alice"});
            // Set back straight after the run and before the checks: a failed check leaves the
            // function, and the later cases would go on with the limit of 2.
            m_seams.tuning.namesAtOnce = DavTuning().namesAtOnce;
            QCOMPARE(r.status, int(Success));
            QVERIFY2(r.messages().last().endsWith(
                         "0 created, 0 updated, 0 deleted, 0 left alone, 0 failed; 4 unchanged"),
                     qPrintable(r.messages().last()));
            QCOMPARE(m_sent.value("PUT"), 0);
            QCOMPARE(m_sent.value("DELETE"), 0);
            // What changed since nothing, and the bodies in one report.
            QCOMPARE(m_sent.value("REPORT"), 2);
            // The state is back, its token too: the next run asks that alone.
            m_sent.clear();
            r = natport({"publish", url.toString(), "--user", "alice"});
            // With the rebuilt state a single question is enough; a REPORT here would mean that
            // the state had not been saved.
            QCOMPARE(m_sent.value("PROPFIND"), 1);
            QCOMPARE(m_sent.value("REPORT"), 0);
            QCOMPARE(m_sent.value("PUT"), 0);
            // The next round publishes the same events again (see cleanup()).
            if (calendar && server().kind() == DavServerKind::Cyrus)
                HttpCall("DELETE", url);
        }
    }
}

// Two ways to end up with too few entries: a different file that never wrote these resources, and
// the right file after losing entries. The first must not delete even with --prune; the second
// deletes only with it.
void TestNatportDavPhone::emptyFileDeletesNothingWithoutPrune()
{
    const QUrl url = collection(true);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    QCOMPARE(natport({"publish", url.toString(), "--user", "alice"}).status, int(Success));
    // The path of the cache that knows the four resources, to return to it for the second half.
    const QByteArray stateHome = qgetenv("XDG_CACHE_HOME");

    // Another computer, a wrong file: nothing of it was written from there.
    freshCache();
    folder.writeRecords("Empty.bdy", {});
    RunResult r = natport({"publish", url.toString(), "--user", "alice", "--file", "Empty.bdy"});
    QCOMPARE(r.status, int(Success));
    // The names show that the resources are natport's, but the state doesn't tie them to
    // Empty.bdy, so they are counted and left.
    QVERIFY2(
        r.messages().last().contains("0 deleted") &&
            r.messages().last().contains(
                "4 resources named like natport's but not written from Empty.bdy left as they are"),
        qPrintable(r.messages().last()));
    m_sent.clear();
    // --prune covers only what this data file wrote, and from Empty.bdy that is nothing.
    r = natport({"publish", url.toString(), "--user", "alice", "--file", "Empty.bdy", "--prune"});
    QCOMPARE(m_sent.value("DELETE"), 0);
    QCOMPARE(Members(url).size(), 4);

    // Its own data file emptied: held back, and --prune deletes them.
    qputenv("XDG_CACHE_HOME", stateHome);
    // Three of the four entries go while the state still lists all four resources.
    folder.writeRecords("Birthday.bdy", {Fixture()[0]});
    r = natport({"publish", url.toString(), "--user", "alice"});
    QCOMPARE(r.status, int(ChangesLeft));
    QVERIFY2(r.messages().contains("this publish would delete 3 of its 4 resources there; it "
                                   "deletes none of them (give --prune to delete them)"),
             qPrintable(r.messages().join('\n')));
    // Held back as a whole: not one of the three is deleted.
    QCOMPARE(Members(url).size(), 4);
    r = natport({"publish", url.toString(), "--user", "alice", "--prune"});
    QCOMPARE(r.status, int(Success));
    QVERIFY2(r.messages().last().contains("0 created, 0 updated, 3 deleted"),
             qPrintable(r.messages().last()));
    // Four less the three pruned leaves the resource of the entry still in the file.
    QCOMPARE(Members(url).size(), 1);
}

// An entry the address book already has as somebody else's card must not get a second one. The
// case checks that this holds for a first publish, a repeated one, one after such a card has gone,
// and one from a file imported out of the same book.
void TestNatportDavPhone::sameContactsAreNotDoubled()
{
    const QUrl url = collection(false);
    // The phone's own cards for three of the four, written its way.
    const QList<QByteArray> cards = {
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p1\r\nN:LEE;ann;;;\r\nFN:ann  LEE\r\n"
        "BDAY:1970-12-20\r\nADR:;;Main St;Oslo;;;\r\nEND:VCARD\r\n",
        "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:p2\r\nN:Marsh;Bob;;;\r\nFN:Bob Marsh\r\n"
        "BDAY:--0229\r\nEND:VCARD\r\n",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p3\r\nN:Noon;Cara;;;\r\nFN:Cara Noon\r\n"
        "BDAY:1980-01-01\r\nEND:VCARD\r\n",
    };
    // The cards match although written differently: "ann  LEE" differs in case and spacing, --0229
    // has no year where the entry has 1992, and 1980-01-01 has one where the entry has 0. So the
    // names are compared loosely, and the year doesn't count where one side lacks it.
    for (qsizetype i = 0; i < cards.size(); ++i)
        QCOMPARE(HttpCall("PUT", url.resolved(QUrl(QString("phone-%1.vcf").arg(i))), cards[i],
                          {{"Content-Type", "text/vcard"}})
                     .status,
                 201);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    RunResult r = natport({"publish", url.toString(), "--user", "alice"});
    QCOMPARE(r.status, int(Success));
    // Three entries are matched, so only the fourth gets a card: three from the phone and one from
    // natport make the 4 members checked next.
    QVERIFY2(r.messages().last().contains("1 created") &&
                 r.messages().last().contains("; 3 already in the address book"),
             qPrintable(r.messages().last()));
    QCOMPARE(Members(url).size(), 4);
    r = natport({"publish", url.toString(), "--user", "alice"});
    // The match has to hold in later runs too, or the three would be created the second time.
    QVERIFY2(r.messages().last().contains("0 created") &&
                 r.messages().last().contains("3 already in the address book"),
             qPrintable(r.messages().last()));

    // The phone's card for Cara goes: her entry gets a card of its own.
    QCOMPARE(HttpCall("DELETE", url.resolved(QUrl("phone-2.vcf"))).status / 100, 2);
    r = natport({"publish", url.toString(), "--user", "alice"});
    // Two of the phone's cards remain and natport adds a second of its own, which makes four
    // again.
    QVERIFY2(r.messages().last().contains("1 created") &&
                 r.messages().last().contains("2 already in the address book"),
             qPrintable(r.messages().last()));
    QCOMPARE(Members(url).size(), 4);

    // Imported from the book into a new file, then published back.
    freshCache();
    DataFolder other;
    other.writeRecords("Birthday.bdy", {});
    const RunResult imported = RunNatportOn({"import", "--from", url.toString(), "--user", "alice",
                                             "--file", other.file("Birthday.bdy")},
                                            m_seams);
    QVERIFY2(imported.status == Success, qPrintable(imported.messages().join('\n')));
    // Both kinds of card come in, the phone's and natport's, each as one entry.
    QCOMPARE(other.readRecords("Birthday.bdy").size(), 4);
    r = natport(
        {"publish", url.toString(), "--user", "alice", "--file", other.file("Birthday.bdy")});
    QCOMPARE(r.status, int(Success));
    // The new file has no state here, so natport recognises all four cards by what they say and
    // creates none.
    QVERIFY2(r.messages().last().contains("0 created"), qPrintable(r.messages().last()));
    QCOMPARE(Members(url).size(), 4);
}

void TestNatportDavPhone::killedSyncConverges_data()
{
    // Fixed moments, so that a failure names the one it happened at: before
    // the first answer, while listing, while writing, near the end.
    QTest::addColumn<int>("killAfterMs");
    for (const int ms : {0, 50, 150, 400})
        QTest::addRow("killed after %d ms", ms) << ms;
}

// Changes wait on both sides when natport is killed during a sync. Whatever moment the kill hits,
// the data file must be either the old one or the finished one, and the next sync must complete
// the work without loss or doubling.
void TestNatportDavPhone::killedSyncConverges()
{
    QFETCH(int, killAfterMs);
    const QUrl url = collection(true);
    DataFolder folder;
    QList<BirthdayRecord> many;
    // Taking the day modulo 28 keeps it valid in every month. For i = 30 the date is day 3, month
    // 7, year 1980.
    for (int i = 0; i < 40; ++i)
        many.append(Entry(QString("Name%1").arg(i), "Family", 1 + i % 28, 1 + i % 12, 1950 + i));
    folder.writeRecords("Birthday.bdy", many);
    QCOMPARE(natport({"publish", url.toString(), "--user", "alice"}).status, int(Success));
    PhoneCopy phone(url, true);
    QString error;
    QVERIFY2(phone.sync(error), qPrintable(error));
    // The phone renames three; here two more entries change.
    for (const int i : {3, 17, 31}) {
        // The last name is part of the search, as "Name3" alone would also match Name30 to Name39.
        const QString name = phone.find(QString("Birthday: Name%1 Family").arg(i).toUtf8());
        QVERIFY(!name.isEmpty());
        QVERIFY(phone.write(name, Unfolded(phone.read(name)).replace("Family", "Familia")));
    }
    QVERIFY2(phone.sync(error), qPrintable(error));
    // Indexes 5 and 25 are none of the three the phone renamed, so no entry changes on both sides
    // and the sync has no conflict to stop at.
    many[5].Year = 1999;
    many[25].Year = 2001;
    folder.writeRecords("Birthday.bdy", many);
    const QByteArray old = folder.read("Birthday.bdy");
    // The end state holds both sets of changes: the two new years from here and the three new last
    // names from the phone.
    QList<BirthdayRecord> expected = many;
    for (const int i : {3, 17, 31})
        expected[i].LastName = "Familia";

    // A separate process, because a run inside the test program could not be killed without ending
    // the test.
    ProgramRunner sync(NATPORT_PROGRAM,
                       {"sync", url.toString(), "--user", "alice", "--file", "Birthday.bdy"});
    // The same cache and config folders, so the program starts from the state the first publish
    // saved and leaves its own for the run after the kill.
    sync.folder(folder.path())
        .set("NATPORT_PASSWORD", "secret")
        .set("XDG_CACHE_HOME", qEnvironmentVariable("XDG_CACHE_HOME"))
        .set("XDG_CONFIG_HOME", qEnvironmentVariable("XDG_CONFIG_HOME"));
    QProcess p;
    QVERIFY(sync.start(p));
    QThread::msleep(killAfterMs);
    p.kill(); // by its process id
    // Waits until the process is gone, so that nothing writes to the file while it is read below.
    p.waitForFinished();
    const QList<BirthdayRecord> now = folder.readRecords("Birthday.bdy");
    // Both outcomes are allowed, since it depends on the machine how far the sync came. Anything
    // between, such as one of three names taken in, means that the file was not replaced in one
    // step.
    QVERIFY(folder.read("Birthday.bdy") == old || now == expected);

    const RunResult r = natport({"sync", url.toString(), "--user", "alice"});
    QCOMPARE(r.status, int(Success));
    // Holds whether the killed run had already taken the phone's changes in or not.
    QCOMPARE(folder.readRecords("Birthday.bdy"), expected);
    const RunResult again = natport({"sync", url.toString(), "--user", "alice"});
    // All zeros show that the interrupted work was completed once and is not taken up again.
    QVERIFY2(again.messages().last().contains("sent 0 created, 0 updated, 0 deleted") &&
                 again.messages().last().contains("taken in 0 updated, 0 deleted"),
             qPrintable(again.messages().last()));
    QVERIFY2(phone.sync(error), qPrintable(error));
    // Still 40: an event sent before the kill was not created a second time under another name.
    QCOMPARE(phone.names().size(), 40);
}

QTEST_GUILESS_MAIN(TestNatportDavPhone)
#include "tst_natport_dav_phone.moc"
