// What natport reads and writes of a server's resources without a server:
// their fingerprints, merging into what another client added, the entry a
// resource stands for, pairing entries with what was published, and the
// state kept between runs.

#include "FaultyOwnFolderCalls.h"
#include "NatportRun.h"
#include "TestDoubles.h"
#include "dav/EntryPairing.h"
#include "dav/PublishState.h"
#include "dav/PublishStateFile.h"
#include "dav/ResourceEntry.h"
#include "dav/ResourceText.h"
#include "dav/SettledRun.h"

#include <QtTest>

using namespace natport;

namespace {

// The rows below are made with QByteArray::replace on this text, and a replace that finds nothing
// changes nothing without a word. Edit a line here and check that the rows still match it, or a
// row meant to show a difference compares the card with itself.
const QByteArray kCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:k-1@korvane-birthdays\r\n"
                         "N:Lee;Ann;;;\r\nFN:Ann Lee\r\nBDAY:1970-12-20\r\n"
                         "TEL;TYPE=HOME:555-1234\r\nEMAIL;TYPE=INTERNET:ann@example.org\r\n"
                         "END:VCARD\r\n";

// It holds no telephone number, so an entry read from it has to get one elsewhere. DTEND is the
// day after DTSTART because the end of an all-day event does not belong to it. Several tests cut
// into this text at TRANSP, END:VEVENT and the dates, so those spellings matter.
const QByteArray kEvent =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Korvane//natport 1//EN\r\n"
    "BEGIN:VEVENT\r\nUID:k-1@korvane-birthdays\r\nDTSTAMP:20261220T120000Z\r\n"
    "DTSTART;VALUE=DATE:19701220\r\nDTEND;VALUE=DATE:19701221\r\nRRULE:FREQ=YEARLY\r\n"
    "SUMMARY:Birthday: Ann Lee\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// Two states from here differ in their sync token alone, so a test that saves one over the other
// can tell by the token which of them is in the file. It has one member and adds no items.
PublishState SmallState(const QByteArray& token)
{
    PublishState state;
    state.known = true;
    state.dataFile = QStringLiteral("/home/ann/Birthday.bdy");
    state.syncToken = token;
    state.members = {{QStringLiteral("korvane-k-1.ics"), "\"e1\""}};
    return state;
}

// The resource name follows from the UID: "a" gives korvane-a.ics. Kind, ETag and fingerprint stay
// as StateItem sets them; a test that needs others fills them in afterwards.
StateItem Item(const BirthdayRecord& r, qint32 position, const QString& uid)
{
    StateItem item;
    item.name = "korvane-" + uid + ".ics";
    item.uid = uid;
    item.position = position;
    item.record = r;
    return item;
}

} // namespace

// Qt Test pairs a slot with the one named the same plus _data and runs it once for each row that
// one adds. The column names there must match the QFETCH names and types here, which is checked at
// run time and not by the compiler.
class TestNatportDavResources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fingerprint_data();
    void fingerprint();
    void mergeKeepsTheOtherClients_data();
    void mergeKeepsTheOtherClients();
    void mergeReplacesOnlyNatportsAlarm_data();
    void mergeReplacesOnlyNatportsAlarm();
    void stateKeepsTheAlarm();
    void settledDigestKnowsTheAlarm();
    void entryOfAnEvent_data();
    void entryOfAnEvent();
    void entryOfACard();
    void samePerson_data();
    void samePerson();
    void pairing_data();
    void pairing();
    void stateReadsBack();
    void stateFileKeptWholeWhenItsWriteFails_data();
    void stateFileKeptWholeWhenItsWriteFails();
    void stateFolderThatCannotBeMade();
};

// Each row is a variant of kCard and whether its fingerprint must equal that of kCard. The true
// rows are changes a server or another client may make without altering the person; the false rows
// must be noticed.
void TestNatportDavResources::fingerprint_data()
{
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<bool>("same");
    // Typed out by hand, not derived from kCard, so a change to a value in kCard has to be
    // repeated here.
    QByteArray reordered = "BEGIN:VCARD\r\nVERSION:3.0\r\nBDAY:1970-12-20\r\n"
                           "EMAIL;TYPE=INTERNET:ann@example.org\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n"
                           "TEL;TYPE=HOME:555-1234\r\nUID:k-1@korvane-birthdays\r\nEND:VCARD\r\n";
    QTest::newRow("properties in another order") << reordered << true;
    // Of the two blanks after the line break the first marks the fold and goes away, the second is
    // the blank in the name. Unfolded, the line is "FN:Ann Lee" again.
    QTest::newRow("folded elsewhere, LF only")
        << QByteArray(kCard).replace("\r\n", "\n").replace("FN:Ann Lee", "FN:Ann\n  Lee") << true;
    QTest::newRow("a REV and a PRODID added")
        << QByteArray(kCard).replace("END:VCARD", "REV:20270101T000000Z\r\nPRODID:-//Phone//EN\r\n"
                                                  "END:VCARD")
        << true;
    // Both the parameter's name and its value change case here; the property's own value stays as
    // it is.
    QTest::newRow("parameter case") << QByteArray(kCard).replace("TYPE=HOME", "type=home") << true;
    QTest::newRow("a telephone number changed")
        << QByteArray(kCard).replace("555-1234", "555-9999") << false;
    QTest::newRow("a note added") << QByteArray(kCard).replace("END:VCARD",
                                                               "NOTE:met in Oslo\r\nEND:VCARD")
                                  << false;
    // This touches the FN line alone, since N holds the names as "Lee;Ann". One value in another
    // case is enough to change the fingerprint.
    QTest::newRow("value case matters") << QByteArray(kCard).replace("Ann Lee", "ann lee") << false;
}

// Compares whether the two are equal with the expected answer, so one check serves the rows that
// must match and those that must differ.
void TestNatportDavResources::fingerprint()
{
    QFETCH(QByteArray, other);
    QFETCH(bool, same);
    QCOMPARE(ContentFingerprint(other) == ContentFingerprint(kCard), same);
}

// Each row is a body another client has changed on the server, the body natport would now write,
// and what must stay, go and appear in the merge of the two.
void TestNatportDavResources::mergeKeepsTheOtherClients_data()
{
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<QByteArrayList>("kept");     // raw text that must stay, byte for byte
    QTest::addColumn<QByteArrayList>("replaced"); // text that must be gone
    QTest::addColumn<QByteArrayList>("added");    // ours that must be there

    // Folded over two lines on purpose. It is looked for as raw bytes, so a merge that unfolds the
    // value and folds it again at another width fails.
    const QByteArray photo =
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////\r\n"
        " ////////////////////////////////////////////////////wgALCAABAAEB\r\n";
    // The home number here has TYPE=HOME,VOICE while natport writes TYPE=HOME. The old number must
    // still go, so the merge has to see the two as the same property, yet leave the CELL number
    // and the WORK address beside it alone.
    const QByteArray phoneCard =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:k-1@korvane-birthdays\r\nN:Lee;Ann;;;\r\n"
        "FN:Ann Lee\r\nBDAY:1970-12-20\r\nTEL;TYPE=HOME,VOICE:555-1234\r\n"
        "TEL;TYPE=CELL:0170 1234\r\nEMAIL;TYPE=INTERNET:ann@example.org\r\n"
        "EMAIL;TYPE=WORK:ann@work.example\r\nADR;TYPE=HOME:;;Main St 1;Oslo;;0150;NO\r\n" +
        photo +
        "NOTE:met at the\\, conference\r\nCATEGORIES:friends\r\nX-PHONE-ID:77\r\n"
        "END:VCARD\r\n";
    // The first name stands in FN and in N in different surroundings, so it takes two replacements
    // to correct it in both.
    QByteArray newCard = QByteArray(kCard)
                             .replace("Ann Lee", "Anne Lee")
                             .replace(";Ann;", ";Anne;")
                             .replace("555-1234", "555-0000");
    // "N:Lee;Ann;" ends in a semicolon so that it cannot be found in the new "N:Lee;Anne;;;".
    QTest::newRow("card") << phoneCard << newCard
                          << QByteArrayList{"TEL;TYPE=CELL:0170 1234\r\n",
                                            "EMAIL;TYPE=WORK:ann@work.example\r\n",
                                            "ADR;TYPE=HOME:;;Main St 1;Oslo;;0150;NO\r\n",
                                            photo,
                                            "NOTE:met at the\\, conference\r\n",
                                            "CATEGORIES:friends\r\n",
                                            "X-PHONE-ID:77\r\n"}
                          << QByteArrayList{"FN:Ann Lee", "N:Lee;Ann;", "555-1234"}
                          << QByteArrayList{"FN:Anne Lee\r\n", "N:Lee;Anne;;;\r\n",
                                            "TEL;TYPE=HOME:555-0000\r\n",
                                            "UID:k-1@korvane-birthdays\r\n"};

    const QByteArray alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Call Ann\r\n"
                             "TRIGGER:-PT9H\r\nEND:VALARM\r\n";
    // One occurrence the other client changed: the birthday of 20 December 2027 is moved to the
    // 21st. It carries the same UID as the yearly event and is told from it by its RECURRENCE-ID,
    // so a merge that goes by UID alone would overwrite it.
    const QByteArray override =
        "BEGIN:VEVENT\r\nUID:k-1@korvane-birthdays\r\n"
        "RECURRENCE-ID;VALUE=DATE:20271220\r\nDTSTART;VALUE=DATE:20271221\r\n"
        "SUMMARY:Birthday: Ann Lee (party)\r\nEND:VEVENT\r\n";
    // TRANSP is the last line of the event, so what is put after it, the alarm included, lies
    // inside the VEVENT. The changed occurrence goes before END:VCALENDAR and so becomes a second
    // VEVENT.
    const QByteArray phoneEvent =
        QByteArray(kEvent)
            .replace("TRANSP:TRANSPARENT\r\n",
                     "TRANSP:TRANSPARENT\r\nCATEGORIES:family\r\nLOCATION:Oslo\r\n"
                     "DESCRIPTION:Bring cake\r\n"
                     "X-APPLE-TRAVEL:1\r\n" +
                         alarm)
            .replace("END:VCALENDAR", override + "END:VCALENDAR")
            .replace("PRODID:-//Korvane//natport 1//EN", "PRODID:-//Phone//EN");
    // Moves the birthday on by one day. After the first replacement start and end both read
    // 19701221; the RRULE line in the second picks out the end, which becomes 19701222. Without it
    // the start would move a second time.
    const QByteArray newEvent = QByteArray(kEvent)
                                    .replace("19701220", "19701221")
                                    .replace("19701221\r\nRRULE", "19701222\r\nRRULE")
                                    .replace("Ann Lee", "Anne Lee");
    // The summary that must be gone includes its line break, because the changed occurrence
    // rightly keeps "Birthday: Ann Lee (party)". PRODID is among the kept lines although natport's
    // body has one of its own: the one on the server wins.
    QTest::newRow("event") << phoneEvent << newEvent
                           << QByteArrayList{"CATEGORIES:family\r\n",
                                             "LOCATION:Oslo\r\n",
                                             "DESCRIPTION:Bring cake\r\n",
                                             "X-APPLE-TRAVEL:1\r\n",
                                             alarm,
                                             override,
                                             "PRODID:-//Phone//EN\r\n"}
                           << QByteArrayList{"SUMMARY:Birthday: Ann Lee\r\n",
                                             "DTSTART;VALUE=DATE:19701220"}
                           << QByteArrayList{"SUMMARY:Birthday: Anne Lee\r\n",
                                             "DTSTART;VALUE=DATE:19701221\r\n",
                                             "RRULE:FREQ=YEARLY\r\n"};
}

// Natport's body is the first argument of MergedBody, the server's the second. The messages print
// the whole merged text, since a missing line says little without it. In the count of UID lines an
// event gives 2, one for the yearly event and one for the changed occurrence; the alarm in that
// row has none.
void TestNatportDavResources::mergeKeepsTheOtherClients()
{
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, ours);
    QFETCH(QByteArrayList, kept);
    QFETCH(QByteArrayList, replaced);
    QFETCH(QByteArrayList, added);
    const QByteArray merged = MergedBody(ours, theirs);
    for (const QByteArray& k : kept)
        QVERIFY2(merged.contains(k), (k + "\nnot in\n" + merged).constData());
    for (const QByteArray& r : replaced)
        QVERIFY2(!merged.contains(r), (r + "\nstill in\n" + merged).constData());
    for (const QByteArray& a : added)
        QVERIFY2(merged.contains(a), (a + "\nnot in\n" + merged).constData());
    // Each managed property once, and merging again changes nothing.
    QCOMPARE(merged.count("\r\nUID:"), ours.contains("VEVENT") ? 2 : 1);
    // Compared by fingerprint, so the order of properties may differ after a second merge. The
    // alarm test below compares the bytes.
    QCOMPARE(ContentFingerprint(MergedBody(ours, merged)), ContentFingerprint(merged));
    // Nothing to merge into: ours as it is.
    QCOMPARE(MergedBody(ours, "not a calendar or card"), ours);
}

namespace {

// kEvent with natport's alarm `trigger` before it, as publish writes it.
QByteArray WithNatportAlarm(const QByteArray& event, const QByteArray& trigger)
{
    // An empty trigger stands for no alarm at all, not for an alarm with an empty TRIGGER.
    if (trigger.isEmpty())
        return event;
    // The UID follows right after the TRIGGER line, and the test below looks for the two together.
    // The same UID is what it counts to tell this alarm from the phone's.
    return QByteArray(event).replace("TRANSP:TRANSPARENT\r\n",
                                     "TRANSP:TRANSPARENT\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                                     "DESCRIPTION:Birthday: Ann Lee\r\nTRIGGER:" +
                                         trigger +
                                         "\r\nUID:alarm-k-1@korvane-birthdays\r\nEND:VALARM\r\n");
}

} // namespace

// One row each for an alarm that changes, one that is taken away and one that is new. An empty
// value means natport has no alarm on that side.
void TestNatportDavResources::mergeReplacesOnlyNatportsAlarm_data()
{
    QTest::addColumn<QByteArray>("before"); // natport's trigger on the server
    QTest::addColumn<QByteArray>("now");    // natport's trigger in this run
    QTest::newRow("one day, then seven") << QByteArray("-P1D") << QByteArray("-P7D");
    QTest::newRow("one day, then none") << QByteArray("-P1D") << QByteArray();
    QTest::newRow("none, then the day itself") << QByteArray() << QByteArray("PT0S");
}

void TestNatportDavResources::mergeReplacesOnlyNatportsAlarm()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, now);
    // The phone's own alarms: one without a UID, one with a UID of its own
    // (RFC 9074), folded and with a nested property natport never writes.
    const QByteArray phoneAlarms =
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Call Ann\r\nTRIGGER:-PT9H\r\n"
        "END:VALARM\r\n"
        "BEGIN:VALARM\r\nUID:8B2C4E1A-phone-alarm\r\nACTION:AUDIO\r\nTRIGGER;RELATED=END:"
        "-P1D\r\nX-WR-ALARMUID:8B2C4E1A\r\n ...\r\nACKNOWLEDGED:20261219T080000Z\r\n"
        "END:VALARM\r\n";
    // The phone's alarms go in before END:VEVENT and so come after natport's own, if there is one.
    // Taking out or replacing natport's must not disturb what follows it.
    const QByteArray theirs = QByteArray(WithNatportAlarm(kEvent, before))
                                  .replace("END:VEVENT", phoneAlarms + "END:VEVENT");
    const QByteArray ours = WithNatportAlarm(kEvent, now);
    const QByteArray merged = MergedBody(ours, theirs);
    // Searched as one block, so both alarms must stay whole, next to each other and in order, with
    // the folded line folded where it was.
    QVERIFY2(merged.contains(phoneAlarms), merged.constData());
    // The phone's two alarms are there in every row; natport's makes a third if this run has one.
    // With -P1D before and -P7D now the count is 3, and 4 would mean that the old alarm stayed
    // beside the new.
    QCOMPARE(merged.count("BEGIN:VALARM"), now.isEmpty() ? 2 : 3);
    QCOMPARE(merged.count("UID:alarm-k-1@korvane-birthdays"), now.isEmpty() ? 0 : 1);
    // The phone's second alarm has -P1D as well, but written "TRIGGER;RELATED=END:-P1D", so this
    // text matches natport's old trigger and not the phone's.
    if (!before.isEmpty() && before != now)
        QVERIFY2(!merged.contains("TRIGGER:" + before + "\r\n"), merged.constData());
    // Trigger and UID are looked for as neighbouring lines, which shows that the new trigger sits
    // in natport's alarm and not in one of the phone's.
    if (!now.isEmpty())
        QVERIFY2(merged.contains("TRIGGER:" + now + "\r\nUID:alarm-k-1@korvane-birthdays\r\n"),
                 merged.constData());
    // Merging again changes nothing.
    QCOMPARE(MergedBody(ours, merged), merged);
}

// The alarm is an optional number of days. It must survive writing and reading, with 0 and "not
// set" kept apart, and a text that gives it wrongly is refused as a whole instead of read without
// it.
void TestNatportDavResources::stateKeepsTheAlarm()
{
    PublishState state = SmallState("t1");
    state.alarmDays = 7;
    const QByteArray text = PublishStateText(state);
    // The line breaks on both sides make sure that this is a line of its own and not part of
    // another value.
    QVERIFY(text.contains("\nalarm\t7\n"));
    QVERIFY(ReadPublishState(text) == state);
    // A run that reads no more than the first lines must learn the alarm too, so its line has to
    // be among them.
    QCOMPARE(ReadPublishStateHead(text).alarmDays, std::optional<int>(7));
    // Zero is a number of days like any other. Code that tests the value instead of whether there
    // is one would lose it here.
    state.alarmDays = 0;
    QVERIFY(ReadPublishState(PublishStateText(state)) == state);
    // A state written before alarms: natport wrote none.
    state.alarmDays.reset();
    const PublishState older = ReadPublishState(PublishStateText(state));
    QVERIFY(older.known);
    QVERIFY(!older.alarmDays);
    // Twice, or no number: no state.
    QByteArray twice = text;
    // Both lines are well formed by themselves; it is the repetition that makes the state
    // unreadable, rather than the first or the last one winning.
    twice.replace("alarm\t7\n", "alarm\t7\nalarm\t1\n");
    QVERIFY(!ReadPublishState(twice).known);
    QByteArray bad = text;
    bad.replace("alarm\t7\n", "alarm\tseven\n");
    QVERIFY(!ReadPublishState(bad).known);
}

// The digest must differ when nothing but the alarm setting does, or a run after such a change
// would look the same as the one before it.
void TestNatportDavResources::settledDigestKnowsTheAlarm()
{
    SyncRequest request;
    request.records = {Entry("Ann", "Lee", 20, 12, 1970)};
    // A fixed day, so that the digests do not depend on when the test runs.
    const QDate today(2027, 1, 4);
    QSet<QByteArray> digests;
    for (const std::optional<int> alarm : {std::optional<int>(), std::optional<int>(0),
                                           std::optional<int>(1), std::optional<int>(7)}) {
        request.alarmDays = alarm;
        digests.insert(SettledDigest(request, CollectionKind::Calendar, "h/c/", today));
        // The same input twice must give the same digest. Without this check a digest that varied
        // from call to call would pass the count below.
        QCOMPARE(SettledDigest(request, CollectionKind::Calendar, "h/c/", today),
                 SettledDigest(request, CollectionKind::Calendar, "h/c/", today));
    }
    // Four settings, four digests. If "not set" and 0 were taken as the same, the set would hold
    // 3.
    QCOMPARE(digests.size(), 4);
}

// The expected entries keep 555-1234 although the event has no number: it comes from the earlier
// entry that the test hands in.
void TestNatportDavResources::entryOfAnEvent_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<BirthdayRecord>("entry");
    const BirthdayRecord ann = Entry("Ann", "Lee", 20, 12, 1970, "555-1234");
    QTest::newRow("as written") << kEvent << ann;
    QTest::newRow("first name corrected") << QByteArray(kEvent).replace("Ann Lee", "Anne Lee")
                                          << Entry("Anne", "Lee", 20, 12, 1970, "555-1234");
    QTest::newRow("last name corrected") << QByteArray(kEvent).replace("Ann Lee", "Ann Leigh")
                                         << Entry("Ann", "Leigh", 20, 12, 1970, "555-1234");
    // Of three words the last is taken as the last name and the ones before it as the first name.
    QTest::newRow("both names") << QByteArray(kEvent).replace("Ann Lee", "Mary Jane Watson")
                                << Entry("Mary Jane", "Watson", 20, 12, 1970, "555-1234");
    // DTEND stays at 19701221 and so lies before the new start. The entry must follow DTSTART all
    // the same.
    QTest::newRow("day moved") << QByteArray(kEvent).replace("DTSTART;VALUE=DATE:19701220",
                                                             "DTSTART;VALUE=DATE:19711103")
                               << Entry("Ann", "Lee", 3, 11, 1971, "555-1234");
    // A start in the year 2000 must come back as year 0, neither as 2000 nor as the 1970 of the
    // earlier entry.
    QTest::newRow("year not known")
        << QByteArray(kEvent).replace("DTSTART;VALUE=DATE:19701220", "DTSTART;VALUE=DATE:20001220")
        << Entry("Ann", "Lee", 20, 12, 0, "555-1234");
}

void TestNatportDavResources::entryOfAnEvent()
{
    QFETCH(QByteArray, body);
    QFETCH(BirthdayRecord, entry);
    // The earlier entry is the same in every row, so whatever differs from it in the result was
    // read from the body.
    const std::optional<BirthdayRecord> r =
        EntryOfResource(body, CollectionKind::Calendar,
                        Entry("Ann", "Lee", 20, 12, 1970, "555-1234"), QDate(2026, 12, 20));
    QVERIFY(r);
    QCOMPARE(*r, entry);
    // A calendar without an event stands for no entry, and the earlier entry handed in must not be
    // returned in its place.
    QVERIFY(!EntryOfResource("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", CollectionKind::Calendar,
                             entry, QDate(2026, 12, 20)));
}

void TestNatportDavResources::entryOfACard()
{
    const QByteArray phone = QByteArray(kCard)
                                 .replace("TEL;TYPE=HOME:555-1234", "TEL;TYPE=HOME:555-7777\r\n"
                                                                    "TEL;TYPE=WORK:020 1234")
                                 .replace("END:VCARD", "ADR:;;Main St;Oslo;;;\r\nEND:VCARD");
    // The earlier entry is empty here, unlike in the event test, so each field of the result must
    // come from the card itself. The address has no place in an entry and is passed over.
    const std::optional<BirthdayRecord> r =
        EntryOfResource(phone, CollectionKind::AddressBook, BirthdayRecord(), QDate(2026, 12, 20));
    QVERIFY(r);
    QCOMPARE(*r, Entry("Ann", "Lee", 20, 12, 1970, "555-7777", "020 1234", "ann@example.org"));
}

void TestNatportDavResources::samePerson_data()
{
    QTest::addColumn<BirthdayRecord>("other");
    QTest::addColumn<bool>("same");
    QTest::newRow("identical") << Entry("Ann", "Lee", 20, 12, 1970) << true;
    // Blanks around a name and its case do not count. "Anne" for "Ann" further down does.
    QTest::newRow("case and blanks") << Entry("  ANN ", "lee", 20, 12, 1970) << true;
    // Year 0 means that the year is not known, and it does not contradict 1970. Two known years
    // must agree.
    QTest::newRow("year on one side only") << Entry("Ann", "Lee", 20, 12, 0) << true;
    QTest::newRow("another year") << Entry("Ann", "Lee", 20, 12, 1971) << false;
    QTest::newRow("another day") << Entry("Ann", "Lee", 21, 12, 1970) << false;
    QTest::newRow("another name") << Entry("Anne", "Lee", 20, 12, 1970) << false;
    QTest::newRow("other phones do not matter")
        << Entry("Ann", "Lee", 20, 12, 1970, "1", "2", "x@y") << true;
}

// Asked both ways round, because the answer must not depend on which side lacks the year or has
// the blanks.
void TestNatportDavResources::samePerson()
{
    QFETCH(BirthdayRecord, other);
    QFETCH(bool, same);
    QCOMPARE(SamePerson(Entry("Ann", "Lee", 20, 12, 1970), other), same);
    QCOMPARE(SamePerson(other, Entry("Ann", "Lee", 20, 12, 1970)), same);
}

// The expected list has one number for each entry, in the order of the entries: the index of its
// item in the published list, or -1 for an entry without one. Indexes count from 0 while positions
// count from 1, so the item at position 1 has index 0.
void TestNatportDavResources::pairing_data()
{
    QTest::addColumn<QList<LocalEntry>>("entries");
    QTest::addColumn<QList<StateItem>>("items");
    QTest::addColumn<QList<qsizetype>>("expected");
    const BirthdayRecord ann = Entry("Ann", "Lee", 20, 12, 1970, "555-1234");
    const BirthdayRecord bob = Entry("Bob", "Marsh", 29, 2, 1992);
    const BirthdayRecord cara = Entry("Cara", "Noon", 1, 1, 0, {}, {}, "c@example.org");
    const QList<StateItem> published = {Item(ann, 1, "a"), Item(bob, 2, "b"), Item(cara, 3, "c")};

    QTest::newRow("unchanged") << QList<LocalEntry>{{1, ann, "a"}, {2, bob, "b"}, {3, cara, "c"}}
                               << published << QList<qsizetype>{0, 1, 2};
    // Bob now stands where Ann was published, yet gets his own item, index 1: the UID counts for
    // more than the place. Index 0 appears nowhere, which leaves Ann's item without an entry.
    QTest::newRow("moved up after a deletion")
        << QList<LocalEntry>{{1, bob, "b"}, {2, cara, "c"}} << published << QList<qsizetype>{1, 2};
    // A corrected name comes with another UID, "a2", which no item has. What still ties the entry
    // to item 0 is that it stands at position 1 and resembles the record published there.
    BirthdayRecord anne = ann;
    anne.FirstName = "Anne";
    QTest::newRow("first name corrected: same place")
        << QList<LocalEntry>{{1, anne, "a2"}, {2, bob, "b"}, {3, cara, "c"}} << published
        << QList<qsizetype>{0, 1, 2};
    // Day and year both differ, 29 February 1992 against 28 February 1993. In the same place two
    // changed fields still make a pair.
    BirthdayRecord bobDay = bob;
    bobDay.Day = 28;
    bobDay.Year = 1993;
    QTest::newRow("day and year corrected: same place")
        << QList<LocalEntry>{{1, ann, "a"}, {2, bobDay, "b2"}, {3, cara, "c"}} << published
        << QList<qsizetype>{0, 1, 2};
    // Anne has moved from position 1 to 3, so neither UID nor place helps. Her record differs from
    // item 0 in the first name alone, and that is near enough.
    QTest::newRow("corrected and moved: one field apart")
        << QList<LocalEntry>{{1, bob, "b"}, {2, cara, "c"}, {3, anne, "a2"}} << published
        << QList<qsizetype>{1, 2, 0};
    // First name and home telephone now both differ from item 0. Away from the old place that is
    // one field too many, so the result is -1.
    BirthdayRecord annMoved = anne;
    annMoved.HomePhone = "555-0000";
    QTest::newRow("two fields apart elsewhere: a new entry")
        << QList<LocalEntry>{{1, bob, "b"}, {2, cara, "c"}, {3, annMoved, "a3"}} << published
        << QList<qsizetype>{1, 2, -1};
    // The place alone is not enough: Dora shares nothing with Ann's record, and pairing them would
    // turn one person's resource into another's.
    QTest::newRow("another person in the same place: a new entry")
        << QList<LocalEntry>{{1, Entry("Dora", "Vale", 15, 6, 1985), "d"},
                             {2, bob, "b"},
                             {3, cara, "c"}}
        << published << QList<qsizetype>{-1, 1, 2};
    QTest::newRow("a phone changed: the same UID")
        << QList<LocalEntry>{{1, Entry("Ann", "Lee", 20, 12, 1970, "999"), "a"}} << published
        << QList<qsizetype>{0};
    // The second entry equals the published record in full, but item 0 is already taken by the
    // first, whose UID matches. An item given out twice would have two entries writing one
    // resource.
    QTest::newRow("the same person twice: each item once")
        << QList<LocalEntry>{{1, ann, "a"}, {2, ann, "a-2"}} << QList<StateItem>{Item(ann, 1, "a")}
        << QList<qsizetype>{0, -1};
}

void TestNatportDavResources::pairing()
{
    QFETCH(QList<LocalEntry>, entries);
    QFETCH(QList<StateItem>, items);
    QFETCH(QList<qsizetype>, expected);
    QCOMPARE(PairEntries(entries, items), expected);
}

// Fills a state with values that are hard to keep in a text of lines and tabs, writes it, reads it
// back and then damages the text in several ways.
void TestNatportDavResources::stateReadsBack()
{
    PublishState state;
    state.known = true;
    state.dataFile = QString::fromUtf8("/home/ann/Geburtstage \u00e4/Birthday.bdy");
    state.syncToken = "http://radicale.org/ns/sync/6f0c";
    StateItem own = Item(Entry("Ann", "Lee", 20, 12, 1970, "555-1234"), 1, "k-1@korvane-birthdays");
    // Any byte at all in an ETag: tabs, line breaks, blanks, percent signs.
    for (int c = 0; c < 256; ++c)
        own.etag += char(c);
    own.fingerprint = "0123abcd";
    StateItem gone = Item(Entry("Bob", "Marsh", 29, 2, 0), 2, "k-2@korvane-birthdays");
    gone.kind = StateItem::Kind::Gone;
    StateItem twin;
    twin.kind = StateItem::Kind::Twin;
    // Holds both separators of the file and a "%41", which would come back as "A" if percent signs
    // were decoded on reading but not escaped on writing.
    twin.name = "phone\tcard\n%41.vcf";
    twin.etag = "\"t\"";
    twin.position = 3;
    twin.record = Entry("Cara", "Noon", 1, 1, 0);
    state.items = {own, gone, twin};
    // The last member has an empty ETag, so an empty value at the end of a line has to read back
    // as well.
    state.members = {{twin.name, "\"t\""}, {own.name, own.etag}, {"x", ""}};
    state.settled = "c0ffee";
    state.said = {QStringLiteral("line\tone\n"), QString::fromUtf8("2 \u00e4 %41")};

    const QByteArray text = PublishStateText(state);
    // Thirteen lines in all, although names, an ETag and a message contain line breaks of their
    // own. One written as it is would raise the count.
    QCOMPARE(text.count('\n'), 3 + 3 + 3 + 3 + 1);
    const PublishState back = ReadPublishState(text);
    QVERIFY(back.known);
    QCOMPARE(back.dataFile, state.dataFile);
    QCOMPARE(back.syncToken, state.syncToken);
    QCOMPARE(back.members, state.members);
    QCOMPARE(back.settled, state.settled);
    QCOMPARE(back.said, state.said);
    QVERIFY(back == state);
    // The first lines alone, for a run that may need no more.
    const PublishState head = ReadPublishStateHead(text);
    QVERIFY(head.known);
    QCOMPARE(head.syncToken, state.syncToken);
    QCOMPARE(head.settled, state.settled);
    QCOMPARE(head.said, state.said);
    // The full text has three items, so an empty list shows that the head reader stopped before
    // them.
    QVERIFY(head.items.isEmpty());
    // One byte missing at the very end is enough to refuse the head too, even though its own lines
    // are whole. A file cut short is thus not taken for a good one.
    QVERIFY(!ReadPublishStateHead(text.left(text.size() - 1)).known);
    // A state the previous version wrote still counts.
    QByteArray earlier = text;
    // If the number written goes up, this replacement finds nothing and the check passes on an
    // unchanged text, so the two numbers have to be kept in step.
    earlier.replace("collection state 3\n", "collection state 2\n");
    QVERIFY(ReadPublishState(earlier).known);
    QCOMPARE(back.items.size(), 3);
    // The comparison of whole states above has passed by now. These would still catch a field that
    // it leaves out.
    for (qsizetype i = 0; i < 3; ++i) {
        QCOMPARE(int(back.items[i].kind), int(state.items[i].kind));
        QCOMPARE(back.items[i].name, state.items[i].name);
        QCOMPARE(back.items[i].etag, state.items[i].etag);
        QCOMPARE(back.items[i].fingerprint, state.items[i].fingerprint);
        QCOMPARE(back.items[i].uid, state.items[i].uid);
        QCOMPARE(back.items[i].position, state.items[i].position);
        QCOMPARE(back.items[i].record, state.items[i].record);
    }
    // A damaged or older state is no state: natport compares bodies again.
    QVERIFY(!ReadPublishState(text.left(text.size() - 30)).known);
    QVERIFY(!ReadPublishState("korvane-x.ics\t\"a1\"\tfa\n").known);
    QVERIFY(!ReadPublishState({}).known);
}

// One row for each step of a save at which it can fail. The reason follows from the error code and
// not from the step: a full disk reads the same at write and at close.
void TestNatportDavResources::stateFileKeptWholeWhenItsWriteFails_data()
{
    using Op = FaultyOwnFolderCalls::Op;
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("create") << int(Op::Create) << int(FileError::PermissionDenied)
                            << "the folder cannot be written";
    QTest::newRow("write") << int(Op::Write) << int(FileError::DiskFull) << "the disk is full";
    QTest::newRow("sync") << int(Op::Sync) << int(FileError::DeviceIO)
                          << "the disk failed to read or write";
    QTest::newRow("close") << int(Op::Close) << int(FileError::DiskFull) << "the disk is full";
    QTest::newRow("rename") << int(Op::Replace) << int(FileError::PermissionDenied)
                            << "the folder cannot be written";
}

// A state that cannot be written is told, and the one kept before stays
// whole: the next run still reads it.
void TestNatportDavResources::stateFileKeptWholeWhenItsWriteFails()
{
    QFETCH(int, op);
    QFETCH(int, code);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cache/collection-0f.state"));
    QString error;
    // This first save goes without the faulty calls and must work, as it leaves the state that the
    // failed save may not harm. The folder does not exist yet, so it is made here.
    QVERIFY2(SavePublishState(path, SmallState("old"), error), qPrintable(error));

    FaultyOwnFolderCalls calls;
    calls.fail(FaultyOwnFolderCalls::Op(op), FileErrorCode(code));
    QVERIFY(!SavePublishState(path, SmallState("new"), error, calls));
    QCOMPARE(error, reason);
    // Loaded while the fault is still set, so reading must not depend on the step that fails.
    const PublishState kept = LoadPublishState(path, calls);
    QVERIFY(kept.known);
    QCOMPARE(kept.syncToken, QByteArray("old"));
    // Nothing may be left over from the failed save. Hidden files are listed too, or a leftover
    // whose name begins with a dot would go unseen.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("cache"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("collection-0f.state")});

    // Once the fault is gone, the new state replaces it.
    calls.clear();
    // Also shows that the failed attempt left nothing behind that blocks a later one.
    QVERIFY2(SavePublishState(path, SmallState("new"), error, calls), qPrintable(error));
    QCOMPARE(LoadPublishState(path, calls).syncToken, QByteArray("new"));
}

// Fails a step earlier than the rows above, before there is a folder to write in. The message must
// then name the folder and not the state file.
void TestNatportDavResources::stateFolderThatCannotBeMade()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cache/collection-0f.state"));
    FaultyOwnFolderCalls folders;
    folders.fail(FaultyOwnFolderCalls::Op::OpenFolder, FileError::PermissionDenied);
    QString error;
    QVERIFY(!SavePublishState(path, SmallState("t"), error, folders));
    QCOMPARE(error, QStringLiteral("cannot make the folder %1").arg(dir.filePath("cache")));
    // Reads without the faulty calls, so the state is unknown because nothing was written and not
    // because the fault hides it. A missing file is no state, just like a damaged one.
    QVERIFY(!LoadPublishState(path).known);
}

// Runs with a QCoreApplication, so the tests need no display. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNatportDavResources)
#include "tst_natport_dav_resources.moc"
