#pragma once

#include "BirthdayRecord.h"

#include <QDate>
#include <QList>

#include <array>
#include <optional>

namespace natport {

// A day and month that name a day of the calendar: whole numbers, a month
// from 1 to 12 and a day that the month has in a leap year (so 29 February
// counts, 31 April and 0 do not).
struct BirthDay
{
    int day = 0;
    int month = 0;
    bool isLeapDay() const { return day == 29 && month == 2; }
};

std::optional<BirthDay> CalendarBirthDay(const BirthdayRecord& record);
std::optional<BirthDay> CalendarBirthDay(double day, double month);

// The year of birth when it is a whole number from 1000 to 9999; any other
// value means the year is not known.
std::optional<int> KnownBirthYear(const BirthdayRecord& record);
std::optional<int> KnownBirthYear(double year);

// The year of birth when it is known and not after `today`'s year: the year
// an age can be counted from.
std::optional<int> PastBirthYear(const BirthdayRecord& record, QDate today);

// Where a birthday falls in a given year: its own day, except that 29
// February falls on 28 February in a year without a 29th.
QDate BirthdayIn(int year, BirthDay birthDay);

// One birthday inside a stretch of days.
struct Occurrence
{
    int entry = 0; // record number, from 1
    QDate date;
    std::optional<int> age;        // the age reached that day, when the year is known
    bool movedFromLeapDay = false; // a 29 February birthday shown on the 28th
};

// Every birthday from `first` to `last` (both included), soonest first, in
// record order within a day. Entries whose day and month are no calendar day
// are left out.
QList<Occurrence> BirthdaysBetween(const QList<BirthdayRecord>& records, QDate first, QDate last);

// The same for entries that come one at a time: each entry's birthdays from
// `first` to `last` are added with AddBirthdaysOf(), in record order, and
// SortBirthdays() then puts them soonest first.
class BirthdayStretch
{
public:
    BirthdayStretch(QDate first, QDate last);
    // Whether any day of the stretch is a birthday of an entry born on
    // that day and month; cheap, for passing over the many that are not.
    bool touches(BirthDay birthDay) const { return m_days[birthDay.month * 32 + birthDay.day]; }
    // The same for a stored day and month, which need not name a calendar
    // day (those never touch a stretch).
    bool touches(double day, double month) const
    {
        if (!(month >= 1 && month <= 12 && day >= 1 && day <= 31))
            return false;
        const int m = static_cast<int>(month);
        const int d = static_cast<int>(day);
        return m == month && d == day && m_days[m * 32 + d];
    }
    void AddBirthdaysOf(int entry, BirthDay birthDay, std::optional<int> year,
                        QList<Occurrence>& found) const;
    static void SortBirthdays(QList<Occurrence>& found);

private:
    QDate m_first;
    QDate m_last;
    int m_firstYear = 0;
    int m_lastYear = -1;
    std::array<bool, 13 * 32> m_days{};
};

// What is wrong with an entry's date, if anything. A year of 0 stands for
// "not known" and is no fault.
enum class DateFault {
    None,
    NotCalendarDay, // the day and month name no day of any year
    BadYear,        // a year that is neither 0 nor a whole number from 1000 to 9999
    NoLeapDay,      // 29 February of a year that has no 29 February
};
DateFault FaultOfDate(const BirthdayRecord& record);

// Whether the entry's date of birth, with a year known, comes after `today`.
bool BornAfter(const BirthdayRecord& record, QDate today);

} // namespace natport
