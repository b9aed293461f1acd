// Loaded into a program under test with LD_PRELOAD: its wall clock starts at
// KB_FIXED_TIME (seconds since the epoch) and runs on from there, so that a
// real process sees a chosen day. Without the variable nothing changes.

#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);

ClockGetTime RealClockGetTime()
{
    static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

time_t Offset()
{
    static const time_t offset = [] {
        const char* wanted = std::getenv("KB_FIXED_TIME");
        timespec now{};
        if (!wanted || RealClockGetTime()(CLOCK_REALTIME, &now) != 0)
            return time_t(0);
        return time_t(std::strtoll(wanted, nullptr, 10)) - now.tv_sec;
    }();
    return offset;
}

} // namespace

extern "C" {

int clock_gettime(clockid_t id, timespec* ts) noexcept
{
    const int result = RealClockGetTime()(id, ts);
    if (result == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE))
        ts->tv_sec += Offset();
    return result;
}

time_t time(time_t* out) noexcept
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return time_t(-1);
    if (out)
        *out = now.tv_sec;
    return now.tv_sec;
}

} // extern "C"
