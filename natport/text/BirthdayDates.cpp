/*
 * Turns the stored day, month and year numbers into checked dates and finds the birthdays in a
 * stretch of days. Values pass WholeIn() first, and what fails it comes back as an empty optional.
 * BirthdaysBetween() builds a BirthdayStretch, whose table of days lets an entry be passed over
 * before its years are tried, adds the records one by one and sorts at the end. BirthdayIn() holds
 * the 29 February rule that the search and BornAfter() share.
 */
#include "text/BirthdayDates.h"

#include <algorithm>

namespace natport {
namespace {

std::optional<int> WholeIn(double value, int low, int high)
{
    // NaN fails both comparisons, an infinity one of them.
    if (!(value >= low && value <= high))
        return std::nullopt;
    // The range is checked before the cast, since casting a double that int cannot hold is
    // undefined. 4.5 becomes 4 here and is refused by the comparison below.
    const int whole = static_cast<int>(value);
    if (static_cast<double>(whole) != value)
        return std::nullopt;
    return whole;
}

} // namespace

std::optional<BirthDay> CalendarBirthDay(const BirthdayRecord& record)
{
    return CalendarBirthDay(record.Day, record.Month);
}

std::optional<BirthDay> CalendarBirthDay(double dayValue, double monthValue)
{
    // The days of the months of a leap year: every day any year has.
    static constexpr int kDays[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const std::optional<int> month = WholeIn(monthValue, 1, 12);
    if (!month)
        return std::nullopt;
    const std::optional<int> day = WholeIn(dayValue, 1, kDays[*month]);
    if (!day)
        return std::nullopt;
    return BirthDay{*day, *month};
}

std::optional<int> KnownBirthYear(const BirthdayRecord& record)
{
    return KnownBirthYear(record.Year);
}

std::optional<int> KnownBirthYear(double year)
{
    return WholeIn(year, 1000, 9999);
}

std::optional<int> PastBirthYear(const BirthdayRecord& record, QDate today)
{
    const std::optional<int> year = KnownBirthYear(record);
    // Just the years are compared, so a birthday later in today's year still passes.
    if (!year || *year > today.year())
        return std::nullopt;
    return year;
}

QDate BirthdayIn(int year, BirthDay birthDay)
{
    if (birthDay.isLeapDay() && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, birthDay.month, birthDay.day);
}

BirthdayStretch::BirthdayStretch(QDate first, QDate last) : m_first(first), m_last(last)
{
    // m_days stays all false and the years run from 0 to -1, so an invalid or reversed stretch
    // finds nothing.
    if (!first.isValid() || !last.isValid() || last < first)
        return;
    m_firstYear = first.year();
    m_lastYear = last.year();
    // A stretch of a year or more touches every day.
    const bool wholeYear = first.daysTo(last) >= 366;
    for (QDate d = first; d <= last && !wholeYear; d = d.addDays(1)) {
        m_days[d.month() * 32 + d.day()] = true;
        // 28 February 2023 also stands for the 29th, which BirthdayIn() moves there; without this
        // mark touches() would drop those entries.
        if (d.month() == 2 && d.day() == 28 && !QDate::isLeapYear(d.year()))
            m_days[2 * 32 + 29] = true;
    }
    if (wholeYear)
        m_days.fill(true);
}

void BirthdayStretch::AddBirthdaysOf(int entry, BirthDay birthDay, std::optional<int> year,
                                     QList<Occurrence>& found) const
{
    if (!touches(birthDay))
        return;
    // A stretch over New Year needs each of its years tried: from 30 December 2023 to 2 January
    // 2024, 1 January falls outside in 2023 and inside in 2024. A birth year of 2000 then gives
    // age 24.
    for (int y = m_firstYear; y <= m_lastYear; ++y) {
        const QDate date = BirthdayIn(y, birthDay);
        if (date < m_first || date > m_last)
            continue;
        Occurrence o;
        o.entry = entry;
        o.date = date;
        if (year && y >= *year)
            o.age = y - *year;
        o.movedFromLeapDay = birthDay.isLeapDay() && date.day() == 28;
        found.append(o);
    }
}

void BirthdayStretch::SortBirthdays(QList<Occurrence>& found)
{
    // Stable, so that entries of one day keep the order in which they were added.
    std::stable_sort(found.begin(), found.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.date < b.date; });
}

QList<Occurrence> BirthdaysBetween(const QList<BirthdayRecord>& records, QDate first, QDate last)
{
    QList<Occurrence> found;
    const BirthdayStretch stretch(first, last);
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (const std::optional<BirthDay> birthDay = CalendarBirthDay(records[i]))
            stretch.AddBirthdaysOf(static_cast<int>(i + 1), *birthDay, KnownBirthYear(records[i]),
                                   found);
    }
    BirthdayStretch::SortBirthdays(found);
    return found;
}

DateFault FaultOfDate(const BirthdayRecord& record)
{
    const std::optional<BirthDay> birthDay = CalendarBirthDay(record);
    if (!birthDay)
        return DateFault::NotCalendarDay;
    if (record.Year == 0)
        return DateFault::None;
    const std::optional<int> year = KnownBirthYear(record);
    if (!year)
        return DateFault::BadYear;
    if (birthDay->isLeapDay() && !QDate::isLeapYear(*year))
        return DateFault::NoLeapDay;
    return DateFault::None;
}

bool BornAfter(const BirthdayRecord& record, QDate today)
{
    const std::optional<BirthDay> birthDay = CalendarBirthDay(record);
    const std::optional<int> year = KnownBirthYear(record);
    // A stored 29 February in a year without one is compared as 28 February.
    return birthDay && year && BirthdayIn(*year, *birthDay) > today;
}

} // namespace natport
