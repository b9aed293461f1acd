#pragma once

#include <QDate>

#include <ctime>

// The local date of a system time, converted once a day: the day found last
// is kept with its first second and the first second of the next day, and a
// time between them gives that day without a conversion.
class LocalDay
{
public:
    QDate dateAt(std::time_t time);

private:
    QDate m_date;
    std::time_t m_dayStart = 0;
    std::time_t m_nextDayStart = 0;
};
