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
};

// "entry 3 (Ann Lee)", or "entry 3" for an entry without a name: how notes
// name an entry, on one line.
QString EntryNoteLabel(qsizetype number, const BirthdayRecord& record);

// The year of birth when it is known and not after `today`'s year: the year
// an age can be counted from.
std::optional<int> PastBirthYear(const BirthdayRecord& record, QDate today);

} // namespace natport
