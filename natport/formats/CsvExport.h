#pragma once

#include "BirthdayRecord.h"
#include "EntryWriter.h"

#include <QByteArray>

#include <memory>

namespace natport {

// One entry as a CSV record of the columns CsvColumns names: its number, the
// trimmed texts as they are (quoted where they hold a comma, a quote or a line
// break) and the three numbers as plain numbers.
QByteArray CsvEntryRecord(qsizetype number, const BirthdayRecord& record);

// The header row, then CsvEntryRecord for each entry.
std::unique_ptr<EntryWriter> MakeCsvWriter(const ExportSettings& settings);

} // namespace natport
