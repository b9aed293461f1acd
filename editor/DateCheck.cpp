#include "DateCheck.h"

#include "MessageBoxService.h"
#include "TextHelpers.h"

namespace natdesk {

namespace {

constexpr int DayBox = 2;
constexpr int MonthBox = 3;
constexpr int YearBox = 4;

bool Outside(double value, double low, double high)
{
    return value < low || value > high;
}

} // namespace

QList<DateCheckBox> CheckBirthDate(const QString& dayText, const QString& monthText,
                                   const QString& yearText)
{
    const double day = desktop::LeadingNumber(dayText);
    const double month = desktop::LeadingNumber(monthText);
    const double year = desktop::LeadingNumber(yearText);

    QList<DateCheckBox> boxes;
    // The day alone has a test of its own ahead of the ranges; the range
    // test below then reports the same day once more.
    if (day > 32767)
        boxes.append(
            {QStringLiteral("Enter a number less than 32,768"), BoxCode::OK, QString(), DayBox});

    const QString title = QStringLiteral("Invalid Date Entry !!");
    // Only the first fault; no test relates the day to the month.
    if (Outside(day, 1, 31))
        boxes.append({QStringLiteral("Invalid Date !!"), BoxCode::OKWithStop, title, DayBox});
    else if (Outside(month, 1, 12))
        boxes.append({QStringLiteral("Invalid Month !!"), BoxCode::OKWithStop, title, MonthBox});
    else if (Outside(year, 1000, 9999))
        boxes.append({QStringLiteral("Invalid Year!!"), BoxCode::OKWithStop, title, YearBox});
    return boxes;
}

} // namespace natdesk
