#pragma once

#include "formats/CsvLayouts.h"
#include "formats/EntryReader.h"
#include "formats/ImportInput.h"
#include "formats/ImportReport.h"
#include "formats/ImportedEntry.h"
#include "text/InputText.h"

#include <QString>

#include <memory>

namespace natport {

// The character that parts the fields of a CSV file, found from its first
// line: the comma, the semicolon or the tab, whichever stands there most
// often outside double quotes (the comma when none does).
QChar SniffedCsvSeparator(const QString& text);

struct ImportOptions;

// The reader of CSV files for the import, row by row. The first record is a
// header row, read in the layout that FindCsvLayout() finds for it (false,
// with an error that names the columns found, the separator and the
// --columns option to write, from the names and a bounded sample of the
// rows, when it finds none: ColumnsHintFor()). A row is skipped with a
// line when it has no name, no birthday, or a birthday that is no date or
// cannot be stored; a row that cannot be read (more fields than the header,
// a stray double quote) is skipped as damaged. Each cell is read alone in
// the input's character set: a cell that is not valid in it is left out.
std::unique_ptr<EntryReader> MakeCsvReader(ImportInput& input, const ImportOptions& options,
                                           ImportReport& report);

} // namespace natport
