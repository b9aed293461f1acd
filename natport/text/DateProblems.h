#pragma once

#include <QString>

namespace natport {

// Why an imported day, month and year cannot be stored as a birthday, or an
// empty text when they can: the day and month must name a day of the
// calendar, and the year must be 0 (not known) or a whole number from 1000 to
// 9999 that has the day (29 February only in a leap year).
QString ImportedDateProblem(double day, double month, double year);

// Reads a birthday given as three texts of numbers (the year may be empty:
// not known) into day, month and year. On a failure `why` says what is wrong
// with them, the texts quoted as one line each. A year that a spreadsheet
// wrote with a thousands separator ("1.990", "1,990", "1 990") is the year it
// is, 1990; `read`, when given, then says so.
bool ReadBirthdayNumbers(const QString& dayText, const QString& monthText, const QString& yearText,
                         double& day, double& month, double& year, QString& why,
                         QString* read = nullptr);

} // namespace natport
