// Birthdays on the calendar: the days that count, 29 February, ages, and the
// upcoming command's table.

#include "NatportRun.h"
#include "console/ExitStatus.h"
#include "text/BirthdayDates.h"

#include <QtTest>

#include <limits>

using namespace natport;

// Checks which stored dates count as birthdays, what is wrong with the others, and which birthdays
// fall into a stretch of days. The first slots call CalendarBirthDay(), FaultOfDate() and
// BirthdaysBetween() directly with one record; the later ones run the upcoming command on a data
// file and compare its table, CSV and messages. Today is passed in each time, so no result depends
// on the day the tests run. Tables from the _data() slots feed the slots of the same name row by
// row.
class TestNatportDates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void calendarDays_data();
    void calendarDays();
    void faults_data();
    void faults();
    void upcoming_data();
    void upcoming();
    void upcomingTable();
    void upcomingAcrossYearEnd();
    void upcomingNothing();
    void upcomingInWords_data();
    void upcomingInWords();
    void upcomingCsv();
    void longStretchGivesEveryYear();
};

// Day and month are stored as doubles, so fractions, negative values and even NaN can occur and
// must be turned down. Just the day and the month are judged here: 29 February counts although the
// test's record has the year 1970, which is no leap year.
void TestNatportDates::calendarDays_data()
{
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");
    QTest::addColumn<bool>("calendar");
    QTest::newRow("1 January") << 1.0 << 1.0 << true;
    QTest::newRow("31 December") << 31.0 << 12.0 << true;
    QTest::newRow("29 February") << 29.0 << 2.0 << true;
    QTest::newRow("30 February") << 30.0 << 2.0 << false;
    QTest::newRow("31 April") << 31.0 << 4.0 << false;
    QTest::newRow("30 April") << 30.0 << 4.0 << true;
    QTest::newRow("day 0") << 0.0 << 5.0 << false;
    QTest::newRow("month 0") << 5.0 << 0.0 << false;
    QTest::newRow("month 13") << 5.0 << 13.0 << false;
    QTest::newRow("day fraction") << 1.5 << 5.0 << false;
    QTest::newRow("month fraction") << 5.0 << 5.5 << false;
    QTest::newRow("negative") << -1.0 << 5.0 << false;
    // NaN compares false with everything, so a range check written as "too small or too large"
    // would let it through.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 5.0 << false;
    QTest::newRow("day 32767") << 32767.0 << 1.0 << false;
}

void TestNatportDates::calendarDays()
{
    QFETCH(double, day);
    QFETCH(double, month);
    QFETCH(bool, calendar);
    const std::optional<BirthDay> b = CalendarBirthDay(Person("A", "B", day, month, 1970));
    QCOMPARE(b.has_value(), calendar);
    // An empty optional must not be read. A wrong result has already ended the test at the
    // comparison above, so here b holds a value.
    if (calendar) {
        QCOMPARE(double(b->day), day);
        QCOMPARE(double(b->month), month);
    }
}

// Year 0 means not known and is no fault; any other year has to be whole and from 1000 to 9999,
// both included. The rows 999 and 10000 lie just outside.
void TestNatportDates::faults_data()
{
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");
    QTest::addColumn<double>("year");
    QTest::addColumn<int>("fault");
    const int none = int(DateFault::None);
    QTest::newRow("fine") << 20.0 << 12.0 << 1970.0 << none;
    QTest::newRow("year not known") << 20.0 << 12.0 << 0.0 << none;
    QTest::newRow("year 1000") << 20.0 << 12.0 << 1000.0 << none;
    QTest::newRow("year 9999") << 20.0 << 12.0 << 9999.0 << none;
    QTest::newRow("year 999") << 20.0 << 12.0 << 999.0 << int(DateFault::BadYear);
    QTest::newRow("year 10000") << 20.0 << 12.0 << 10000.0 << int(DateFault::BadYear);
    QTest::newRow("year fraction") << 20.0 << 12.0 << 1970.5 << int(DateFault::BadYear);
    QTest::newRow("31 April") << 31.0 << 4.0 << 1970.0 << int(DateFault::NotCalendarDay);
    QTest::newRow("29 Feb 1992") << 29.0 << 2.0 << 1992.0 << none;
    QTest::newRow("29 Feb 2000") << 29.0 << 2.0 << 2000.0 << none;
    // 1900 divides by 100 but not by 400, so it had no 29 February, while 2000 divides by 400 and
    // had one.
    QTest::newRow("29 Feb 1900") << 29.0 << 2.0 << 1900.0 << int(DateFault::NoLeapDay);
    QTest::newRow("29 Feb 1990") << 29.0 << 2.0 << 1990.0 << int(DateFault::NoLeapDay);
    // Without a year nothing speaks against 29 February, so the day is accepted.
    QTest::newRow("29 Feb, no year") << 29.0 << 2.0 << 0.0 << none;
}

void TestNatportDates::faults()
{
    QFETCH(double, day);
    QFETCH(double, month);
    QFETCH(double, year);
    // QTEST fetches the expected value from the column "fault" itself, which is why there is no
    // QFETCH for it. The enum is compared as int, the type of that column.
    QTEST(int(FaultOfDate(Person("A", "B", day, month, year))), "fault");
}

// Each row puts one record against a stretch that begins today and includes its last day: 20
// December and 14 days reach 3 January, while 4 January is left out. An unusable year costs the
// age but not the birthday, whereas an impossible day or month drops the entry.
void TestNatportDates::upcoming_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");
    QTest::addColumn<double>("year");
    QTest::addColumn<QDate>("shownOn"); // invalid: not shown
    QTest::addColumn<int>("age");       // -1: no age
    QTest::addColumn<bool>("moved");

    // A default QDate is invalid, which the test reads as "not shown". The age and the moved flag
    // of such a row are never looked at.
    const QDate none;
    QTest::newRow("today") << QDate(2026, 12, 20) << 14 << 20.0 << 12.0 << 1970.0
                           << QDate(2026, 12, 20) << 56 << false;
    QTest::newRow("last day of the stretch")
        << QDate(2026, 12, 20) << 14 << 3.0 << 1.0 << 1970.0 << QDate(2027, 1, 3) << 57 << false;
    QTest::newRow("one past the stretch")
        << QDate(2026, 12, 20) << 14 << 4.0 << 1.0 << 1970.0 << none << -1 << false;
    // The next 19 December is 364 days ahead, far outside the 14 days. A birthday just past is not
    // shown.
    QTest::newRow("yesterday") << QDate(2026, 12, 20) << 14 << 19.0 << 12.0 << 1970.0 << none << -1
                               << false;
    QTest::newRow("days 0 is today only")
        << QDate(2026, 12, 20) << 0 << 21.0 << 12.0 << 1970.0 << none << -1 << false;
    QTest::newRow("leap day in a leap year")
        << QDate(2028, 2, 20) << 14 << 29.0 << 2.0 << 1992.0 << QDate(2028, 2, 29) << 36 << false;
    // Born on 29 February, celebrated on the 28th in a year without that day. The age is still the
    // difference of the years, 2027 - 1992 = 35, and the flag tells that the day was moved.
    QTest::newRow("leap day in another year")
        << QDate(2027, 2, 20) << 14 << 29.0 << 2.0 << 1992.0 << QDate(2027, 2, 28) << 35 << true;
    QTest::newRow("leap day on the 28th itself")
        << QDate(2027, 2, 28) << 0 << 29.0 << 2.0 << 1992.0 << QDate(2027, 2, 28) << 35 << true;
    // The birthday moves back to 28 February, never on to 1 March, so on 1 March it is over for
    // the year.
    QTest::newRow("leap day, 1 March in another year")
        << QDate(2027, 3, 1) << 14 << 29.0 << 2.0 << 1992.0 << none << -1 << false;
    QTest::newRow("leap day, year 2100 has none")
        << QDate(2100, 2, 27) << 3 << 29.0 << 2.0 << 2000.0 << QDate(2100, 2, 28) << 100 << true;
    // 31 days lead from 31 December to 31 January and 29 more to 29 February 2028, so the leap day
    // is the last of the 60. The year of the stretch's end decides, not that of its start.
    QTest::newRow("leap year end to leap day")
        << QDate(2027, 12, 31) << 60 << 29.0 << 2.0 << 0.0 << QDate(2028, 2, 29) << -1 << false;
    QTest::newRow("year not known")
        << QDate(2026, 12, 20) << 14 << 25.0 << 12.0 << 0.0 << QDate(2026, 12, 25) << -1 << false;
    QTest::newRow("year too small")
        << QDate(2026, 12, 20) << 14 << 25.0 << 12.0 << 999.0 << QDate(2026, 12, 25) << -1 << false;
    QTest::newRow("year fraction") << QDate(2026, 12, 20) << 14 << 25.0 << 12.0 << 1970.5
                                   << QDate(2026, 12, 25) << -1 << false;
    // Age 0 is a real age and differs from no age, which the table writes as -1.
    QTest::newRow("born this very day")
        << QDate(2026, 12, 20) << 14 << 20.0 << 12.0 << 2026.0 << QDate(2026, 12, 20) << 0 << false;
    // The year 2030 would give a negative age, so the birthday is shown without one.
    QTest::newRow("born in the future") << QDate(2026, 12, 20) << 14 << 25.0 << 12.0 << 2030.0
                                        << QDate(2026, 12, 25) << -1 << false;
    QTest::newRow("31 April left out")
        << QDate(2026, 4, 25) << 14 << 31.0 << 4.0 << 1970.0 << none << -1 << false;
    // The stretch covers a whole year, so the entry is missing because of its day 0 and not
    // because the stretch is too short.
    QTest::newRow("day 0 left out")
        << QDate(2026, 12, 20) << 366 << 0.0 << 1.0 << 1970.0 << none << -1 << false;
    QTest::newRow("fraction left out")
        << QDate(2026, 12, 20) << 14 << 21.5 << 12.0 << 1970.0 << none << -1 << false;
}

void TestNatportDates::upcoming()
{
    QFETCH(QDate, today);
    QFETCH(int, days);
    QFETCH(double, day);
    QFETCH(double, month);
    QFETCH(double, year);
    QFETCH(QDate, shownOn);
    QFETCH(int, age);
    QFETCH(bool, moved);
    const QList<Occurrence> found =
        BirthdaysBetween({Person("A", "B", day, month, year)}, today, today.addDays(days));
    if (!shownOn.isValid()) {
        // Nothing was found and nothing was due, so the row is done. Going on would read found[0]
        // of an empty list.
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    // Entries are numbered from 1, as in the No column of the tables.
    QCOMPARE(found[0].entry, 1);
    QCOMPARE(found[0].date, shownOn);
    // value_or(-1) turns a missing age into the table's -1, which no real age can be.
    QCOMPARE(found[0].age.value_or(-1), age);
    QCOMPARE(found[0].movedFromLeapDay, moved);
}

// Covers the order and the wording of the whole table. Rows go by date and, on the same day, by
// entry number, so entry 7 follows entry 1. Entry 5 (30 February) is left out without a message,
// and entry 3 with its year 999 gets "birthday" instead of an age.
void TestNatportDates::upcomingTable()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {
                                            Person("Ann", "Lee", 20, 12, 1970),
                                            Person("Bob", "", 21, 12, 0),
                                            Person("Cy", "Ng", 31, 12, 999),
                                            Person("Dee", "Ox", 1, 1, 2000),
                                            Person("Ed", "Pym", 30, 2, 1980),
                                            Person("Fay", "Quo", 29, 2, 1996),
                                            Person("Gus", "Ray", 20, 12, 1980),
                                        });
    // From 20 December it is 11 days to the 31st, 42 to 31 January and 70 to 28 February, so the
    // moved leap day is just inside the stretch.
    const RunResult r = RunNatportOn({"upcoming", "--days", "70"}, QDate(2026, 12, 20));
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.text(),
             QString("Day              No  Name     When\n"
                     "today             1  Ann Lee  turns 56 today\n"
                     "today             7  Gus Ray  turns 46 today\n"
                     "tomorrow          2  Bob      birthday tomorrow\n"
                     "Thu 31 Dec 2026   3  Cy Ng    birthday in 11 days\n"
                     "Fri 1 Jan 2027    4  Dee Ox   turns 27 in 12 days\n"
                     "Sun 28 Feb 2027   6  Fay Quo  turns 31 in 70 days  (born 29 February)\n"));
}

// Stored order and calendar order differ here: entry 1 has the earliest day of the year but comes
// last, because its next birthday lies in the new year. Its age counts to 2027, which gives 37 and
// not 36.
void TestNatportDates::upcomingAcrossYearEnd()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy",
                        {Person("New", "Year", 1, 1, 1990), Person("Old", "Year", 30, 12, 1990),
                         Person("Eve", "Year", 31, 12, 0)});
    const RunResult r = RunNatportOn({"upcoming", "--days", "2"}, QDate(2026, 12, 30));
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.text(), QString("Day             No  Name      When\n"
                               "today            2  Old Year  turns 36 today\n"
                               "tomorrow         3  Eve Year  birthday tomorrow\n"
                               "Fri 1 Jan 2027   1  New Year  turns 37 in 2 days\n"));
    // The default stretch is 14 days: from 30 December to 13 January.
    const RunResult byDefault = RunNatportOn({"upcoming"}, QDate(2026, 12, 18));
    // Four line ends are the heading and three birthdays: 14 days from 18 December reach 1
    // January. One day earlier the stretch ends on 31 December and the New Year entry drops out.
    QCOMPARE(byDefault.text().count('\n'), 4);
    const RunResult tooEarly = RunNatportOn({"upcoming"}, QDate(2026, 12, 17));
    QCOMPARE(tooEarly.text().count('\n'), 3);
    QVERIFY(!tooEarly.text().contains("New Year"));
}

// Having nothing to show is no failure. The message goes to standard error, so that standard
// output stays empty for a program reading it, and it names the stretch, with a wording of its own
// for 0 days.
void TestNatportDates::upcomingNothing()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 1, 6, 1970)});
    const RunResult r = RunNatportOn({"upcoming"}, QDate(2026, 12, 20));
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.messages(), QStringList{"no birthdays today or in the next 14 days"});
    const RunResult today = RunNatportOn({"upcoming", "--days", "0"}, QDate(2026, 12, 20));
    QCOMPARE(today.messages(), QStringList{"no birthdays today"});
}

// The words depend on the distance in days and on the age at the birthday, not the age today: on 2
// January 2027 somebody born in 1979 turns 48, though the stretch starts in 2026.
void TestNatportDates::upcomingInWords_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");
    QTest::addColumn<double>("year");
    QTest::addColumn<QString>("when");
    QTest::newRow("today") << "2026-12-20" << 20.0 << 12.0 << 1979.0 << "turns 47 today";
    QTest::newRow("tomorrow") << "2026-12-20" << 21.0 << 12.0 << 1979.0 << "turns 47 tomorrow";
    QTest::newRow("in 3 days") << "2026-12-20" << 23.0 << 12.0 << 1979.0 << "turns 47 in 3 days";
    QTest::newRow("next year") << "2026-12-20" << 2.0 << 1.0 << 1979.0 << "turns 48 in 13 days";
    QTest::newRow("year not known") << "2026-12-20" << 23.0 << 12.0 << 0.0 << "birthday in 3 days";
    QTest::newRow("year not known, today")
        << "2026-12-20" << 20.0 << 12.0 << 0.0 << "birthday today";
    // Age 0 would read oddly as "turns 0", so the day of birth itself is called "born".
    QTest::newRow("the day of birth") << "2026-12-20" << 21.0 << 12.0 << 2026.0 << "born tomorrow";
    QTest::newRow("born in the future")
        << "2026-12-20" << 21.0 << 12.0 << 2030.0 << "birthday tomorrow";
    QTest::newRow("29 February on the 28th")
        << "2027-02-27" << 29.0 << 2.0 << 1992.0 << "turns 35 tomorrow";
    // Years at the far ends of the valid range still work: 9000 - 1000 = 8000.
    QTest::newRow("far from now") << "9000-01-01" << 2.0 << 1.0 << 1000.0 << "turns 8000 tomorrow";
}

void TestNatportDates::upcomingInWords()
{
    QFETCH(QString, from);
    QFETCH(double, day);
    QFETCH(double, month);
    QFETCH(double, year);
    QFETCH(QString, when);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("A", "B", day, month, year)});
    // --from stands for today: the clock's own day is far from it.
    const RunResult r = RunNatportOn({"upcoming", "--from", from}, QDate(2001, 6, 1));
    QCOMPARE(r.status, int(Success));
    const QStringList lines = r.text().split(u'\n', Qt::SkipEmptyParts);
    // One line is the heading and one the entry, so lines[1] below exists.
    QCOMPARE(lines.size(), 2);
    // Two or more blanks part the columns, while single blanks belong to a cell, as in "turns 47
    // in 3 days". The cells are the day, the number, the name and the words. A note such as "(born
    // 29 February)" follows after two blanks and so stays out of the fourth cell.
    const QStringList cells = lines[1].split(QRegularExpression("\\s{2,}"));
    QCOMPARE(cells.value(2), QString("A B"));
    QCOMPARE(cells.value(3), when);
}

// CSV gives the plain date on each row where the table says "today" or "tomorrow", and the
// distance as a number. The age stays empty for the entry with year 0, the name with a comma is
// quoted, and entry 4 (1 June) lies beyond the 70 days.
void TestNatportDates::upcomingCsv()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy",
                        {Person("Ann", "Lee", 20, 12, 1970), Person("Bob, Jr.", "", 21, 12, 0),
                         Person("Fay", "Quo", 29, 2, 1996), Person("Cy", "Far", 1, 6, 1970)});
    const RunResult r = RunNatportOn({"upcoming", "--csv", "--days", "70"}, QDate(2026, 12, 20));
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.text(), QString("Date,Number,FirstName,LastName,Age,Days,When\r\n"
                               "2026-12-20,1,Ann,Lee,56,0,turns 56 today\r\n"
                               "2026-12-21,2,\"Bob, Jr.\",,,1,birthday tomorrow\r\n"
                               "2027-02-28,3,Fay,Quo,31,70,turns 31 in 70 days\r\n"));
    // Nothing ahead: the header alone, and the message.
    const RunResult none = RunNatportOn({"upcoming", "--csv", "--days", "0"}, QDate(2026, 7, 1));
    QCOMPARE(none.text(), QString("Date,Number,FirstName,LastName,Age,Days,When\r\n"));
}

// A stretch over several years gives the same entry once per year, each time with that year's own
// rule: the 28th in 2027 and 2029, the real leap day in 2028, when the age is 2028 - 1996 = 32.
void TestNatportDates::longStretchGivesEveryYear()
{
    const QList<Occurrence> found = BirthdaysBetween({Person("Fay", "Quo", 29, 2, 1996)},
                                                     QDate(2026, 12, 20), QDate(2029, 3, 1));
    QCOMPARE(found.size(), 3);
    QCOMPARE(found[0].date, QDate(2027, 2, 28));
    QCOMPARE(found[1].date, QDate(2028, 2, 29));
    QCOMPARE(found[2].date, QDate(2029, 2, 28));
    QCOMPARE(found[1].age, 32);
    QVERIFY(!found[1].movedFromLeapDay);
}

// These tests need no window system, so a main() with a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestNatportDates)
#include "tst_natport_dates.moc"
