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

// How another program changed the data file under the editor: put another
// file at its name (or removed it), cut it short, or wrote over the entry on
// show in place.
enum class FileChange { Replaced, CutShort, Rewritten };

// Another program changed the file since the editor read it, and nothing was
// written over it. `addedAs`: the entry number under which the typed change
// was added to the file now there, 0 for none. `entry`: the entry on show, of
// a file rewritten in place. `notAdded`: why a typed change could not be
// added (None: there was none, or it was added); `moment` says what then
// becomes of it, as for a save that failed.
QString ReplacedText(const QString& name, qint32 addedAs, FileChange change = FileChange::Replaced,
                     qint32 entry = 0, FileErrorCode notAdded = FileError::None,
                     SaveMoment moment = SaveMoment::Moving);

// Delete Entry found the entry on show rewritten in place by another program,
// and deleted nothing.
QString NotDeletedText(const QString& name, qint32 entry);

// The entry to show is gone: another program cut the file short.
QString CutShortText(const QString& name, qint32 entry);

} // namespace natdesk
