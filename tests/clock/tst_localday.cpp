// The local date kept for a day: the same date a conversion of every time
// gives, across midnights and the changes to and from summer time.

#include "LocalDay.h"
#include "SavedVariables.h"

#include <QtTest>

#include <cstdlib>
#include <ctime>

namespace {

QDate Converted(std::time_t t)
{
    std::tm local{};
#ifdef Q_OS_WIN
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::time_t Utc(int year, int month, int day, int hour, int minute)
{
    return std::time_t(
        QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch());
}

} // namespace

class TestLocalDay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sameAsEveryConversion_data();
    void sameAsEveryConversion();
    void timeGoingBack();

private:
    const SavedVariables m_zone{"TZ"};
};

// Each case starts in UTC and leaves the zone as the suite found it.
void TestLocalDay::init()
{
    qputenv("TZ", "UTC");
    tzset();
}

void TestLocalDay::cleanup()
{
    m_zone.restore();
    tzset();
}

void TestLocalDay::sameAsEveryConversion_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("from"); // UTC seconds
    QTest::addColumn<int>("hours");
    // POSIX rules, so that no zone database is needed.
    const QByteArray europe = "CET-1CEST,M3.5.0,M10.5.0/3";
    const QByteArray brazil = "<-03>3<-02>,M10.3.0/0,M2.3.0/0"; // midnight is skipped
    QTest::newRow("UTC over a new year")
        << QByteArray("UTC") << qint64(Utc(2026, 12, 31, 20, 0)) << 8;
    QTest::newRow("spring forward") << europe << qint64(Utc(2027, 3, 27, 20, 0)) << 30;
    QTest::newRow("fall back") << europe << qint64(Utc(2027, 10, 30, 20, 0)) << 30;
    QTest::newRow("a day without midnight") << brazil << qint64(Utc(2026, 10, 17, 0, 0)) << 36;
    QTest::newRow("far east of UTC")
        << QByteArray("<+14>-14") << qint64(Utc(2026, 12, 19, 6, 0)) << 26;
    QTest::newRow("far west of UTC")
        << QByteArray("<-12>12") << qint64(Utc(2026, 12, 20, 6, 0)) << 26;
}

void TestLocalDay::sameAsEveryConversion()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, from);
    QFETCH(int, hours);
#ifdef Q_OS_WIN
    QSKIP("the zones are given as POSIX rules");
#endif
    qputenv("TZ", zone);
    tzset();
    LocalDay day;
    // Every minute, and every second around each change of the date.
    for (std::time_t t = std::time_t(from); t < std::time_t(from + hours * 3600); t += 60) {
        QCOMPARE(day.dateAt(t), Converted(t));
        if (Converted(t) != Converted(t + 60)) {
            for (std::time_t s = t; s <= t + 60; ++s)
                QCOMPARE(day.dateAt(s), Converted(s));
        }
    }
}

void TestLocalDay::timeGoingBack()
{
    // The clock set back across midnight gives the day before again.
    LocalDay day;
    const std::time_t noon = Utc(2026, 12, 20, 12, 0);
    QCOMPARE(day.dateAt(noon), QDate(2026, 12, 20));
    QCOMPARE(day.dateAt(noon - 13 * 3600), QDate(2026, 12, 19));
    QCOMPARE(day.dateAt(noon + 12 * 3600), QDate(2026, 12, 21));
    QCOMPARE(day.dateAt(noon + 12 * 3600 - 1), QDate(2026, 12, 20));
}

QTEST_GUILESS_MAIN(TestLocalDay)
#include "tst_localday.moc"
