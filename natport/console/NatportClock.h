#pragma once

#include <QDate>
#include <QDateTime>

namespace natport {

// Where the program learns the time: the system's clock in the program,
// a fixed one in the tests.
class Clock
{
public:
    virtual ~Clock() = default;
    // The current moment, in UTC.
    virtual QDateTime now() const = 0;
    // The date of the current moment in the local time zone.
    virtual QDate today() const { return now().toLocalTime().date(); }
};

const Clock& SystemClock();

} // namespace natport
