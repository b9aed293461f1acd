#pragma once

#include "BirthdayRecord.h"
#include "formats/CsvLayouts.h"
#include "formats/ImportedEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace natport {

// How an input is to be read, beyond its format.
struct ImportOptions
{
    QString encoding;     // a KnownEncoding() name; empty: UTF-8 when valid, else Windows-1252
    CsvColumnMap columns; // CSV only: which column holds which field
};

// The formats `import` reads, by the names --format takes.
QStringList ImportFormatNames();
bool IsImportFormat(const QString& name);

// Reads the entries of an input held in memory, wherever its bytes came from
// (a file, standard input, a server). False, with `error`, when the bytes
// are not in that format; the notes of `reading` say what was left out.
bool ReadImport(const QString& format, const QByteArray& bytes, const ImportOptions& options,
                ImportReading& reading, QString& error);

// The records for the entries read, each fitted into the data file's fields
// by FitImported(); the notes on what fitting changed join `reading.notes`.
// Duplicates are left to WithoutDuplicates(), which needs the data file.
QList<BirthdayRecord> FittedRecords(ImportReading& reading);

// The line that tells the user that an input was read as Windows-1252.
QString Windows1252Note(const QString& inputName);

} // namespace natport
