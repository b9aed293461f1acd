#include "BirthdayDates.h"

#include <algorithm>
#include <cmath>

namespace natport {
namespace {

std::optional<int> WholeIn(double value, int low, int high)
{
    if (!std::isfinite(value) || value != std::trunc(value) || value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::optional<BirthDay> CalendarBirthDay(const BirthdayRecord& record)
{
    const std::optional<int> month = WholeIn(record.Month, 1, 12);
    if (!month)
        return std::nullopt;
    // 2000 is a leap year: every day any year has, that year has too.
    const std::optional<int> day = WholeIn(record.Day, 1, QDate(2000, *month, 1).daysInMonth());
    if (!day)
        return std::nullopt;
    return BirthDay{*day, *month};
}

std::optional<int> KnownBirthYear(const BirthdayRecord& record)
{
    return WholeIn(record.Year, 1000, 9999);
}

QDate BirthdayIn(int year, BirthDay birthDay)
{
    if (birthDay.isLeapDay() && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, birthDay.month, birthDay.day);
}

QList<Occurrence> BirthdaysBetween(const QList<BirthdayRecord>& records, QDate first, QDate last)
{
    QList<Occurrence> found;
    if (!first.isValid() || !last.isValid() || last < first)
        return found;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const std::optional<BirthDay> birthDay = CalendarBirthDay(records[i]);
        if (!birthDay)
            continue;
        const std::optional<int> year = KnownBirthYear(records[i]);
        for (int y = first.year(); y <= last.year(); ++y) {
            const QDate date = BirthdayIn(y, *birthDay);
            if (date < first || date > last)
                continue;
            Occurrence o;
            o.entry = static_cast<int>(i + 1);
            o.date = date;
            if (year && y >= *year)
                o.age = y - *year;
            o.movedFromLeapDay = birthDay->isLeapDay() && date.day() == 28;
            found.append(o);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.date < b.date; });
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
    return birthDay && year && BirthdayIn(*year, *birthDay) > today;
}

} // namespace natport
