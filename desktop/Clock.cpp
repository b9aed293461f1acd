#include "Clock.h"

#include "LocalDay.h"

#include <ctime>

namespace desktop {
namespace {

// The scanner reads the date once for every record it tests, so this is kept
// cheap: the system time, converted to local time only when it leaves the day
// found last.
class SystemClock final : public Clock
{
public:
    SystemClock() { tzset(); }

    QDate today() const override { return m_day.dateAt(std::time(nullptr)); }

private:
    mutable LocalDay m_day;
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
