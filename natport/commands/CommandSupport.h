#pragma once

#include "BirthdayRecord.h"
#include "commands/CommandLine.h"
#include "commands/OutputBuffer.h"
#include "console/Console.h"
#include "store/DataFileReading.h"
#include "store/DataFileStream.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace natport {

// Reads the data file a command works on. On a failure it tells the user why
// and returns false.
bool LoadDataFile(const Invocation& invocation, Console& console, DataFileContent& content);

// Opens the data file for a pass over its records. On a failure it tells the
// user why and returns false.
bool OpenDataFile(const Invocation& invocation, Console& console, DataFileStream& stream);
// After the last pass: whether every record could be read, every pass read
// the same and the file could be closed. On a failure it tells the user why
// and returns false.
bool FinishDataFile(const Invocation& invocation, Console& console, DataFileStream& stream);

// Standard output in blocks.
OutputBuffer ConsoleOutput(Console& console);

// Each note as a message line.
void Tell(Console& console, const QStringList& notes);

// The value of `option` (--alarm, --warn): a whole number of days from 0
// to 366; false, with `error`, for anything else.
bool ReadAheadDays(const QString& option, const QString& text, std::optional<int>& days,
                   QString& error);

} // namespace natport
