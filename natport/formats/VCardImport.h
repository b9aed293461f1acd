#pragma once

#include "formats/ImportedEntry.h"
#include "text/InputText.h"

#include <QString>

namespace natport {

// Reads the entries of a vCard file: versions 2.1, 3.0 and 4.0. Values in
// quoted-printable are decoded, soft line breaks included, and read in their
// CHARSET (UTF-8, Windows-1252, ISO-8859-1), or in the file's character set
// when they name none. The name comes from N, or from FN split at its last
// blank when N is empty; the birthday from BDAY (YYYY-MM-DD, YYYYMMDD, --MMDD,
// --MM-DD, a time after the date ignored; the year given in
// X-APPLE-OMIT-YEAR stands for "not known"); telephones of type HOME and WORK
// go to their fields, others fill a field left empty. A card without a name
// or without a birthday that can be stored is skipped with a note. False,
// with `error`, when the bytes are no vCard file.
bool ReadVCardInput(const InputBytes& input, ImportReading& reading, QString& error);

// The same for vCard text that is already decoded.
bool ReadVCardEntries(const QString& text, ImportReading& reading, QString& error);

// A vCard date (see above) as day, month and year (0 when not given); false
// when it is none of those forms or names no day of the calendar.
bool ReadVCardDate(const QString& value, double& day, double& month, double& year);

} // namespace natport
