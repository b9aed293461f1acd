#pragma once

#include "BirthdayRecord.h"

#include <QString>

namespace natport {

// "entry 3 (Ann Lee)", or "entry 3" for an entry without a name: how notes
// name an entry, on one line.
QString EntryNoteLabel(qsizetype number, const BirthdayRecord& record);

} // namespace natport
