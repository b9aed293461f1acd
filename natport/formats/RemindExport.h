#pragma once

#include "formats/EntryWriter.h"
#include "formats/ExportSettings.h"

#include <memory>

namespace natport {

// A file of REM lines for remind(1), one per entry whose day and month are a
// calendar day:
//   REM 20 Dec +3 MSG Birthday: Ann Lee, turns [year(trigdate())-1970] %b
// The age is worked out by remind for the year it shows, when the year of
// birth is known and not in the future; "+N" (warnDays) shows the reminder N
// days ahead, "%b" says when ("in 3 days' time", "today"). A 29 February
// birthday is written as the day before 1 March, so it falls on the last day
// of February every year. Names are on one line, "%" and "[" escaped.
std::unique_ptr<EntryWriter> MakeRemindWriter(const ExportSettings& settings);

} // namespace natport
