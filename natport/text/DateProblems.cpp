/*
 * Checks imported birthdays, reading them from three texts first where needed.
 * ReadBirthdayNumbers() turns the texts into numbers and hands them to ImportedDateProblem(),
 * whose message it wraps in its own, so both ways in keep the same limits.
 */
#include "text/DateProblems.h"

#include "FieldText.h"

#include "text/TextForm.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace natport {
namespace {

// Both ends count. NaN and infinity fail, so a value that passes can be cast to int unchanged.
bool WholeIn(double value, double low, double high)
{
    return std::isfinite(value) && value == std::trunc(value) && value >= low && value <= high;
}

} // namespace

QString ImportedDateProblem(double day, double month, double year)
{
    // The month goes first, since the QDate below needs one from 1 to 12. April then gives 30
    // days, so day 31 is refused.
    if (!WholeIn(month, 1, 12))
        return QStringLiteral("month %1 is not a whole number from 1 to 12")
            .arg(PlainNumber(month));
    // 2000 is a leap year: it has every day that any year has.
    const int days = QDate(2000, static_cast<int>(month), 1).daysInMonth();
    if (!WholeIn(day, 1, days))
        return QStringLiteral("month %1 has no day %2").arg(PlainNumber(month), PlainNumber(day));
    // With the year not known, 29 February passes without a leap year check.
    if (year == 0)
        return {};
    if (!WholeIn(year, 1000, 9999))
        return QStringLiteral("the year %1 is not a whole number from 1000 to 9999")
            .arg(PlainNumber(year));
    if (day == 29 && month == 2 && !QDate::isLeapYear(static_cast<int>(year)))
        return QStringLiteral("%1 is no leap year, so it has no 29 February")
            .arg(PlainNumber(year));
    return {};
}

bool ReadBirthdayNumbers(const QString& dayText, const QString& monthText, const QString& yearText,
                         double& day, double& month, double& year, QString& why, QString* read)
{
    const QString quoted =
        QStringLiteral("\"%1\", \"%2\", \"%3\"")
            .arg(fieldtext::OneLineText(dayText), fieldtext::OneLineText(monthText),
                 fieldtext::OneLineText(yearText));
    bool numbers = ReadPlainNumber(dayText, day) && ReadPlainNumber(monthText, month);
    // One digit, a separator and three: never a year read as a fraction.
    static const QRegularExpression grouped(
        QStringLiteral("^\\s*([1-9])[.,'\\x{a0}\\x{202f} ]([0-9]{3})\\s*$"));
    // "1.990" gives 1 * 1000 + 990 = 1990. `read` is filled before the date is checked, so it can
    // be set even when the result is false.
    if (const QRegularExpressionMatch m = grouped.match(yearText); numbers && m.hasMatch()) {
        year = m.captured(1).toInt() * 1000 + m.captured(2).toInt();
        if (read)
            *read = QStringLiteral("the year \"%1\" is read as %2, without its thousands "
                                   "separator")
                        .arg(yearText.trimmed(), PlainNumber(year));
    } else if (numbers && !yearText.trimmed().isEmpty()) {
        // A blank year never gets here and leaves `year` as the caller set it: 0 must be there
        // already for not known.
        numbers = ReadPlainNumber(yearText, year);
    }
    if (!numbers) {
        why = QStringLiteral("its birthday %1 is not three numbers").arg(quoted);
        return false;
    }
    if (const QString problem = ImportedDateProblem(day, month, year); !problem.isEmpty()) {
        why = QStringLiteral("its birthday %1 cannot be stored: %2").arg(quoted, problem);
        return false;
    }
    return true;
}

} // namespace natport
