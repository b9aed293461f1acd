#pragma once

#include <QString>
#include <QStringList>

namespace natport {

// The most entries a data file holds: the editor's delete step counts the
// records it moves with a 16-bit signed number.
inline constexpr qint64 MostEntries = 32767;
// The most bytes a data file can have: every program reads its length and
// its record numbers as 32-bit numbers.
inline constexpr qint64 MostDataFileBytes = 2147483647;

// The most entries read from one input, duplicates and all.
inline constexpr qint64 MostEntriesRead = 1000000;

// Why a data file of `entries` entries (`atLeast`: or more) cannot be
// served: one line per limit passed, none when it fits.
QStringList ImportLimitsPassed(const QString& dataFile, qint64 entries, bool atLeast);

} // namespace natport
