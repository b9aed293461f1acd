/*
 * Runs the birth-date check on texts for day, month and year and compares the message boxes it
 * answers with, in their order, against the expected ones. One data function fills a table of
 * cases, and Qt Test calls the test function once per row, which fetches the texts, calls the
 * check and flattens the answer into strings. The expected boxes are constants written in that
 * same flattened form, so a change of the format must be made in both places.
 */
#include "DateCheck.h"

#include <QtTest>

using natdesk::CheckBirthDate;
using natdesk::DateCheckBox;

namespace {

// One box as "text | code | title | focus box", so a whole answer compares
// in one line.
QStringList Described(const QList<DateCheckBox>& boxes)
{
    // The order of the boxes is kept, so a swapped pair fails the comparison. No boxes give an
    // empty list, which is how the rows express an accepted date.
    QStringList out;
    for (const DateCheckBox& b : boxes)
        out.append(QStringLiteral("%1 | %2 | %3 | %4")
                       .arg(b.text)
                       .arg(b.code)
                       .arg(b.title)
                       .arg(b.focusBox));
    return out;
}

// The title is empty here, which leaves two blanks between its bars. The focus goes to box 2, the
// same as for a bad day.
const QString TooLarge = "Enter a number less than 32,768 | 0 |  | 2";
const QString BadDay = "Invalid Date !! | 16 | Invalid Date Entry !! | 2";
const QString BadMonth = "Invalid Month !! | 16 | Invalid Date Entry !! | 3";
// Texts are compared exactly: this one has no blank before the exclamation marks, while the day
// and month texts have one.
const QString BadYear = "Invalid Year!! | 16 | Invalid Date Entry !! | 4";

} // namespace

class TestDateCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs the two slots by the _data suffix. Renaming only one of them would leave
    // check() without rows to fetch.
    void check_data();
    void check();
};

void TestDateCheck::check_data()
{
    // Each row must stream its values in the order of these columns, and check() fetches them by
    // the same names and types.
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("boxes");

    // The day and its own test against 32,767.
    QTest::newRow("day 0") << "0"
                           << "5"
                           << "1970" << QStringList{BadDay};
    QTest::newRow("day empty") << ""
                               << "5"
                               << "1970" << QStringList{BadDay};
    // A text with no leading number gets the same answer as day 0 and as an empty day.
    QTest::newRow("day text") << "first"
                              << "5"
                              << "1970" << QStringList{BadDay};
    QTest::newRow("day negative") << "-3"
                                  << "5"
                                  << "1970" << QStringList{BadDay};
    QTest::newRow("day 32") << "32"
                            << "5"
                            << "1970" << QStringList{BadDay};
    // 32767 passes the size test and fails only the range of days, so one box comes.
    QTest::newRow("day 32767") << "32767"
                               << "5"
                               << "1970" << QStringList{BadDay};
    // 32768 is the first value over the size limit. That box does not end the check: the day is
    // also out of range, so BadDay follows.
    QTest::newRow("day 32768") << "32768"
                               << "5"
                               << "1970" << QStringList{TooLarge, BadDay};
    QTest::newRow("day 40000") << "40000"
                               << "5"
                               << "1970" << QStringList{TooLarge, BadDay};
    // The bad day ends the check, so month 13 adds no third box.
    QTest::newRow("day 32768 hides a bad month") << "32768"
                                                 << "13"
                                                 << "1970" << QStringList{TooLarge, BadDay};
    // Four hundred nines exceed what a double can hold, yet the answer must be the same as for
    // 32768.
    QTest::newRow("day beyond any number") << QString(400, '9') << "5"
                                           << "1970" << QStringList{TooLarge, BadDay};

    // Only the first fault, in the order day, month, year.
    QTest::newRow("month 13") << "5"
                              << "13"
                              << "1970" << QStringList{BadMonth};
    QTest::newRow("month 0") << "5"
                             << "0"
                             << "1970" << QStringList{BadMonth};
    QTest::newRow("day 0 and month 13") << "0"
                                        << "13"
                                        << "1970" << QStringList{BadDay};
    QTest::newRow("month 13 and year 999") << "5"
                                           << "13"
                                           << "999" << QStringList{BadMonth};
    QTest::newRow("year 999") << "5"
                              << "6"
                              << "999" << QStringList{BadYear};
    // 1000 and 9999 are the accepted ends; 999 and 10000 on either side are refused.
    QTest::newRow("year 1000") << "5"
                               << "6"
                               << "1000" << QStringList{};
    QTest::newRow("year 9999") << "5"
                               << "6"
                               << "9999" << QStringList{};
    QTest::newRow("year 10000") << "5"
                                << "6"
                                << "10000" << QStringList{BadYear};
    QTest::newRow("year empty") << "5"
                                << "6"
                                << "" << QStringList{BadYear};

    // Numbers by leading-number reading, compared with their fractions.
    QTest::newRow("31 February") << "31"
                                 << "2"
                                 << "1970" << QStringList{};
    // 1.5 lies between 1 and 31 and passes. The next two rows guard against rounding: 31.5 cut to
    // 31, or 0.5 rounded up to 1, would wrongly pass.
    QTest::newRow("day 1.5") << "1.5"
                             << "6"
                             << "1970" << QStringList{};
    QTest::newRow("day 31.5") << "31.5"
                              << "6"
                              << "1970" << QStringList{BadDay};
    QTest::newRow("day 0.5") << "0.5"
                             << "6"
                             << "1970" << QStringList{BadDay};
    // Reading stops at the first character that is not part of the number, so this counts as month
    // 12.
    QTest::newRow("month 12abc") << "5"
                                 << "12abc"
                                 << "1970" << QStringList{};
    QTest::newRow("as the boxes show them") << " 1"
                                            << " 1"
                                            << " 1900" << QStringList{};
    QTest::newRow("valid") << "24"
                           << "12"
                           << "1987" << QStringList{};
}

void TestDateCheck::check()
{
    QFETCH(QString, day);
    QFETCH(QString, month);
    QFETCH(QString, year);
    QFETCH(QStringList, boxes);
    QCOMPARE(Described(CheckBirthDate(day, month, year)), boxes);
}

QTEST_GUILESS_MAIN(TestDateCheck)
#include "tst_datecheck.moc"
