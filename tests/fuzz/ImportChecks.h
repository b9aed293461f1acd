#pragma once

// What every import holds to, whatever its format.

#include "FuzzCheck.h"

#include "BirthdayRecord.h"
#include "formats/ImportReport.h"
#include "formats/ImportedEntry.h"

#include <QDate>

// Only entries with a name and a day of the calendar (in a year that has it)
// come out, and each is stored as it was fitted: nothing the data file
// cannot hold is left in it.
inline void CheckImported(const natport::ImportReading& reading)
{
    natport::ImportReport report([](const QString&) {});
    for (const natport::ImportedEntry& e : reading.entries) {
        FUZZ_CHECK(!e.firstName.isEmpty() || !e.lastName.isEmpty());
        FUZZ_CHECK(e.day >= 1 && e.day <= 31 && e.month >= 1 && e.month <= 12);
        FUZZ_CHECK(e.year == 0 || (e.year >= 1000 && e.year <= 9999));
        FUZZ_CHECK(QDate(e.year == 0 ? 2000 : static_cast<int>(e.year), static_cast<int>(e.month),
                         static_cast<int>(e.day))
                       .isValid());
        const BirthdayRecord r = natport::FitImported(e, report);
        FUZZ_CHECK(BirthdayRecord::decode(r.encode()) == r);
    }
}
