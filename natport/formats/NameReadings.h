#pragma once

#include <QString>

namespace natport {

class ImportReport;
struct ImportedEntry;

// Where a card or row carries how a name is read (the kana of a Japanese
// name: X-PHONETIC-FIRST-NAME, SORT-AS, a "Phonetic First Name" column) and
// the name itself holds a character the data file has no form for, the
// reading is stored in the name's place, in the Latin letters the data file
// stores it in ("山田" read "やまだ" is "Yamada", where the characters alone
// would give their Chinese reading). A line says so for each name. A name
// the data file holds, an empty reading, and a reading without a Latin form
// leave the name as it is.
void PreferReadings(ImportedEntry& entry, const QString& firstReading, const QString& lastReading,
                    ImportReport& report);

} // namespace natport
