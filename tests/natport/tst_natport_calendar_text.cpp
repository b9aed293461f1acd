// natport's calendar text, written directly, held byte for byte against the
// same events built and serialised by the calendar library: folding at its
// limits, escaping, leap days, years not known or in the future, alarms.

#include "CalendarReference.h"
#include "DataFolder.h"
#include "formats/EntryUid.h"
#include "formats/ICalendarExport.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace natport;

// The data rows compare one calendar object at a time, written by EntryAsCalendarObject() and by
// LibraryCalendarObject(). The last test runs a whole export through ICalendarWriter and compares
// it with the library's events strung together. As bytes are compared, a difference in folding,
// escaping or property order fails as surely as a wrong date.
class TestNatportCalendarText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameBytesAsTheLibrary_data();
    void sameBytesAsTheLibrary();
    void wholeExportSameAsTheLibrary();
};

namespace {

// Both sides get the same fixed day and time stamp, so the result does not depend on when the test
// runs. An empty alarmDays means no alarm.
ExportSettings Settings(std::optional<int> alarmDays)
{
    ExportSettings s;
    // This day decides which years lie in the future: 2031 in the rows below does, 1999 does not.
    s.today = QDate(2026, 3, 1);
    // iCalendar times hold whole seconds, so the 480 milliseconds show whether both sides drop the
    // fraction alike.
    s.stamp = QDateTime(s.today, QTime(9, 5, 7, 480), QTimeZone::utc());
    s.alarmDays = alarmDays;
    return s;
}

QString Repeated(const QString& piece, int times)
{
    return piece.repeated(times);
}

} // namespace

void TestNatportCalendarText::sameBytesAsTheLibrary_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The date parts are doubles so that rows can hold values such as 12.5 and NaN, which are no
    // years.
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");
    QTest::addColumn<double>("year");
    QTest::addColumn<int>("alarm"); // -1: none
    QTest::addColumn<QString>("uid");

    const QString uid = QStringLiteral("0123456789abcdef01234567-1@korvane-birthdays");
    QTest::newRow("plain") << "Ann"
                           << "Lee" << 20.0 << 12.0 << 1970.0 << -1 << uid;
    QTest::newRow("no year") << "Ann"
                             << "Lee" << 3.0 << 7.0 << 0.0 << -1 << uid;
    QTest::newRow("year not a year") << "Ann"
                                     << "Lee" << 3.0 << 7.0 << 12.5 << -1 << uid;
    QTest::newRow("year NaN") << "Ann"
                              << "Lee" << 3.0 << 7.0 << std::numeric_limits<double>::quiet_NaN()
                              << -1 << uid;
    QTest::newRow("future year") << "Ann"
                                 << "Lee" << 3.0 << 7.0 << 2031.0 << -1 << uid;
    QTest::newRow("29 February, leap year") << "Lea"
                                            << "P" << 29.0 << 2.0 << 1996.0 << -1 << uid;
    QTest::newRow("29 February, no year") << "Lea"
                                          << "P" << 29.0 << 2.0 << 0.0 << -1 << uid;
    // 1997 had no 29 February, while 1996 in the row above did; with the year 0 there is no year
    // to check the day against.
    QTest::newRow("29 February, common year") << "Lea"
                                              << "P" << 29.0 << 2.0 << 1997.0 << 3 << uid;
    QTest::newRow("31 December") << "Ann"
                                 << "Lee" << 31.0 << 12.0 << 1999.0 << -1 << uid;
    // April has 30 days, so this date exists in no year.
    QTest::newRow("no calendar day") << "Ann"
                                     << "Lee" << 31.0 << 4.0 << 1980.0 << -1 << uid;
    QTest::newRow("no name") << "  "
                             << "" << 1.0 << 1.0 << 1980.0 << -1 << uid;
    QTest::newRow("first name only") << "Ann"
                                     << "   " << 1.0 << 1.0 << 1980.0 << -1 << uid;
    QTest::newRow("every escaped character") << "a;b,c\\d"
                                             << "e:f\"g'h" << 5.0 << 5.0 << 1960.0 << 2 << uid;
    QTest::newRow("control characters")
        << "Tab\there"
        << "Line\r\nbreak\nNext\x01" << 5.0 << 5.0 << 1960.0 << 1 << uid;
    QTest::newRow("long names with blanks")
        << "Maximiliana Josephina Aurelia"
        << "von Hohenzollern-Sigmaringen" << 8.0 << 9.0 << 1901.0 << 14 << uid;
    // The 18 octets before the name and its first 60 letters make 78, so a line has to be cut
    // inside a word, with no blank near the limit.
    QTest::newRow("long names, no blanks")
        << Repeated("x", 60) << Repeated("y", 70) << 8.0 << 9.0 << 1901.0 << 366 << uid;
    // Each semicolon and comma becomes two octets when escaped: 45 semicolons give 90, so the
    // first cut falls among backslash pairs.
    QTest::newRow("escapes across the fold")
        << Repeated(";", 45) << Repeated(",", 40) << 8.0 << 9.0 << 1901.0 << 0 << uid;
    // Each "x" with its backslash takes three octets once escaped, 123 in all, so the cuts meet
    // the pairs at changing places.
    QTest::newRow("backslashes across the fold")
        << Repeated("x\\", 41) << "" << 8.0 << 9.0 << 1901.0 << 0 << uid;
    QTest::newRow("colons") << Repeated("ab:", 30) << "" << 8.0 << 9.0 << 1901.0 << 0 << uid;
    QTest::newRow("two-octet characters")
        << Repeated(QStringLiteral("\u00e9"), 50) << Repeated(QStringLiteral("\u00c5x"), 30) << 8.0
        << 9.0 << 1901.0 << 7 << uid;
    QTest::newRow("three-octet characters")
        << Repeated(QStringLiteral("\u20ac"), 40) << "" << 8.0 << 9.0 << 1901.0 << 7 << uid;
    // The cake sign is a surrogate pair in the QString and four octets in UTF-8. With the letter
    // the group is five octets long, which shifts the sign against the fold from line to line.
    QTest::newRow("four-octet characters")
        << Repeated(QStringLiteral("\U0001F382a"), 25) << "" << 8.0 << 9.0 << 1901.0 << 7 << uid;
    // After the 18 octets of "SUMMARY:Birthday: " the two-octet letters would start at even
    // offsets; the "x" moves them to odd ones, so a cut at a fixed octet would split a letter in
    // one of the two cases.
    QTest::newRow("odd start before two-octet characters")
        << QStringLiteral("x") + Repeated(QStringLiteral("\u00f6"), 60) << "" << 8.0 << 9.0
        << 1901.0 << -1 << uid;
    // "SUMMARY:Birthday: " is 18 octets and "DESCRIPTION:Birthday: " 22; a
    // euro sign is 3 octets in UTF-8 and an escaped comma 2. Names a data
    // file holds (30 characters at most) that make lines and continuation
    // lines around the library's limits, alarms (DESCRIPTION) included.
    const QString euro = QStringLiteral("\u20ac");
    for (int extra = 0; extra <= 2; ++extra) {
        // 18 octets of prefix and 18 euro signs of 3 make 72, and the added letters take the line
        // to 73 and 74.
        QTest::addRow("first line of %d octets", 72 + extra)
            << euro.repeated(18) + QString(extra, u'a') << "" << 1.0 << 6.0 << 1950.0 << 1 << uid;
        // The same lengths with a blank as the last octet but one: 18 + 51 + 1 letter + blank +
        // "b" is 72 when extra is 0.
        QTest::addRow("first line of %d octets, blank before the last", 72 + extra)
            << euro.repeated(17) + QString(extra + 1, u'a') << "b" << 1.0 << 6.0 << 1950.0 << 1
            << uid;
        // Here the name alone is counted: 24 euro signs are 72 octets, the length of a
        // continuation that holds the whole name.
        QTest::addRow("continuation of %d octets", 72 + extra)
            << euro.repeated(24) + QString(extra, u'a') << "" << 1.0 << 6.0 << 1950.0 << 1 << uid;
        QTest::addRow("continuation of %d octets, blank at its end", 72 + extra)
            << euro.repeated(23) + QString(extra + 1, u'a') << "b" << 1.0 << 6.0 << 1950.0 << 1
            << uid;
        QTest::addRow("continuation of %d octets of escapes", 72 + extra)
            << QString(24, u',') + QString(extra, u'a') << QString(6, u'\\') << 1.0 << 6.0 << 1950.0
            << 1 << uid;
    }
    // The UID is escaped and folded like other text: each "u;v,w" grows from 5 to 7 octets, so the
    // 20 of them take 140.
    QTest::newRow("long UID with escapes")
        << "Ann"
        << "Lee" << 1.0 << 6.0 << 1950.0 << -1
        << Repeated("u;v,w", 20) + QStringLiteral("@example.org");
}

void TestNatportCalendarText::sameBytesAsTheLibrary()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(double, day);
    QFETCH(double, month);
    QFETCH(double, year);
    QFETCH(int, alarm);
    QFETCH(QString, uid);
    // The names as given: some are longer than a data file holds.
    BirthdayRecord r;
    r.FirstName = first;
    r.LastName = last;
    r.Day = day;
    r.Month = month;
    r.Year = year;
    // Any negative number means no alarm; 0 is passed on as an alarm setting of its own.
    const ExportSettings settings = Settings(alarm < 0 ? std::nullopt : std::optional<int>(alarm));

    QStringList expectedNotes;
    const std::optional<QByteArray> expected =
        LibraryCalendarObject(7, r, uid, settings, expectedNotes);
    QStringList notes;
    const std::optional<QByteArray> written = EntryAsCalendarObject(7, r, uid, settings, notes);
    // Checked before either value is read, as QCOMPARE leaves the test on a mismatch. Where both
    // sides give no object, the notes are all that is left to compare.
    QCOMPARE(written.has_value(), expected.has_value());
    if (expected) {
        // Where the library cuts a line between its CR and its LF (a bare CR,
        // then a lone LF on a continuation line), the line is written whole.
        QCOMPARE(*written, QByteArray(*expected).replace("\r\r\n \n", "\r\n"));
        // Every line ends in CR LF, and no line holds a CR or LF of its own.
        QVERIFY(written->endsWith("\r\n"));
        const QList<QByteArray> lines = written->split('\n'); // the last is empty
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // Ending in CR and holding exactly one CR together mean that no CR stands inside the
            // line.
            QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
            QVERIFY2(lines[i].count('\r') == 1, lines[i].constData());
        }
    }
    QCOMPARE(notes, expectedNotes);
}

// A whole export through the writer: the calendar's frame once, each event
// under its counted UID (two entries alike in name and birthday among them).
void TestNatportCalendarText::wholeExportSameAsTheLibrary()
{
    // The third entry repeats the first in other letter case, with extra blanks and another year,
    // and must still count as alike for the UIDs. The last has a day that does not exist.
    const QList<BirthdayRecord> records{
        Person("Ann", "Lee", 20, 12, 1970), Person("Bob", "Marsh", 29, 2, 0),
        Person("ann ", " LEE", 20, 12, 1981), Person("", "", 1, 1, 1990),
        Person("Cy", "Odd", 31, 4, 1980)};
    ExportSettings settings = Settings(5);
    settings.entries = records.size();
    ICalendarWriter writer(settings);
    // Each pass runs over all records before the next one starts, and begin() comes after the last
    // pass. The UIDs carry a count over the entries, so the writer has to see them before it
    // writes.
    for (int pass = 0; pass < writer.preparationPasses(); ++pass) {
        for (const BirthdayRecord& r : records)
            writer.prepare(pass, QByteArrayView(r.encode()));
    }
    QStringList notes;
    QByteArray written = writer.begin();
    // The writer gets each record encoded and decoded again, as a data file would give it, while
    // the library's side below uses the records as built. Numbers start at 1 on both sides.
    for (qsizetype i = 0; i < records.size(); ++i)
        written += writer.entry(qint32(i + 1), BirthdayRecord::decode(records[i].encode()), notes);
    written += writer.end();

    const QStringList uids = EntryUids(records);
    QCOMPARE(uids[0].endsWith(QStringLiteral("-1@korvane-birthdays")), true);
    // replace() changes its string in place, hence the copy. The UIDs of the two alike entries
    // differ in the count alone.
    QCOMPARE(uids[2], QString(uids[0]).replace(QStringLiteral("-1@"), QStringLiteral("-2@")));
    QByteArray events;
    QByteArray head;
    QStringList expectedNotes;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const std::optional<QByteArray> object =
            LibraryCalendarObject(qint32(i + 1), records[i], uids[i], settings, expectedNotes);
        // An entry without an object adds no event, but the notes made for it stay in
        // expectedNotes.
        if (!object)
            continue;
        // Each library object is a whole calendar. The part before its first event is kept as the
        // head, the last object's standing for all, and the events are cut out up to the closing
        // line, so the frame appears once in the expected text.
        const qsizetype begin = object->indexOf("BEGIN:VEVENT");
        head = object->left(begin);
        events += object->mid(begin, object->indexOf("END:VCALENDAR") - begin);
    }
    QCOMPARE(written, head + events + "END:VCALENDAR\r\n");
    QCOMPARE(notes, expectedNotes);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestNatportCalendarText)
#include "tst_natport_calendar_text.moc"
