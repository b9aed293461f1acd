#pragma once

#include <QList>
#include <QString>

namespace natdesk {

// One box that the birth-date check shows, and the edit box (index 2 day,
// 3 month, 4 year) that gets the focus after it. An empty title is the
// program's title.
struct DateCheckBox
{
    QString text;
    int code;
    QString title;
    int focusBox;
};

// The boxes to show, in order, for the texts of the day, month and year boxes;
// none when the date is valid.
QList<DateCheckBox> CheckBirthDate(const QString& dayText, const QString& monthText,
                                   const QString& yearText);

} // namespace natdesk
