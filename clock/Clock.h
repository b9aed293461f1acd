#pragma once

#include <QDate>
#include <QDateTime>

// Where every program learns the time: the system's clock in the programs, a
// fixed one in the tests (Qt Core only).
class Clock
{
public:
    virtual ~Clock() = default;
    // The current moment, in UTC.
    virtual QDateTime now() const = 0;
    // The date in the local time zone.
    virtual QDate today() const = 0;
};

// The system's clock. Its date is cheap to ask for again and again: the
// system time is converted to local time only when it leaves the day found
// last (see LocalDay).
const Clock& SystemClock();

// The clock of the desktop programs, which read it where they need the date;
// the system clock unless a test installed another (nullptr puts it back).
const Clock& ProgramClock();
void InstallProgramClock(const Clock* clock);
