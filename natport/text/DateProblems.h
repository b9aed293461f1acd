#pragma once

#include <QString>

namespace natport {

// Why an imported day, month and year cannot be stored as a birthday, or an
// empty text when they can: the day and month must name a day of the
// calendar, and the year must be 0 (not known) or a whole number from 1000 to
// 9999 that has the day (29 February only in a leap year).
QString ImportedDateProblem(double day, double month, double year);

} // namespace natport
