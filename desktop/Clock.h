#pragma once

#include <QDate>

namespace desktop {

// The system date, replaceable so that tests choose "today".
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

QDate Today();
// nullptr puts the system clock back.
void installClock(const Clock* clock);

} // namespace desktop
