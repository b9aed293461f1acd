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

// Reads entries from CSV bytes whose first record is a header row, in the
// layout that FindCsvLayout() finds for it. A row is skipped with a note when
// it has no name, no birthday, a birthday that is no date or cannot be stored,
// or more fields than the header (a decimal comma outside quotes splits a
// number into two fields). False, with `error`, when the text is no CSV or its
// header is not understood; the error then says which columns it found and
// which separator parted them.
bool ReadCsvInput(const InputBytes& input, const CsvColumnMap& map, ImportReading& reading,
                  QString& error);

struct ImportOptions;

// The reader of CSV files for the import: ReadCsvInput() over the whole input,
// its entries handed on one at a time.
std::unique_ptr<EntryReader> MakeCsvReader(ImportInput& input, const ImportOptions& options,
                                           ImportReport& report);

// The same for CSV text that is already decoded, in natport's own layout or
// another that FindCsvLayout() knows.
bool ReadCsvEntries(const QString& text, ImportReading& reading, QString& error);

} // namespace natport
