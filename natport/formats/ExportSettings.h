#pragma once

#include "BirthdayRecord.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace natport {

// What an export may depend on beside the entries.
struct ExportSettings
{
    QDateTime stamp;              // the moment of the export, in UTC
    QDate today;                  // the local date of that moment
    qint64 entries = 0;           // about how many entries there are
    std::optional<int> alarmDays; // a reminder this many days before (iCalendar)
    std::optional<int> warnDays;  // warn this many days before (remind, birthdays)
    // The alarm carries its own UID (AlarmUidFor() the event's), so that a
    // later run tells it apart from the alarms other clients add.
    bool alarmUid = false;
};

} // namespace natport
