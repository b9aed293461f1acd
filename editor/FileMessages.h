#pragma once

#include "FileErrorCode.h"

#include <QString>

namespace natdesk {

// The editor's own boxes about its data file, beyond the file-error dialog:
// each names what happened and what becomes of what the user types.

// Why the data file cannot be used: "the disk is full". `fileExists`: whether
// there is a file at the name (else it was to be made).
QString FileFailureReason(FileErrorCode code, bool fileExists);

// Start-up: the data file cannot be opened or made, and the editor goes on
// without it.
QString CannotOpenText(const QString& name, FileErrorCode code, bool fileExists);

// Start-up: a file that is not empty but shorter than one entry.
QString NoWholeEntryText(const QString& name, qint64 length);

// A save whose write failed: the entry stays in the boxes. When the close
// asked for the save, the first close is refused and the next ends the
// program whatever the save gives.
enum class SaveMoment { Moving, Closing, ClosingAgain };
QString CannotSaveText(FileErrorCode code, SaveMoment moment);

// New Entry whose write failed: nothing was added.
QString CannotAddText(FileErrorCode code);

// Another program replaced or removed the file since the editor opened it.
// `addedAs`: the entry number under which the typed change was added to the
// file now there, 0 for none.
// `cutShort`: the same file, cut short in place rather than replaced.
QString ReplacedText(const QString& name, qint32 addedAs, bool cutShort = false);

// The entry to show is gone: another program cut the file short.
QString CutShortText(const QString& name, qint32 entry);

} // namespace natdesk
