#pragma once

#include "formats/EntryWriter.h"
#include "formats/ExportSettings.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>

namespace natport {

// The formats "natport export --format NAME" writes: a new format is a writer
// in a file of its own and one row of this table.
struct ExportFormat
{
    const char16_t* name;
    // Its lines in "natport export --help", without the option's name.
    const char16_t* help;
    std::unique_ptr<EntryWriter> (*make)(const ExportSettings& settings);
    bool takesAlarm; // --alarm N
    bool takesWarn;  // --warn N
};

std::span<const ExportFormat> ExportFormats();
const ExportFormat* FindExportFormat(const QString& name);
QStringList ExportFormatNames();

} // namespace natport
