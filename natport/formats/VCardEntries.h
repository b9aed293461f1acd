#pragma once

#include "BirthdayRecord.h"
#include "ImportedEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

// Reads the entries of a vCard file (version 3.0, and what 2.1 and 4.0 cards
// share with it). The name comes from N, or from FN split at its last blank
// when N is empty; the birthday from BDAY (YYYY-MM-DD, YYYYMMDD, --MMDD,
// --MM-DD, a time after the date ignored); telephones of type HOME and WORK
// go to their fields, others fill a field left empty. A card without a name
// or without a birthday it can read is skipped with a note. False, with
// `error`, when the text is no vCard file.
bool ReadVCardEntries(const QString& text, ImportReading& reading, QString& error);

// A vCard date (see above) as day, month and year (0 when not given); false
// when it is none of those forms or names no day of the calendar.
bool ReadVCardDate(const QString& value, double& day, double& month, double& year);

} // namespace natport
