#pragma once

#include "BirthdayRecord.h"
#include "FileCalls.h"

#include <QList>
#include <QString>

namespace natport {

// The name of the file that new content is written to before it takes the
// data file's place: in the same folder, hidden, and of this process alone.
QString ReplacementName(const QString& path);

// Gives the data file exactly these records, in one step: they are written to
// a new file beside it, synced to the disk, and that file is renamed over the
// data file, so at every instant the data file is either the old one or the
// new one, whole. On a failure the data file is left as it was and the new
// file is removed; `step` names what failed.
FileErrorCode ReplaceDataFile(FileCalls& calls, const QString& path,
                              const QList<BirthdayRecord>& records, QString& step);

} // namespace natport
