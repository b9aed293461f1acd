#pragma once

#include "BirthdayRecord.h"
#include "FileCalls.h"
#include "FileReplacement.h"
#include "FolderCalls.h"

#include <QList>
#include <QString>

namespace natport {

// What imports of earlier versions left when they were stopped:
// ".NAME.natport-PID" beside the data file `target` (links resolved). Only the
// names go, never what a link there leads to.
void RemoveStaleReplacements(FileCalls& calls, const QString& target,
                             FolderCalls& folders = SystemFolderCalls());

// Gives the data file exactly these records, in one step: they are written in
// blocks to a new file beside it (beside a link's target, so the link stays),
// synced to the disk, and that file is renamed over the data file, so at every
// instant the data file is either the old one or the new one, whole. On a
// failure the data file is left as it was and the new file is removed;
// `failure` says what failed and why. The caller holds the data file.
// `readFrom`: the file the records were read from (FileId() for none, when the
// data file was missing); the rename is refused (step Replaced) when another
// program has put another file at the name since. A change made whose
// folder could not be synced gives true with `failure` telling so (step
// FolderSync): the caller says that it may not be on the disk yet.
bool ReplaceDataFile(FileCalls& calls, const QString& path, const QList<BirthdayRecord>& records,
                     const FileCalls::FileId& readFrom, ReplacementFailure& failure);

// "cannot write ~~Tmp~~.Tmp: the disk is full": what failed, for a message.
QString ReplacementFailureText(const QString& path, const ReplacementFailure& failure);

} // namespace natport
