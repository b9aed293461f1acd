#pragma once

#include "BirthdayRecord.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace natport {

// What an export may depend on beside the entries.
struct ExportSettings
{
    QDateTime stamp;              // the moment of the export, in UTC
    QDate today;                  // the local date of that moment
    std::optional<int> alarmDays; // a reminder this many days before (iCalendar)
    std::optional<int> warnDays;  // warn this many days before (remind, birthdays)
};

// Writes one export format entry by entry, so that an export of any length
// needs the memory of one entry: start() once, entry() for each record in the
// order of the file, finish() once. Each returns the bytes to write next.
class EntryWriter
{
public:
    virtual ~EntryWriter() = default;
    virtual QByteArray start() { return {}; }
    // `number` counts the records from 1; `notes` gets a line for whatever
    // of the entry the format cannot carry.
    virtual QByteArray entry(qsizetype number, const BirthdayRecord& record,
                             QStringList& notes) = 0;
    virtual QByteArray finish() { return {}; }
};

// A whole list through a writer, for callers that hold one.
QByteArray WrittenWhole(EntryWriter& writer, const QList<BirthdayRecord>& records,
                        QStringList& notes);

// "entry 3 (Ann Lee)", or "entry 3" for an entry without a name: how notes
// name an entry.
QString EntryNoteLabel(qsizetype number, const BirthdayRecord& record);

// The year of birth when it is known and not after `today`'s year: the year
// an age can be counted from.
std::optional<int> PastBirthYear(const BirthdayRecord& record, QDate today);

} // namespace natport
