#pragma once

#include "BirthdayRecord.h"
#include "CommandLine.h"
#include "Console.h"
#include "DataFileReading.h"

#include <QString>
#include <QStringList>

namespace natport {

// Reads the data file a command works on. On a failure it tells the user why
// and returns false.
bool LoadDataFile(const Invocation& invocation, Console& console, DataFileContent& content);

// "entry 3 (Ann Lee)", or "entry 3" when the entry has no name.
QString EntryLabel(qsizetype number, const BirthdayRecord& record);

// Each note as a message line.
void Tell(Console& console, const QStringList& notes);

} // namespace natport
