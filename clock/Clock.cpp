/*
 * Gives callers the installed clock if there is one, otherwise a single system clock made on first
 * use; an installed clock is only pointed to and must outlive its use.
 */
#include "Clock.h"

#include "LocalDay.h"

#include <ctime>

namespace {

class SystemClockImpl final : public Clock
{
public:
    // localtime_r is not required to read the time zone setting itself, so it is read once here.
    SystemClockImpl() { tzset(); }

    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    QDate today() const override { return m_day.dateAt(std::time(nullptr)); }

private:
    mutable LocalDay m_day;
};

const Clock* g_installed = nullptr;

} // namespace

const Clock& SystemClock()
{
    static const SystemClockImpl system;
    return system;
}

const Clock& ProgramClock()
{
    return g_installed ? *g_installed : SystemClock();
}

void InstallProgramClock(const Clock* clock)
{
    g_installed = clock;
}
