/*
 * Answers from the kept day while the time lies in its half-open range, and otherwise converts the
 * time and works out new bounds with mktime; equal bounds mean that nothing is kept.
 */
#include "LocalDay.h"

QDate LocalDay::dateAt(std::time_t time)
{
    if (time >= m_dayStart && time < m_nextDayStart)
        return m_date;
    std::tm local{};
#ifdef Q_OS_WIN
    const bool ok = localtime_s(&local, &time) == 0;
#else
    const bool ok = localtime_r(&time, &local) != nullptr;
#endif
    if (!ok) {
        m_nextDayStart = m_dayStart;
        return QDate::currentDate();
    }
    m_date = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    std::tm start = local;
    start.tm_hour = 0;
    start.tm_min = 0;
    start.tm_sec = 0;
    // With -1 mktime works out daylight saving for each midnight itself, so days of 23 or 25 hours
    // get their true bounds.
    start.tm_isdst = -1;
    std::tm next = start;
    // The day may pass the end of the month: mktime turns 32 January into 1 February.
    ++next.tm_mday;
    m_dayStart = std::mktime(&start);
    m_nextDayStart = std::mktime(&next);
    // Where the day's bounds cannot be told, nothing is kept.
    if (m_dayStart == std::time_t(-1) || m_nextDayStart == std::time_t(-1) || time < m_dayStart ||
        time >= m_nextDayStart)
        m_nextDayStart = m_dayStart;
    return m_date;
}
