#pragma once

#include "BirthdayRecord.h"
#include "formats/CsvLayouts.h"
#include "formats/EntryReader.h"
#include "formats/ImportInput.h"
#include "formats/ImportReport.h"
#include "formats/ImportedEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace natport {

// How an input is to be read, beyond its format.
struct ImportOptions
{
    // A KnownEncoding() name that every value is read in, whatever the input
    // says of itself; empty: each value in the character set its card or
    // CHARSET names, else UTF-8. A set that does not write ASCII as ASCII
    // (UTF-16, UTF-32) is given to ImportInput::readAs() instead, and the
    // values are then UTF-8.
    QString encoding;
    CsvColumnMap columns; // CSV only: which column holds which field
    // CSV only: "dmy", "mdy" or "ymd", the order of the dates of its
    // Birthday column; empty: what the dates show, else the user's language.
    QString dateOrder;
};

// The formats `import` reads, by the names --format takes.
QStringList ImportFormatNames();

// The reader of one format over `input`; nullptr when natport does not
// import `format`. It tells `report` what it leaves out as it goes.
std::unique_ptr<EntryReader> MakeImportReader(const QString& format, ImportInput& input,
                                              const ImportOptions& options, ImportReport& report);

// Reads the entries of an input held in memory, wherever its bytes came from
// (a server, a test). False, with `error`, when the bytes cannot be read as
// that format; the notes of `reading` say what was left out.
bool ReadImport(const QString& format, const QByteArray& bytes, const ImportOptions& options,
                ImportReading& reading, QString& error);

// The line that counts the values read as Windows-1252 in an input.
QString Windows1252Note(const QString& inputName, const ImportReport& report);

} // namespace natport
