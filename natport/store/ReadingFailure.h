#pragma once

#include "FileCalls.h"
#include "store/DataFileStream.h"

#include <QString>

namespace natport {

// Why the data file `dataFile` could not be read, as a message: "there is no
// data file ..." or "cannot read the data file ...: why"; empty for
// FileError::None.
QString ReadingFailureText(const QString& dataFile, FileErrorCode e);

// Closes `stream` after its last pass: empty when every record could be read,
// every pass read the same and the file could be closed, else why not, as a
// message.
QString FinishedReadingText(const QString& dataFile, DataFileStream& stream);

} // namespace natport
