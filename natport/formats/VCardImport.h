#pragma once

#include "formats/EntryReader.h"
#include "formats/ImportInput.h"
#include "formats/ImportReport.h"

#include <QString>

#include <memory>

namespace natport {

struct ImportOptions;

// The reader of vCard files: versions 2.1, 3.0 and 4.0, one card at a time.
// Lines are unfolded; values in quoted-printable are decoded, soft line
// breaks included, and so are values in base64. Each value is read in its
// CHARSET, else in the one its card names, else as UTF-8 (--encoding
// overrides them all); a value its set cannot decode is left out and counted
// as spoiled. A card begins at BEGIN:VCARD wherever a line holds it (files
// joined without a line break); one that begins inside an open card ends
// that card as damaged. An AGENT's embedded card is passed over as one
// property, and a property longer than ImportInput::MaxLine is left out
// alone. Where a name has no form in the data file, its reading
// (X-PHONETIC-FIRST-NAME, X-PHONETIC-LAST-NAME, SORT-AS) takes its place. The name comes
// from N, or from FN split at its last blank; the birthday from BDAY
// (YYYY-MM-DD, YYYYMMDD, --MMDD, --MM-DD, a time after the date ignored; the
// year given in X-APPLE-OMIT-YEAR stands for "not known"); the telephone
// fields from TEL by their types (ChoosePhones()). A card without a name or a
// birthday that can be stored is skipped; one that cannot be read (a line that
// is no property, no END:VCARD) is skipped as damaged. It fails only when the
// input does not begin as a vCard file.
std::unique_ptr<EntryReader> MakeVCardReader(ImportInput& input, const ImportOptions& options,
                                             ImportReport& report);

// A vCard date (see above) as day, month and year (0 when not given); false
// when it is none of those forms or names no day of the calendar.
bool ReadVCardDate(const QString& value, double& day, double& month, double& year);

} // namespace natport
