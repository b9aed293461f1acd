#pragma once

#include "BirthdayRecord.h"

#include <QString>
#include <QStringList>

namespace natport {

// "entry 3 (Ann Lee)", or "entry 3" for an entry without a name: how notes
// name an entry, on one line.
QString EntryNoteLabel(qsizetype number, const BirthdayRecord& record);

// The one rule of every export but CSV for an entry without a name: it is
// left out, with this note ("entry 8: it has no name; it is left out"). A
// made-up name would come back as a name when the file is read again; CSV,
// a listing of the data, keeps the entry with its empty names.
bool IsLeftOutForNoName(qsizetype number, const BirthdayRecord& record, QStringList& notes);

} // namespace natport
