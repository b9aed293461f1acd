// Export: iCalendar read back with libical, vCard read back with natport's
// reader and held against the rules of the format, CSV as text.

#include "NatportRun.h"
#include "TestDoubles.h"
#include "commands/CommandHelp.h"
#include "console/ExitStatus.h"
#include "formats/CsvEntries.h"
#include "formats/EntryUid.h"
#include "formats/ExportFormats.h"
#include "formats/ICalendarExport.h"
#include "formats/VCard.h"
#include "formats/VCardExport.h"
#include "formats/VCardImport.h"
#include "text/BirthdayDates.h"

#include <libical/ical.h>

#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace natport;

namespace {

// The whole text of entries held in memory, through a format's writer.
QByteArray Written(EntryWriter&& writer, const QList<BirthdayRecord>& records, QStringList& notes)
{
    // The preparation loop finishes a pass over the whole list before the next pass starts, as a
    // writer may need to have seen the full list before it writes. The records keep the same order
    // in the passes and in the output. A writer that asks for zero passes goes straight to
    // begin().
    for (int pass = 0; pass < writer.preparationPasses(); ++pass) {
        for (const BirthdayRecord& r : records)
            writer.prepare(pass, r);
    }
    // begin(), the entries and end() must run in this order, since their pieces are simply joined
    // into the finished text. Entry numbers start at 1, so records[0] shows up in a note as "entry
    // 1". The notes go into the caller's list, which is not cleared here.
    QByteArray out = writer.begin();
    for (qsizetype i = 0; i < records.size(); ++i)
        out += writer.entry(static_cast<qint32>(i + 1), records[i], notes);
    return out + writer.end();
}

// The settings come by value, so filling in the number of entries does not change the caller's
// copy. A test can therefore pass a temporary from Settings() and leave the count to this
// function.
QByteArray EntriesAsICalendar(const QList<BirthdayRecord>& records, ExportSettings settings,
                              QStringList& notes)
{
    settings.entries = records.size();
    return Written(ICalendarWriter(settings), records, notes);
}

// Fixed to version 3.0. Tests that need both versions go through EntryAsVCard or the export
// command instead. The writer is told the number of records before it sees the first one.
QByteArray EntriesAsVCards(const QList<BirthdayRecord>& records, QStringList& notes)
{
    return Written(VCardWriter(VCardVersion::V3, records.size()), records, notes);
}

QByteArray EntriesAsCsv(const QList<BirthdayRecord>& records)
{
    // The notes are collected and dropped. A caller that cares about messages has to run the
    // command and look at its messages.
    QStringList notes;
    return Written(CsvWriter(), records, notes);
}

// One VEVENT reduced to plain Qt values, so that nothing in it points into libical's memory once
// the calendar is freed.
struct Event
{
    QString uid;
    QString summary;
    QDate start;
    QDate end;
    QString rule;
    // Stays empty unless ParseCalendar is asked for instances and the event has a rule.
    QList<QDate> firstDates; // the first instances the rule gives
};

// Takes the date fields alone; time and zone are dropped. That fits the all-day events here, and
// ParseCalendar separately reports a DTSTART that is not a date.
QDate DateOf(icaltimetype t)
{
    return QDate(t.year, t.month, t.day);
}

// The calendar as libical reads it; fails the test on any parse error.
QList<Event> ParseCalendar(const QByteArray& text, int instances = 0)
{
    // This function returns a value, so it reports through QTest::qFail; QVERIFY would need a
    // plain return. qFail records the failure but does not leave the function, so apart from a
    // null calendar the reading goes on after a fault.
    QList<Event> events;
    icalcomponent* calendar = icalparser_parse_string(text.constData());
    if (!calendar) {
        QTest::qFail("libical could not parse the calendar", __FILE__, __LINE__);
        return events;
    }
    // libical keeps going over a bad line and puts an error property into the tree in its place. A
    // non-null result therefore does not yet mean that the text was well formed, and the errors
    // have to be counted.
    if (icalcomponent_count_errors(calendar) != 0)
        QTest::qFail("libical found errors in the calendar", __FILE__, __LINE__);
    if (icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT)
        QTest::qFail("not a VCALENDAR", __FILE__, __LINE__);
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        Event e;
        // The QString is a copy. libical keeps ownership of the text it returns, and that text
        // goes away with the calendar at the end.
        e.uid = QString::fromUtf8(icalcomponent_get_uid(c));
        e.summary = QString::fromUtf8(icalcomponent_get_summary(c));
        const icaltimetype start = icalcomponent_get_dtstart(c);
        if (!start.is_date)
            QTest::qFail("DTSTART is not a date", __FILE__, __LINE__);
        e.start = DateOf(start);
        e.end = DateOf(icalcomponent_get_dtend(c));
        icalproperty* rrule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
        if (rrule) {
            const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            // The _r form hands over a buffer that the caller owns, which is why it is freed right
            // after the copy into e.rule.
            char* ruleText = icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype*>(&rule));
            e.rule = QString::fromUtf8(ruleText);
            icalmemory_free_buffer(ruleText);
            // libical works out the dates from the rule and the start, so the tests compare what a
            // calendar program would show and not just the text of the rule. With instances = 0
            // the loop body does not run and firstDates stays empty.
            icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
            for (int i = 0; it && i < instances; ++i) {
                const icaltimetype next = icalrecur_iterator_next(it);
                // A null time means that the rule has no further dates. The list then comes out
                // shorter than asked for, and a test that compares its size or contents fails.
                if (icaltime_is_null_time(next))
                    break;
                e.firstDates.append(DateOf(next));
            }
            icalrecur_iterator_free(it);
        }
        events.append(e);
    }
    icalcomponent_free(calendar);
    return events;
}

// Checks the content lines of a vCard or iCalendar text: CR LF after each,
// none longer than 75 octets.
void CheckContentLines(const QByteArray& text)
{
    // The function has to stay void, because QVERIFY leaves it with a plain return.
    QVERIFY(text.endsWith("\r\n"));
    // The final CR LF is cut off first, as split would otherwise add an empty piece after it. What
    // remains ends without a CR on its last line, while the earlier lines keep theirs:
    // "A\r\nB\r\n" gives "A\r" and "B".
    const QList<QByteArray> lines = text.chopped(2).split('\n');
    for (const QByteArray& line : lines) {
        // The last line is recognised by its address, so the loop variable must stay a reference
        // into the list. A bare LF anywhere earlier in the text leaves a line without CR and fails
        // here.
        QVERIFY2(line.endsWith('\r') || &line == &lines.last(), line.constData());
        // size() counts bytes of UTF-8, which is what the limit is about, and the CR is not part
        // of the 75. A line of 75 bytes and its CR has size 76 and passes.
        QVERIFY2(line.size() - (line.endsWith('\r') ? 1 : 0) <= 75, line.constData());
    }
}

// An export made at noon UTC on `today`.
ExportSettings Settings(QDate today = QDate(2026, 1, 1))
{
    // The stamp and today are set from the same date, so a test moves both by passing one. The
    // fixed default keeps results independent of the day on which the tests run.
    ExportSettings s;
    s.stamp = QDateTime(today, QTime(12, 0), Qt::UTC);
    s.today = today;
    return s;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like a test with _data appended
// supplies its rows. Most tests write a data file into a DataFolder, run the export command and
// check status, messages and output together. Others call the writers or EntryUids directly, where
// they need a chosen date or one entry's text.
class TestNatportExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void icsEvents();
    void icsLeapDayRule_data();
    void icsLeapDayRule();
    void icsOrdinaryDayRecursYearly();
    void icsFoldsAndEscapesThroughTheLibrary();
    void icsLeavesOutNonCalendarDays();
    void icsFutureYearStartsThisYear_data();
    void icsFutureYearStartsThisYear();
    void icsAlarm_data();
    void icsAlarm();
    void calendarObjectOfOneEntry();
    void vcardUids();
    void controlCharactersBecomeBlanks_data();
    void controlCharactersBecomeBlanks();
    void remindLines();
    void birthdaysLines();
    void everyFormatInTheTable();
    void entriesWithoutANameInEveryFormat_data();
    void entriesWithoutANameInEveryFormat();
    void uidsStayAcrossExports();
    void uidsTellTwinsApart();
    void uidsOfKnownEntries_data();
    void uidsOfKnownEntries();
    void uidsCountAlikeEntriesFromTheirBytes_data();
    void uidsCountAlikeEntriesFromTheirBytes();
    void vcards();
    void vcardBirthdayForms_data();
    void vcardBirthdayForms();
    void vcardEscapedAndFolded();
    void csv();
    void exportToFile();
    void exportFileThatCannotBeWritten_data();
    void exportFileThatCannotBeWritten();
    void exportToAPipe();
};

void TestNatportExport::icsEvents()
{
    // The whole path is covered here, from data file to command to calendar, and libical's reading
    // is held against the records by position. That works because the fixture gives one event per
    // record in the same order; entries that get no event are tested elsewhere.
    DataFolder folder;
    const QList<BirthdayRecord> records = RoundTripFixture();
    folder.writeRecords("Birthday.bdy", records);
    const RunResult r = RunNatportOn({"export", "--format", "ics"});
    QCOMPARE(r.status, int(Success));
    // Entry 6 in the message is events[5] below, as messages count from 1. Its year 9999 is the
    // one thing the command has to say about this fixture, so a further message would fail the
    // comparison.
    QCOMPARE(r.messages(),
             QStringList{"entry 6 (Maximilian-Alexander-Friedrich Featherstonehaugh-Cholmondeley): "
                         "the year of birth 9999 is in the future; its events start in 2026"});
    // The raw bytes are checked before libical sees them, since a parser may accept line ends or
    // lengths that the format does not allow.
    CheckContentLines(r.out);
    QVERIFY(r.out.startsWith("BEGIN:VCALENDAR\r\n"));
    QVERIFY(r.out.contains("\r\nVERSION:2.0\r\n"));
    QVERIFY(r.out.contains("\r\nPRODID:"));
    // DTSTAMP is the clock's moment, in UTC.
    QCOMPARE(r.out.count("DTSTAMP:20261220T120000Z\r\n"), records.size());

    const QList<Event> events = ParseCalendar(r.out);
    QCOMPARE(events.size(), records.size());
    // The expected UIDs are worked out from the whole list, because the number at the end of a UID
    // depends on alike entries earlier in it.
    const QStringList uids = EntryUids(records);
    QSet<QString> distinct;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        QCOMPARE(e.uid, uids[i]);
        distinct.insert(e.uid);
        // DTEND of an all-day event is exclusive, so one day of birthday ends on the following
        // date: 20 December runs to 21 December.
        QCOMPARE(e.end, e.start.addDays(1));
        QVERIFY(e.rule.startsWith("FREQ=YEARLY"));
    }
    // The comparisons with EntryUids would also pass if two entries shared a UID on both sides.
    // This check rules that out.
    QCOMPARE(distinct.size(), events.size());
    QCOMPARE(events[0].summary, QString("Birthday: Ann Lee"));
    QCOMPARE(events[0].start, QDate(1970, 12, 20));
    QCOMPARE(events[2].summary, QString::fromUtf8("Birthday: C\u00e4cilie Gro\u00df"));
    // A year not known starts the events in 2000.
    QCOMPARE(events[2].start, QDate(2000, 1, 1));
    QCOMPARE(events[3].summary, QString("Birthday: Dora \"Dee\" O'Neil, Jr."));
    QCOMPARE(events[6].summary, QString::fromUtf8("Birthday: Zo\u00eb \u20ac"));
    QCOMPARE(events[7].summary, QString("Birthday: Solo"));
    // A year of birth in the future starts the events this year.
    QCOMPARE(events[5].start, QDate(2026, 2, 28));
}

void TestNatportExport::icsLeapDayRule_data()
{
    // The rule is "last day of February, yearly", which gives 29 February in leap years and 28
    // February in the others. The rows list six instances, enough to cross a leap year on either
    // side.
    QTest::addColumn<double>("year");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QList<QDate>>("instances");
    QTest::newRow("born in a leap year")
        << 1996.0 << QDate(1996, 2, 29)
        << QList<QDate>{QDate(1996, 2, 29), QDate(1997, 2, 28), QDate(1998, 2, 28),
                        QDate(1999, 2, 28), QDate(2000, 2, 29), QDate(2001, 2, 28)};
    // Year 0 stands for a year that is not known. The events start in 2000, a leap year, so the
    // first instance can be 29 February itself.
    QTest::newRow("year not known")
        << 0.0 << QDate(2000, 2, 29)
        << QList<QDate>{QDate(2000, 2, 29), QDate(2001, 2, 28), QDate(2002, 2, 28),
                        QDate(2003, 2, 28), QDate(2004, 2, 29), QDate(2005, 2, 28)};
    // 1990 has no 29 February: the events start on its last day of February.
    QTest::newRow("born in a year without one")
        << 1990.0 << QDate(1990, 2, 28)
        << QList<QDate>{QDate(1990, 2, 28), QDate(1991, 2, 28), QDate(1992, 2, 29),
                        QDate(1993, 2, 28), QDate(1994, 2, 28), QDate(1995, 2, 28)};
    // 2100 can be divided by 100 but not by 400, so it is no leap year and gives 28 February. A
    // rule that simply took each fourth year would give the 29th there.
    QTest::newRow("across 2100") << 2096.0 << QDate(2096, 2, 29)
                                 << QList<QDate>{QDate(2096, 2, 29), QDate(2097, 2, 28),
                                                 QDate(2098, 2, 28), QDate(2099, 2, 28),
                                                 QDate(2100, 2, 28), QDate(2101, 2, 28)};
}

void TestNatportExport::icsLeapDayRule()
{
    QFETCH(double, year);
    QFETCH(QDate, start);
    QFETCH(QList<QDate>, instances);
    QStringList notes;
    // Today is set to 2101 so that 2096 is not a birth year in the future. With the default date
    // of 2026 that row would start its events in 2026 and add a note.
    const QByteArray ics =
        EntriesAsICalendar({Person("Fay", "Quo", 29, 2, year)}, Settings(QDate(2101, 1, 1)), notes);
    QVERIFY(notes.isEmpty());
    // Compared as text, so the order of the rule's parts counts as well. The instances below then
    // show that the rule means what it should.
    QVERIFY(ics.contains("RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2\r\n"));
    // As many instances are asked for as the row lists, so the two lists can be compared whole.
    const QList<Event> events = ParseCalendar(ics, int(instances.size()));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].start, start);
    QCOMPARE(events[0].firstDates, instances);
}

void TestNatportExport::icsOrdinaryDayRecursYearly()
{
    // 31 December is the last day of its month too. The three dates show that an ordinary birthday
    // keeps its day from year to year, across the turn from 1999 to 2000 and on.
    QStringList notes;
    const QByteArray ics =
        EntriesAsICalendar({Person("Ann", "Lee", 31, 12, 1999)}, Settings(), notes);
    const QList<Event> events = ParseCalendar(ics, 3);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].firstDates,
             QList<QDate>({QDate(1999, 12, 31), QDate(2000, 12, 31), QDate(2001, 12, 31)}));
}

void TestNatportExport::icsFoldsAndEscapesThroughTheLibrary()
{
    // The comma and the semicolon have to be escaped in a text value, and the name is long enough
    // that its line must be folded. The accented letters take two octets each, so octets and
    // characters differ. The raw text is checked for the escapes, then libical must give back the
    // name exactly as it was entered.
    QStringList notes;
    const QByteArray ics =
        EntriesAsICalendar({Person(QString::fromUtf8("\u00c9l\u00e9onore-Marguerite,"),
                                   "Featherstonehaugh;Smythe", 1, 5, 1970)},
                           Settings(), notes);
    CheckContentLines(ics);
    QVERIFY(ics.contains("\\,"));
    QVERIFY(ics.contains("\\;"));
    const QList<Event> events = ParseCalendar(ics);
    QCOMPARE(events.size(), 1);
    QCOMPARE(
        events[0].summary,
        QString::fromUtf8("Birthday: \u00c9l\u00e9onore-Marguerite, Featherstonehaugh;Smythe"));
}

void TestNatportExport::icsLeavesOutNonCalendarDays()
{
    DataFolder folder;
    // Three kinds of entry: a valid one, one with a name but an impossible day, and one with
    // neither a name nor a whole day.
    folder.writeRecords("Birthday.bdy",
                        {Person("Ann", "Lee", 20, 12, 1970), Person("Dan", "Odd", 31, 4, 1980),
                         Person("", "", 1.5, 1, 0)});
    const RunResult r = RunNatportOn({"export", "--format", "ics"});
    // Entries that are left out are reported but do not make the export fail.
    QCOMPARE(r.status, int(Success));
    QCOMPARE(ParseCalendar(r.out).size(), 1);
    // Entry 3 has the day 1.5 as well as no name, yet it gets a single message: the missing name
    // is what counts, and its date is not reported on top.
    QCOMPARE(r.messages(),
             QStringList({"entry 2 (Dan Odd): day 31, month 4 is no calendar day; it has no event",
                          "entry 3: it has no name; it is left out"}));
}

void TestNatportExport::icsFutureYearStartsThisYear_data()
{
    // The note column is empty where no message is expected.
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");
    QTest::addColumn<double>("year");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("note");
    // Today is 20 December 2026.
    QTest::newRow("next year") << 5.0 << 3.0 << 2027.0 << QDate(2026, 3, 5)
                               << "entry 1 (A B): the year of birth 2027 is in the future; its "
                                  "events start in 2026";
    // The start is moved to 2026, which has no 29 February, so it falls on the 28th. Both
    // adjustments apply to the same entry, but the note speaks of the year alone.
    QTest::newRow("29 February, far ahead")
        << 29.0 << 2.0 << 2096.0 << QDate(2026, 2, 28)
        << "entry 1 (A B): the year of birth 2096 is in the future; its events start in 2026";
    // The year alone decides what is in the future. 25 December 2026 is still ahead on 20 December
    // 2026, yet it starts on its own date and has no note.
    QTest::newRow("later this year") << 25.0 << 12.0 << 2026.0 << QDate(2026, 12, 25) << "";
    QTest::newRow("this year, past") << 5.0 << 3.0 << 2026.0 << QDate(2026, 3, 5) << "";
}

void TestNatportExport::icsFutureYearStartsThisYear()
{
    QFETCH(double, day);
    QFETCH(double, month);
    QFETCH(double, year);
    QFETCH(QDate, start);
    QFETCH(QString, note);
    QStringList notes;
    const QByteArray ics = EntriesAsICalendar({Person("A", "B", day, month, year)},
                                              Settings(QDate(2026, 12, 20)), notes);
    // QCOMPARE on the whole list catches a surplus note as well as a missing one.
    // QStringList{note} with an empty note would be a list of one empty string, hence the two
    // cases.
    QCOMPARE(notes, note.isEmpty() ? QStringList() : QStringList{note});
    const QList<Event> events = ParseCalendar(ics, 3);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].start, start);
    // The rule occurs, this year and on.
    QCOMPARE(events[0].firstDates.size(), 3);
    QCOMPARE(events[0].firstDates[0], start);
    // The start can be moved to this year and the rule still go wrong afterwards. The third
    // instance must lie two years after the first, for example in 2028 for a start in 2026.
    QCOMPARE(events[0].firstDates[2].year(), start.year() + 2);
}

void TestNatportExport::icsAlarm_data()
{
    QTest::addColumn<int>("days"); // -1: no --alarm
    QTest::newRow("none") << -1;
    QTest::newRow("on the day") << 0;
    QTest::newRow("three days before") << 3;
    QTest::newRow("a year before") << 366;
}

void TestNatportExport::icsAlarm()
{
    QFETCH(int, days);
    DataFolder folder;
    // One ordinary birthday and one on 29 February without a year, so the alarm is checked beside
    // both forms of rule.
    folder.writeRecords("Birthday.bdy",
                        {Person("Ann", "Lee", 20, 12, 1970), Person("Fay", "Quo", 29, 2, 0)});
    QStringList arguments{"export", "--format", "ics"};
    // A value of 0 is a real request for an alarm on the day itself, so the row without the option
    // uses -1.
    if (days >= 0)
        arguments << "--alarm" << QString::number(days);
    const RunResult r = RunNatportOn(arguments);
    QCOMPARE(r.status, int(Success));
    CheckContentLines(r.out);
    // ParseCalendar does not keep alarms, so this test walks the libical tree itself and has to
    // free it at the end.
    icalcomponent* calendar = icalparser_parse_string(r.out.constData());
    QVERIFY(calendar);
    QCOMPARE(icalcomponent_count_errors(calendar), 0);
    int events = 0;
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        ++events;
        const int alarms = icalcomponent_count_components(e, ICAL_VALARM_COMPONENT);
        // Without the option there must be no alarm at all, and with it exactly one, so a doubled
        // alarm fails too.
        QCOMPARE(alarms, days >= 0 ? 1 : 0);
        if (days < 0)
            continue;
        icalcomponent* alarm = icalcomponent_get_first_component(e, ICAL_VALARM_COMPONENT);
        QCOMPARE(icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY) != nullptr, true);
        QCOMPARE(int(icalproperty_get_action(
                     icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY))),
                 int(ICAL_ACTION_DISPLAY));
        // The text shown by the alarm is the summary of its event.
        QCOMPARE(QString::fromUtf8(icalproperty_get_description(
                     icalcomponent_get_first_property(alarm, ICAL_DESCRIPTION_PROPERTY))),
                 QString::fromUtf8(icalcomponent_get_summary(e)));
        // The trigger is a duration in seconds, negative for a time before the start: 3 days give
        // -259200, and 0 days give 0.
        const icaltriggertype trigger = icalproperty_get_trigger(
            icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
        // Relative to the start of the day of the event, before it.
        QCOMPARE(icaldurationtype_as_int(trigger.duration), -days * 86400);
    }
    // Without this count, a calendar that held no events would pass, as the loop would have had
    // nothing to check.
    QCOMPARE(events, 2);
    icalcomponent_free(calendar);
}

void TestNatportExport::calendarObjectOfOneEntry()
{
    // What a calendar server stores for one entry: a whole calendar with its
    // one event under the UID given.
    QStringList notes;
    const std::optional<QByteArray> object = EntryAsCalendarObject(
        4, Person("Ann", "Lee", 20, 12, 1970), "given-uid", Settings(), notes);
    // The result is optional: an entry that cannot have an event gives no object, as the second
    // call below shows.
    QVERIFY(object);
    QVERIFY(notes.isEmpty());
    CheckContentLines(*object);
    // The checks at both ends of the text make sure that this is a complete calendar that can be
    // stored alone, not just the event.
    QVERIFY(object->startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
    QVERIFY(object->endsWith("END:VEVENT\r\nEND:VCALENDAR\r\n"));
    const QList<Event> events = ParseCalendar(*object);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].uid, QString("given-uid"));
    QCOMPARE(events[0].start, QDate(1970, 12, 20));

    // The list was still empty after the first call, so the message compared below comes from this
    // one. The number 4 passed in appears in it as "entry 4": the caller says where the entry
    // stands.
    QVERIFY(!EntryAsCalendarObject(4, Person("Dan", "Odd", 31, 4, 1980), "u", Settings(), notes));
    QCOMPARE(notes,
             QStringList{"entry 4 (Dan Odd): day 31, month 4 is no calendar day; it has no event"});
}

void TestNatportExport::vcardUids()
{
    DataFolder folder;
    // The first and third entries are equal in every field, so their position is all that can tell
    // their UIDs apart.
    const QList<BirthdayRecord> records = {Person("Ann", "Lee", 20, 12, 1970),
                                           Person("Bob", "Marsh", 1, 1, 0),
                                           Person("Ann", "Lee", 20, 12, 1970)};
    folder.writeRecords("Birthday.bdy", records);
    const QStringList expected = EntryUids(records);
    for (const char* format : {"vcf", "vcf4"}) {
        const QByteArray first = RunNatportOn({"export", "--format", format}).out;
        QList<VCardCard> cards;
        QString error;
        // The output is read back by natport's own reader, so the UIDs are compared as property
        // values and not as raw lines that might be folded.
        QVERIFY(ParseVCards(QString::fromUtf8(first), cards, error));
        QCOMPARE(cards.size(), 3);
        QStringList uids;
        for (const VCardCard& card : cards) {
            QVERIFY(card.first("UID"));
            uids.append(card.first("UID")->value);
        }
        if (QByteArray(format) == "vcf") {
            // The same identities as the calendar's events.
            QCOMPARE(uids, expected);
        } else {
            // In version 4 the UID is a URN. The pattern asks for a UUID of version 5, the kind
            // derived from a name by hashing, with the digit 5 opening the third group and 8, 9, a
            // or b opening the fourth. A random UUID could not stay the same between exports.
            for (const QString& uid : uids)
                QVERIFY2(QRegularExpression("^urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-"
                                            "[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                             .match(uid)
                             .hasMatch(),
                         qPrintable(uid));
        }
        // Twins are told apart; every card is its own.
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), 3);
        // A second export gives the same cards, whatever the day.
        QCOMPARE(RunNatportOn({"export", "--format", format}, QDate(2030, 6, 1)).out, first);
    }
}

void TestNatportExport::controlCharactersBecomeBlanks_data()
{
    // The rows give the text that each format must contain. An empty phone means that the format
    // does not write phone numbers and the check is skipped.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("name"); // how the name is written
    QTest::addColumn<QByteArray>("phone");
    QTest::newRow("ics") << "ics" << QByteArray("Birthday: Tab here Line break Next")
                         << QByteArray();
    QTest::newRow("vcf") << "vcf" << QByteArray("FN:Tab here Line break Next")
                         << QByteArray("TEL;TYPE=HOME:55 5 6");
    QTest::newRow("vcf4") << "vcf4" << QByteArray("FN:Tab here Line break Next")
                          << QByteArray("TEL;TYPE=HOME:55 5 6");
    QTest::newRow("remind") << "remind" << QByteArray("Birthday: Tab here Line break Next")
                            << QByteArray();
    QTest::newRow("birthdays") << "birthdays" << QByteArray("Tab here Line break Next=")
                               << QByteArray();
}

void TestNatportExport::controlCharactersBecomeBlanks()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, phone);
    DataFolder folder;
    // The names hold a tab, a CR LF pair and a single LF. The pair becomes one blank, not two, so
    // "Line\r\nbreak" turns into "Line break". The phone number has a tab and a lone CR, each of
    // which becomes a blank: "55 5 6".
    folder.writeRecords("Birthday.bdy",
                        {Entry("Tab\there", "Line\r\nbreak\nNext", 1, 2, 1970, "55\t5\r6")});
    const RunResult r = RunNatportOn({"export", "--format", format});
    QCOMPARE(r.status, int(Success));
    // Every line ends where the format ends it; none holds a control character.
    const bool crlf = format == "ics" || format.startsWith("vcf");
    for (QByteArray line : r.out.split('\n')) {
        // The CR that belongs to the line end is taken off before the characters are checked. In
        // the formats that end lines with LF alone it is not taken off, so a stray CR there is
        // caught below as a control character.
        if (crlf && !line.isEmpty()) {
            QVERIFY2(line.endsWith('\r'), line.constData());
            line.chop(1);
        }
        // The cast matters: where char is signed, the bytes of UTF-8 letters are negative and
        // would look smaller than 0x20.
        for (const char c : line)
            QVERIFY2(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, line.constData());
    }
    QVERIFY2(r.out.contains(name), r.out.constData());
    if (!phone.isEmpty())
        QVERIFY2(r.out.contains(phone), r.out.constData());
}

void TestNatportExport::remindLines()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {
                                            Person("Ann", "Lee", 20, 12, 1970),
                                            Person("Bob", "", 1, 1, 0),
                                            Person("Fay", "Quo", 29, 2, 1996),
                                            Person("Pct", "100% [x]", 3, 3, 1000),
                                            Person("Fut", "Ure", 4, 4, 2098),
                                            Person("", "", 5, 5, 0),
                                            Person("Dan", "Odd", 31, 4, 1980),
                                        });
    const RunResult r = RunNatportOn({"export", "--format", "remind"});
    QCOMPARE(r.status, int(Success));
    // A birthday on 29 February is written as the day before 1 March, which is the 29th in leap
    // years and the 28th otherwise. "%" and "[" have a meaning in a Remind message, so they appear
    // as "%%" and as an expression that yields a bracket. The age is left to Remind to work out
    // from the year of the reminder, and is missing where the year is unknown or in the future.
    QCOMPARE(r.text(),
             QString("# Birthdays, written by natport\n"
                     "REM 20 Dec MSG Birthday: Ann Lee, turns [year(trigdate())-1970] %b\n"
                     "REM 1 Jan MSG Birthday: Bob %b\n"
                     "REM 1 Mar --1 MSG Birthday: Fay Quo, turns "
                     "[year(trigdate())-1996] %b\n"
                     "REM 3 Mar MSG Birthday: Pct 100%% [\"[\"]x], turns "
                     "[year(trigdate())-1000] %b\n"
                     "REM 4 Apr MSG Birthday: Fut Ure %b\n"));
    QCOMPARE(
        r.messages(),
        QStringList({"entry 6: it has no name; it is left out",
                     "entry 7 (Dan Odd): day 31, month 4 is no calendar day; it has no reminder"}));
    const RunResult warned = RunNatportOn({"export", "--format", "remind", "--warn", "7"});
    // The days of warning follow the date, and on a leap day they come after the "--1" that
    // belongs to it.
    QVERIFY(warned.out.contains("\nREM 20 Dec +7 MSG Birthday: Ann Lee,"));
    QVERIFY(warned.out.contains("\nREM 1 Mar --1 +7 MSG Birthday: Fay Quo,"));
}

void TestNatportExport::birthdaysLines()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {
                                            Person("Ann", "Lee", 20, 12, 1970),
                                            Person("Bob", "", 1, 1, 0),
                                            Person("Fay", "Quo", 29, 2, 1996),
                                            Person("Eq=ual", "Sign", 3, 3, 1000),
                                            Person("Fut", "Ure", 4, 4, 2098),
                                            Person("Leap", "Less", 29, 2, 1990),
                                            Person("Yr", "Small", 6, 6, 999),
                                            Person("", "", 5, 5, 0),
                                            Person("Dan", "Odd", 31, 4, 1980),
                                            Person("#1", "Fan", 7, 7, 0),
                                            Person("&co", "", 8, 8, 0),
                                        });
    const RunResult r = RunNatportOn({"export", "--format", "birthdays", "--warn", "10"});
    QCOMPARE(r.status, int(Success));
    // A year is written if it has four digits, is not in the future and has the day in question:
    // 1000 stays, while 999, 2098 and 1990 for 29 February are dropped with a message. Year 0 is
    // dropped without one. Names that start with "#" or "&" get a blank in front, so that their
    // line does not start with that character. The "=" inside a name stays as it is.
    QCOMPARE(r.text(), QString("# Birthdays, written by natport\n"
                               "Ann Lee=20/12/1970 w10\n"
                               "Bob=01/01 w10\n"
                               "Fay Quo=29/02/1996 w10\n"
                               "Eq=ual Sign=03/03/1000 w10\n"
                               "Fut Ure=04/04 w10\n"
                               "Leap Less=29/02 w10\n"
                               "Yr Small=06/06 w10\n"
                               " #1 Fan=07/07 w10\n"
                               " &co=08/08 w10\n"));
    QCOMPARE(
        r.messages(),
        QStringList({"entry 5 (Fut Ure): the year 2098 is not written: it is in the future",
                     "entry 6 (Leap Less): the year 1990 is not written",
                     "entry 7 (Yr Small): the year 999 is not written",
                     "entry 8: it has no name; it is left out",
                     "entry 9 (Dan Odd): day 31, month 4 is no calendar day; it is left out"}));
    // Without --warn no line may end in a warning period. The pattern needs the digits and the
    // line end, so a "w" in a name does not match.
    QVERIFY(!RunNatportOn({"export", "--format", "birthdays"})
                 .text()
                 .contains(QRegularExpression(" w\\d+\n")));
}

void TestNatportExport::everyFormatInTheTable()
{
    // Each row can be asked for, writes something, and has its place in the
    // help.
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", RoundTripFixture());
    const QString help = HelpText("export");
    // The loop runs over the table itself, so a new format is covered here as soon as it has a
    // row, and needs its line in the help to pass.
    for (const ExportFormat& f : ExportFormats()) {
        const QString name = QString::fromUtf16(f.name);
        const RunResult r = RunNatportOn({"export", "--format", name});
        QVERIFY2(r.status == Success, qPrintable(name));
        QVERIFY2(r.out.size() > 100, qPrintable(name));
        // The blank or line end after the name matters: without it, "vcf" would be found in the
        // line for "vcf4" even if its own line were missing.
        QVERIFY2(help.contains(QRegularExpression("\n  --format " + name + "[ \n]")),
                 qPrintable(name));
    }
}

void TestNatportExport::entriesWithoutANameInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("pieces"); // what the text holds once per entry
    QTest::addColumn<QByteArray>("piece");
    // Two of the four entries have a name, so the piece must occur twice in the formats that leave
    // out nameless entries.
    QTest::newRow("ics") << "ics" << 2 << QByteArray("BEGIN:VEVENT");
    QTest::newRow("vcf") << "vcf" << 2 << QByteArray("BEGIN:VCARD");
    QTest::newRow("vcf4") << "vcf4" << 2 << QByteArray("BEGIN:VCARD");
    QTest::newRow("remind") << "remind" << 2 << QByteArray("REM ");
    QTest::newRow("birthdays") << "birthdays" << 2 << QByteArray("=");
    // CSV lists the data: the entries are there with their empty names,
    // after the header row.
    QTest::newRow("csv") << "csv" << 5 << QByteArray("\r\n");
}

void TestNatportExport::entriesWithoutANameInEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(int, pieces);
    QFETCH(QByteArray, piece);
    DataFolder folder;
    // Blanks alone are no name either.
    folder.writeRecords("Birthday.bdy",
                        {Person("Ann", "Lee", 20, 12, 1970), Entry("", "", 5, 5, 1980, "555-1"),
                         Person("  ", "", 6, 6, 0), Person("Bob", "", 1, 1, 0)});
    const RunResult r = RunNatportOn({"export", "--format", format});
    QCOMPARE(r.status, int(Success));
    // For CSV the count is 5: the header row and one row for each of the four entries.
    QCOMPARE(r.out.count(piece), pieces);
    if (format == "csv") {
        // The name made of two blanks is written as an empty cell. The year 0 stays 0 here, as the
        // table shows the data without reading a meaning into it.
        QVERIFY(r.out.contains("\r\n2,,,5,5,1980,555-1,,\r\n3,,,6,6,0,,,\r\n"));
        QCOMPARE(r.err, QByteArray());
    } else {
        // The phone number belongs to the entry without a name. Finding it would mean that parts
        // of an entry that was left out still reached the output.
        QVERIFY2(!r.out.contains("555-1"), r.out.constData());
        QCOMPARE(r.messages(), QStringList({"entry 2: it has no name; it is left out",
                                            "entry 3: it has no name; it is left out"}));
    }
}

void TestNatportExport::uidsStayAcrossExports()
{
    const QList<BirthdayRecord> before = {
        Person("Ann", "Lee", 20, 12, 1970),
        Person("Bob", "Marsh", 29, 2, 1992),
        Person("Cy", "Ng", 1, 1, 0),
    };
    const QStringList first = EntryUids(before);
    // The same list must give the same UIDs when asked again, so nothing random and no state from
    // an earlier call may go into them.
    QCOMPARE(first, EntryUids(before));

    // Ann deleted (the others move down), Cy's year learnt and a phone added,
    // Bob's name typed with other capitals and blanks.
    BirthdayRecord cy = Person("Cy", "Ng", 1, 1, 1960);
    cy.HomePhone = "555";
    const QList<BirthdayRecord> after = {Person("bob", "  MARSH", 29, 2, 1992), cy.fitted()};
    const QStringList second = EntryUids(after);
    // Bob has moved from the second place to the first and Cy from the third to the second. The
    // indexes on the two sides differ by one for that reason.
    QCOMPARE(second[0], first[1]);
    QCOMPARE(second[1], first[2]);

    // Another name or another birthday is another event.
    QVERIFY(EntryUids({Person("Ann", "Leigh", 20, 12, 1970)})[0] != first[0]);
    QVERIFY(EntryUids({Person("Ann", "Lee", 21, 12, 1970)})[0] != first[0]);
    // The UID is plain text a calendar keeps as it is.
    QVERIFY(QRegularExpression("^[0-9a-f]{24}-1@korvane-birthdays$").match(first[0]).hasMatch());
}

void TestNatportExport::uidsTellTwinsApart()
{
    const QStringList uids =
        EntryUids({Person("Ann", "Lee", 20, 12, 1970), Person("Bob", "Marsh", 1, 1, 0),
                   Person("Ann", "Lee", 20, 12, 1970)});
    QVERIFY(uids[0].endsWith("-1@korvane-birthdays"));
    QVERIFY(uids[2].endsWith("-2@korvane-birthdays"));
    // The first 24 characters are the hash of name and birthday, equal for both Anns. The number
    // after it counts alike entries in list order. Bob between them does not raise it, so the
    // third entry ends in -2 and not in -3.
    QCOMPARE(uids[0].left(24), uids[2].left(24));
    QVERIFY(uids[0] != uids[2]);
}

void TestNatportExport::uidsOfKnownEntries_data()
{
    // The expected UIDs are written out here and not worked out. A change to the key would pass
    // the tests that compare two calls with each other, but it fails against these. An entry
    // already in somebody's calendar would then appear a second time under its new UID.
    QTest::addColumn<BirthdayRecord>("record");
    QTest::addColumn<QString>("uid");
    QTest::newRow("plain") << Person("Ann", "Lee", 20, 12, 1970)
                           << "f00d6674640142d412f300b2-1@korvane-birthdays";
    QTest::newRow("blanks, capitals, accents, fraction, minus")
        << Person(" Zo\u00cb  Ann ", "M\u00dcLLER", 1.5, -3, 0)
        << "25ef88969b40c7f46fb10761-1@korvane-birthdays";
    // The month is minus zero, which must not leak its sign into the key.
    QTest::newRow("no last name, no date")
        << Person("Bob", "", 0, -0.0, 0) << "b608f0c0dd86b78586031ac4-1@korvane-birthdays";
    QTest::newRow("tab inside, 29 February")
        << Person("A\tb", "C", 29, 2, 0) << "1a420ca49dbc89ed722b8b12-1@korvane-birthdays";
}

// The UIDs that calendars already hold stay what they are: the first 24 hex
// digits of the SHA-256 of the case-folded, simplified names and the day and
// month, joined by U+001F.
void TestNatportExport::uidsOfKnownEntries()
{
    QFETCH(BirthdayRecord, record);
    QFETCH(QString, uid);
    QCOMPARE(EntryUids({record}), QStringList{uid});
}

void TestNatportExport::uidsCountAlikeEntriesFromTheirBytes_data()
{
    QTest::addColumn<BirthdayRecord>("a");
    QTest::addColumn<BirthdayRecord>("b");
    QTest::addColumn<bool>("alike");
    // The year is not part of the key, so an entry with 1970 and one without a year count as
    // alike.
    QTest::newRow("same") << Person("Ann", "Lee", 20, 12, 1970) << Person("Ann", "Lee", 20, 12, 0)
                          << true;
    QTest::newRow("capitals") << Person("Ann", "Lee", 20, 12) << Person("ANN", "lEE", 20, 12)
                              << true;
    QTest::newRow("blanks and a tab")
        << Person("Ann  Marie", "Lee", 20, 12) << Person(" Ann\tMarie ", "Lee", 20, 12) << true;
    QTest::newRow("no-break space")
        << Person("Ann\u00a0Marie", "Lee", 20, 12) << Person("Ann Marie", "Lee", 20, 12) << true;
    QTest::newRow("accented capitals")
        << Person("Zo\u00eb", "\u00c5se", 1, 5) << Person("ZO\u00cb", "\u00e5SE", 1, 5) << true;
    QTest::newRow("capitals beyond Latin-1")
        << Person("\u0152uvre", "\u0160ik", 1, 5) << Person("\u0153UVRE", "\u0161IK", 1, 5) << true;
    // Folding the case does not strip accents: the two spellings remain two people.
    QTest::newRow("accent or none")
        << Person("Zo\u00eb", "Lee", 1, 5) << Person("Zoe", "Lee", 1, 5) << false;
    QTest::newRow("names swapped")
        << Person("Ann", "Lee", 1, 5) << Person("Lee", "Ann", 1, 5) << false;
    // Joined with a blank, both would read "Ann M Lee". The separator between first and last name
    // keeps them apart.
    QTest::newRow("blank between names")
        << Person("Ann M", "Lee", 1, 5) << Person("Ann", "M Lee", 1, 5) << false;
    QTest::newRow("another day") << Person("Ann", "Lee", 1, 5) << Person("Ann", "Lee", 2, 5)
                                 << false;
    // 0 and -0.0 are equal as numbers but differ in their bytes, so this row fails if the raw
    // bytes of the day go into the key.
    QTest::newRow("no day, either sign")
        << Person("Ann", "Lee", 0, 5) << Person("Ann", "Lee", -0.0, 5) << true;
}

// The passes over the data file key each entry from its bytes; the UIDs are
// the same as those worked out from the entries themselves.
void TestNatportExport::uidsCountAlikeEntriesFromTheirBytes()
{
    QFETCH(BirthdayRecord, a);
    QFETCH(BirthdayRecord, b);
    QFETCH(bool, alike);
    // Bob stands between the two entries, so alike entries do not have to be neighbours to be
    // counted together.
    const QList<QByteArray> bytes{a.encode(), Person("Bob", "Marsh", 1, 1).encode(), b.encode()};
    QList<BirthdayRecord> records;
    for (const QByteArray& record : bytes)
        records.append(BirthdayRecord::decode(record));
    // The records are decoded from the same bytes that the counter gets. Whatever encoding does to
    // a name therefore reaches both ways of working out the UIDs.
    const QStringList expected = EntryUids(records);
    QCOMPARE(expected[2].endsWith("-2@korvane-birthdays"), alike);
    // The UIDs differ in either case: alike entries by the number at the end, others by the hash.
    QCOMPARE(expected[0] == expected[2], false);

    // The counter is told the number of entries, then needs its full set of passes over the bytes
    // before it is asked for a UID. The UIDs are asked for in list order, as the second of two
    // alike entries has to get -2.
    EntryUidCounter counter(bytes.size());
    for (int pass = 0; pass < EntryUidCounter::Passes; ++pass) {
        for (const QByteArray& record : bytes)
            counter.prepare(pass, QByteArrayView(record));
    }
    QStringList uids;
    for (const BirthdayRecord& r : records)
        uids.append(counter.uid(r));
    QCOMPARE(uids, expected);
}

void TestNatportExport::vcards()
{
    DataFolder folder;
    const QList<BirthdayRecord> records = RoundTripFixture();
    folder.writeRecords("Birthday.bdy", records);
    const RunResult r = RunNatportOn({"export", "--format", "vcf"});
    QCOMPARE(r.status, int(Success));
    // Nothing is reported even for the entry with the year 9999: a card can hold that year, while
    // the calendar export has to move its events.
    QCOMPARE(r.err, QByteArray());
    CheckContentLines(r.out);

    QList<VCardCard> cards;
    QString error;
    QVERIFY2(ParseVCards(QString::fromUtf8(r.out), cards, error), qPrintable(error));
    QCOMPARE(cards.size(), records.size());
    for (const VCardCard& card : cards) {
        // VERSION has to be the first property of a card, directly after BEGIN, so the position is
        // checked and not just its presence.
        QCOMPARE(card.properties.first().name, QString("VERSION"));
        QCOMPARE(card.properties.first().value, QString("3.0"));
        QVERIFY(card.first("N"));
        QVERIFY(card.first("FN"));
    }
    const VCardCard& ann = cards[0];
    // N holds the last name first and has five parts, of which the unused ones are written empty.
    // VCardParts splits at the separators and takes off the escapes.
    QCOMPARE(VCardParts(ann.first("N")->value), QStringList({"Lee", "Ann", "", "", ""}));
    QCOMPARE(ann.first("FN")->value, QString("Ann Lee"));
    QCOMPARE(ann.first("BDAY")->value, QString("1970-12-20"));
    const QList<const VCardProperty*> tels = ann.all("TEL");
    QCOMPARE(tels.size(), 2);
    QVERIFY(tels[0]->hasType("HOME"));
    QCOMPARE(tels[0]->value, QString("555-1234"));
    QVERIFY(tels[1]->hasType("WORK"));
    QCOMPARE(tels[1]->value, QString("555-9876"));
    QCOMPARE(ann.first("EMAIL")->value, QString("ann@example.org"));

    QCOMPARE(cards[1].first("BDAY")->value, QString("1992-02-29"));
    QCOMPARE(cards[1].all("TEL").size(), 0);
    QVERIFY(!cards[1].first("EMAIL"));
    QCOMPARE(cards[2].first("BDAY")->value, QString("--01-01"));
    QCOMPARE(VCardParts(cards[3].first("N")->value),
             QStringList({"O'Neil, Jr.", "Dora \"Dee\"", "", "", ""}));
    // The comma is escaped in the file. The reader keeps the value as written, so the test has to
    // unescape it before comparing.
    QCOMPARE(VCardUnescaped(cards[3].first("TEL")->value), QString("+1 555, ext 9"));
    // A semicolon inside the name must not act as a separator between parts, and the backslash
    // must come back as one character.
    QCOMPARE(VCardParts(cards[4].first("N")->value)[0], QString("Semi;colon\\back"));
    QCOMPARE(cards[5].first("BDAY")->value, QString("9999-02-28"));
    // A person with a single name has it in the place of the last name, and the full name is that
    // name without a stray blank.
    QCOMPARE(VCardParts(cards[7].first("N")->value), QStringList({"Solo", "", "", "", ""}));
    QCOMPARE(cards[7].first("FN")->value, QString("Solo"));
}

void TestNatportExport::vcardBirthdayForms_data()
{
    // Years from 1000 to 9999 without a fraction are written; the rows 999, 1000, 10000 and 1970.5
    // mark the limits. Outside them the day and month are still written and a note names the year.
    // Year 0 means not known and gets no note.
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");
    QTest::addColumn<double>("year");
    QTest::addColumn<QByteArray>("bday3"); // the BDAY line of each version; empty: none
    QTest::addColumn<QByteArray>("bday4");
    QTest::addColumn<QString>("note");
    QTest::newRow("known year") << 5.0 << 3.0 << 1970.0 << QByteArray("BDAY:1970-03-05")
                                << QByteArray("BDAY:19700305") << "";
    QTest::newRow("year 1000") << 5.0 << 3.0 << 1000.0 << QByteArray("BDAY:1000-03-05")
                               << QByteArray("BDAY:10000305") << "";
    QTest::newRow("29 February 1992") << 29.0 << 2.0 << 1992.0 << QByteArray("BDAY:1992-02-29")
                                      << QByteArray("BDAY:19920229") << "";
    QTest::newRow("year 0") << 5.0 << 3.0 << 0.0 << QByteArray("BDAY:--03-05")
                            << QByteArray("BDAY:--0305") << "";
    QTest::newRow("year 999") << 5.0 << 3.0 << 999.0 << QByteArray("BDAY:--03-05")
                              << QByteArray("BDAY:--0305")
                              << "entry 1 (A B): the year 999 is not written to its card";
    QTest::newRow("year 10000") << 5.0 << 3.0 << 10000.0 << QByteArray("BDAY:--03-05")
                                << QByteArray("BDAY:--0305")
                                << "entry 1 (A B): the year 10000 is not written to its card";
    QTest::newRow("year fraction")
        << 5.0 << 3.0 << 1970.5 << QByteArray("BDAY:--03-05") << QByteArray("BDAY:--0305")
        << "entry 1 (A B): the year 1970.5 is not written to its card";
    // Written as text: a reader that holds a day without a year in a year
    // without 29 February would drop it.
    QTest::newRow("29 February, year 0")
        << 29.0 << 2.0 << 0.0 << QByteArray("BDAY;VALUE=text:--02-29")
        << QByteArray("BDAY;VALUE=text:--0229") << "";
    // 1990 is no leap year, so the year cannot be kept together with the 29th. The year is given
    // up and the day stays, in the same text form as for an entry without a year.
    QTest::newRow("29 February 1990")
        << 29.0 << 2.0 << 1990.0 << QByteArray("BDAY;VALUE=text:--02-29")
        << QByteArray("BDAY;VALUE=text:--0229")
        << "entry 1 (A B): the year 1990 is not written to its card";
    QTest::newRow("31 April") << 31.0 << 4.0 << 1970.0 << QByteArray() << QByteArray()
                              << "entry 1 (A B): day 31, month 4 is no calendar day; its card "
                                 "has no birthday";
    QTest::newRow("day 0") << 0.0 << 4.0 << 1970.0 << QByteArray() << QByteArray()
                           << "entry 1 (A B): day 0, month 4 is no calendar day; its card has no "
                              "birthday";
}

void TestNatportExport::vcardBirthdayForms()
{
    QFETCH(double, day);
    QFETCH(double, month);
    QFETCH(double, year);
    QFETCH(QByteArray, bday3);
    QFETCH(QByteArray, bday4);
    QFETCH(QString, note);
    const BirthdayRecord entry = Person("A", "B", day, month, year);
    for (const VCardVersion version : {VCardVersion::V3, VCardVersion::V4}) {
        // A fresh list for each version, so both must give the note in full and neither sees the
        // other's.
        QStringList notes;
        const QByteArray text = EntryAsVCard(1, entry, "uid-1", version, notes);
        QCOMPARE(notes, note.isEmpty() ? QStringList() : QStringList{note});
        QList<VCardCard> cards;
        QString error;
        QVERIFY(ParseVCards(QString::fromUtf8(text), cards, error));
        QCOMPARE(cards.size(), 1);
        QByteArray line;
        // The raw line is picked out because the parsed value no longer shows the parameter
        // VALUE=text. trimmed() takes off the CR that split leaves. If the card has no birthday,
        // the line stays empty and matches the empty column.
        for (const QByteArray& l : text.split('\n')) {
            if (l.startsWith("BDAY"))
                line = l.trimmed();
        }
        QCOMPARE(line, version == VCardVersion::V3 ? bday3 : bday4);
        // natport reads its own birthdays back, in either version.
        if (!line.isEmpty()) {
            // A year that was left out reads back as 0, the value for a year not known. For 5
            // March 999 the reader gives 5, 3 and 0; for 5 March 1970 it gives the year as well.
            double d = 0, m = 0, y = 0;
            QVERIFY(ReadVCardDate(cards[0].first("BDAY")->value, d, m, y));
            QCOMPARE(d, day);
            QCOMPARE(m, month);
            QCOMPARE(y, FaultOfDate(entry) == DateFault::None ? year : 0.0);
        }
    }
}

void TestNatportExport::vcardEscapedAndFolded()
{
    // Two full names with characters of two octets: FN is 79 octets long.
    const QString first =
        QString::fromUtf8("\u00c6r\u00f8sk\u00f8bing-\u00c5lborg-\u00d8resund-\u00d1o\u00f1o");
    const QString last =
        QString::fromUtf8("\u00c6r\u00f8sk\u00f8bing-\u00c5lborg, \u00d1o\u00f1o-\u00d8rsted");
    // Each name has 30 characters, 7 of which take two octets, so 37 octets. With "FN:" (3), the
    // blank (1) and the backslash before the comma (1) the line has 3 + 37 + 1 + 38 = 79 octets
    // and must be folded, though it has only 65 characters.
    QCOMPARE(first.size(), 30);
    QCOMPARE(last.size(), 30);
    QStringList notes;
    const QByteArray text = EntriesAsVCards({Person(first, last, 1, 1, 1970)}, notes);
    CheckContentLines(text);
    QVERIFY(text.contains("\r\n "));
    QList<VCardCard> cards;
    QString error;
    // The text is decoded from UTF-8 before the folds are undone. A fold in the middle of a
    // two-octet letter would break that letter, and the comparisons below would fail.
    QVERIFY(ParseVCards(QString::fromUtf8(text), cards, error));
    // The reader gives the value with its escapes, so the comma in the last name is expected with
    // a backslash here and without one on the next line.
    QCOMPARE(cards[0].first("FN")->value, first + " " + QString(last).replace(",", "\\,"));
    QCOMPARE(VCardUnescaped(cards[0].first("FN")->value), first + " " + last);
    QCOMPARE(VCardParts(cards[0].first("N")->value), QStringList({last, first, "", "", ""}));
}

void TestNatportExport::csv()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy",
                        {Entry("Ann", "Lee", 20, 12, 1970, "555-1234", "", "ann@example.org"),
                         Entry("Dora \"Dee\"", "O'Neil, Jr.", 1.5, 13, 0),
                         Entry("  Cy  ", QString::fromUtf8("Gro\u00df"), -1, 0, 1e300),
                         // Cells a spreadsheet would run as formulas; the numbers stay numbers.
                         Entry("=HYPERLINK(\"http://x.example\")", "-Dash", -3, 1, 1970,
                               "+49 170 1234567", "'+1", "@example.org")});
    const RunResult r = RunNatportOn({"export", "--format", "csv"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.err, QByteArray());
    // Cells with a quote or comma are put in quotes, with inner quotes doubled. Text that starts
    // with "=", "+", "-", "@" or an apostrophe gets an apostrophe in front, so "'+1" becomes
    // "''+1"; the day -3 is a number and stays bare. Impossible dates such as day 1.5 in month 13
    // are written as they are. The blanks after "Cy" are gone, those before it remain.
    QCOMPARE(r.out, QByteArray("Number,FirstName,LastName,Day,Month,Year,HomePhone,BusinessPhone,"
                               "Email\r\n"
                               "1,Ann,Lee,20,12,1970,555-1234,,ann@example.org\r\n"
                               "2,\"Dora \"\"Dee\"\"\",\"O'Neil, Jr.\",1.5,13,0,,,\r\n"
                               "3,  Cy,Gro\xc3\x9f,-1,0,1e+300,,,\r\n"
                               "4,\"'=HYPERLINK(\"\"http://x.example\"\")\",'-Dash,-3,1,1970,"
                               "'+49 170 1234567,''+1,'@example.org\r\n"));
    // list --csv is the same, and so is "-o -": standard output.
    QCOMPARE(RunNatportOn({"list", "--csv"}).out, r.out);
    QCOMPARE(RunNatportOn({"export", "--format", "csv", "-o", "-"}).out, r.out);
    // Standard output must not be mistaken for a file whose name is a single dash.
    QVERIFY(!folder.exists("-"));
}

void TestNatportExport::exportToFile()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    const RunResult r = RunNatportOn({"export", "--format", "vcf", "-o", "out.vcf"});
    QCOMPARE(r.status, int(Success));
    // With an output file nothing goes to standard output, so the text cannot end up in both
    // places.
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, QByteArray());
    QVERIFY(folder.read("out.vcf").startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));

    // A file that cannot be written is reported, and nothing else is touched.
    const RunResult bad = RunNatportOn({"export", "--format", "csv", "-o", "no/such/out.csv"});
    QCOMPARE(bad.status, int(FileFailure));
    QCOMPARE(bad.out, QByteArray());
    // One message, with the path as the user typed it. What follows the colon is not compared, as
    // it depends on the error the system gives.
    QCOMPARE(bad.messages().size(), 1);
    QVERIFY2(bad.messages()[0].startsWith("cannot write no/such/out.csv: "),
             qPrintable(bad.messages()[0]));
}

void TestNatportExport::exportFileThatCannotBeWritten_data()
{
    using Op = FaultyFileCalls::Op;
    // The rows follow the order in which a file is replaced: create a new one, write it, sync it,
    // rename it over the old one, sync the folder. A failure in any step before the rename leaves
    // the old export in place.
    QTest::addColumn<int>("op");
    QTest::addColumn<FileErrorCode>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("replaced"); // the new text is in place all the same
    QTest::newRow("create") << int(Op::CreateNew) << FileErrorCode(FileError::PermissionDenied)
                            << "cannot write out.csv: the folder cannot be written" << false;
    QTest::newRow("write") << int(Op::WriteAt) << FileErrorCode(FileError::DiskFull)
                           << "cannot write out.csv: the disk is full" << false;
    QTest::newRow("sync") << int(Op::Sync) << FileErrorCode(FileError::DeviceIO)
                          << "cannot write out.csv: the disk failed to read or write" << false;
    QTest::newRow("rename") << int(Op::Replace) << FileErrorCode(FileError::PermissionDenied)
                            << "cannot write out.csv: the folder cannot be written" << false;
    // By this time the rename has been done, so the new text is there. The command still reports
    // failure, because the new name may not survive a loss of power.
    QTest::newRow("folder sync")
        << int(Op::SyncFolder) << FileErrorCode(FileError::DeviceIO)
        << "cannot write out.csv: the change may not be on the disk yet: the disk failed to "
           "write its folder"
        << true;
}

void TestNatportExport::exportFileThatCannotBeWritten()
{
    QFETCH(int, op);
    QFETCH(FileErrorCode, code);
    QFETCH(QString, message);
    QFETCH(bool, replaced);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    // An earlier export has to exist, otherwise the test could not tell an untouched file from one
    // that was destroyed.
    folder.write("out.csv", "the last export\n");
    FaultyFileCalls calls;
    // Just the named operation is made to fail, with the given code; the column holds it as an
    // int, so it is turned back here.
    calls.fail(FaultyFileCalls::Op(op), code);
    const FixedClock clock;
    const RunResult r =
        RunNatportWith({"export", "--format", "csv", "-o", "out.csv"}, clock, calls);
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.messages(), QStringList({message}));
    // The old export stays whole until the new one takes its place, and no
    // temporary file is left behind; the data file is only read.
    QCOMPARE(folder.read("out.csv").startsWith("Number,"), replaced);
    if (!replaced)
        QCOMPARE(folder.read("out.csv"), QByteArray("the last export\n"));
    // Hidden files are listed too, so that a temporary file with a leading dot would be seen. The
    // sorting by name gives the list a fixed order.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"Birthday.bdy", "out.csv"}));
    QCOMPARE(folder.read("Birthday.bdy"), before);
}

void TestNatportExport::exportToAPipe()
{
#ifdef Q_OS_UNIX
    // What -o /dev/stdout or a named pipe is: written to, never replaced.
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const QByteArray pipe = QFile::encodeName(folder.file("out.pipe"));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    // The reading end has to be open before the export runs, since opening a pipe for writing
    // normally waits for a reader. O_NONBLOCK lets this open return at once although there is no
    // writer yet.
    const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const RunResult r = RunNatportOn({"export", "--format", "csv", "-o", "out.pipe"});
    QByteArray got(4096, '\0');
    // The export has finished by now, and its text waits in the pipe because the reading end
    // stayed open. This works for a text small enough for the pipe's buffer, so the data should
    // stay at a row or so.
    const ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.err, QByteArray());
    // read gives -1 on failure. qMax turns that into 0, so the comparison fails with an empty text
    // instead of left() being handed a negative length.
    QCOMPARE(got.left(qMax<ssize_t>(n, 0)), EntriesAsCsv({Entry("Ann", "Lee", 20, 12, 1970)}));
    // Had the export been renamed into place as for an ordinary file, the pipe would be gone and a
    // regular file would stand under its name.
    QVERIFY(!QFileInfo(folder.file("out.pipe")).isFile());
#else
    // Other platforms show the test as skipped instead of passed.
    QSKIP("named pipes are a Unix test");
#endif
}

// The guiless form starts a QCoreApplication, so the tests run without a display. The moc output
// is included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestNatportExport)
#include "tst_natport_export.moc"
