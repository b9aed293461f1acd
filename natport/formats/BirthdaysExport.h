#pragma once

#include "formats/EntryWriter.h"
#include "formats/ExportSettings.h"

#include <memory>

namespace natport {

// The lines of a ~/.birthdays file for birthday(1), one per entry with a name
// whose day and month are a calendar day: "Ann Lee=20/12/1970", with " wN"
// when warnDays is given. The year is left out when it is not known, in the
// future or not a year with that day (a note says so for the last two); the
// program then says "has a birthday" instead of the age. Names are on one
// line; the program takes the date after the last "=", so a name may hold one.
// A name that starts with "#" or "&" gets a blank before it, or the program
// would take the line for a comment or a directive.
// A 29 February birthday is written as 29/02: the file has no way to say "the
// last day of February", and the program shows it on 1 March in years
// without a 29th.
std::unique_ptr<EntryWriter> MakeBirthdaysWriter(const ExportSettings& settings);

} // namespace natport
