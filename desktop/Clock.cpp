#include "Clock.h"

#include <ctime>

namespace desktop {
namespace {

// The scanner reads the date once for every record it tests, so this is kept
// cheap: the system time and one conversion to local time, nothing cached.
class SystemClock final : public Clock
{
public:
    SystemClock() { tzset(); }

    QDate today() const override
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
#ifdef Q_OS_WIN
        const bool ok = localtime_s(&local, &now) == 0;
#else
        const bool ok = localtime_r(&now, &local) != nullptr;
#endif
        if (!ok)
            return QDate::currentDate();
        return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    }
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
