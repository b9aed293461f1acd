#pragma once

#include "EditorState.h"
#include "FileRoutines.h"

// Rewrites the data file so that it holds exactly state.RecordCount records
// and nothing after them. The new content is written whole into the temporary
// file "~~Tmp~~.Tmp" beside the data file, put on the disk, and then put in
// the data file's place in one step, so that the data file on disk is at every
// instant either the complete old file or the complete new one. The data file
// is then opened again into state.DataFileNumber (0 when that fails).
// state.EditRecord is the copy buffer: it holds the last record afterwards.
//
// state.DataFileNumber 0: nothing is done. The temporary file cannot be opened
// (the user gave up, or a failure that shows no box): the data file is left
// as it is and stays open; its first RecordCount records are the entries, so
// nothing is lost and the editor goes on.
//
// Returns FileError::None, or the code of a failure that the caller reports as
// an unexpected failure. After a failure the data file on disk is the old one,
// untouched, and the temporary file is gone.
FileErrorCode CompactDataFile(EditorState& state, FileRoutines& routines);

// The temporary file's name for a data file: "~~Tmp~~.Tmp" in the same folder.
QString CompactionTemporaryFileName(const QString& dataFileName);
