#include "Clock.h"

#include <ctime>

namespace desktop {
namespace {

// The scanner reads the date once for every record it tests, so this is kept
// cheap: the system time, and a conversion to local time only when that time
// has left the local day found last (the day's first and last second are
// kept with it).
class SystemClock final : public Clock
{
public:
    SystemClock() { tzset(); }

    QDate today() const override
    {
        const std::time_t now = std::time(nullptr);
        if (now >= m_dayStart && now < m_nextDayStart)
            return m_date;
        std::tm local{};
#ifdef Q_OS_WIN
        const bool ok = localtime_s(&local, &now) == 0;
#else
        const bool ok = localtime_r(&now, &local) != nullptr;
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
        start.tm_isdst = -1;
        std::tm next = start;
        ++next.tm_mday;
        m_dayStart = std::mktime(&start);
        m_nextDayStart = std::mktime(&next);
        // Where the day's bounds cannot be told, nothing is kept.
        if (m_dayStart == std::time_t(-1) || m_nextDayStart == std::time_t(-1) ||
            now < m_dayStart || now >= m_nextDayStart)
            m_nextDayStart = m_dayStart;
        return m_date;
    }

private:
    mutable QDate m_date;
    mutable std::time_t m_dayStart = 0;
    mutable std::time_t m_nextDayStart = 0;
};

const Clock* g_clock = nullptr;

} // namespace

QDate Today()
{
    static const SystemClock system;
    return (g_clock ? g_clock : &system)->today();
}

void installClock(const Clock* clock)
{
    g_clock = clock;
}

} // namespace desktop
