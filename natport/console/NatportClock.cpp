/*
 * Hands out one shared clock, built on first use, that reads the system's time.
 */
#include "console/NatportClock.h"

namespace natport {
namespace {

class SystemClockImpl final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace

const Clock& SystemClock()
{
    static const SystemClockImpl clock;
    return clock;
}

} // namespace natport
