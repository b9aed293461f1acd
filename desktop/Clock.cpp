#include "Clock.h"

namespace desktop {
namespace {

class SystemClock final : public Clock
{
public:
    QDate today() const override { return QDate::currentDate(); }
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
