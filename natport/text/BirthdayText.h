#pragma once

#include <QString>

namespace natport {

// The order of day and month in dates such as "3/4/1970".
enum class DateOrder { DayFirst, MonthFirst };

// How a date written as text reads.
enum class BirthdayTextForm {
    Empty,        // no date at all ("", or Outlook's "0/0/00")
    Date,         // day, month and year (0 when not given) read
    TwoDigitYear, // "3/15/70": the century is not known
    Slashed,      // "3/4/1970": day and month taken in the order given
    NoDate,       // none of the forms
};

// Reads a birthday written as one text: YYYY-MM-DD, YYYYMMDD, --MM-DD, --MMDD
// (a time after the date ignored), D.M.YYYY and D.M. (the day first),
// YYYY/M/D, and D/M/YYYY or M/D/YYYY, and the same with hyphens, in `order`.
// The numbers are not checked against the calendar.
BirthdayTextForm ReadBirthdayText(const QString& text, DateOrder order, double& day, double& month,
                                  double& year);

// For "A/B/..." dates: 1 when A is more than 12 (so the day comes first), 2
// when B is (so the month does), 0 otherwise.
int DateOrderHint(const QString& text);

// The order of day and month in the short dates of the user's language.
DateOrder LocaleDateOrder();

} // namespace natport
