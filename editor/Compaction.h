#pragma once

#include "EditorState.h"
#include "FileReplacement.h"
#include "FileRoutines.h"

// Writes the data file anew with its first state.RecordCount records, all but
// record `skipped` (0: none), in one step: the new content goes whole into the
// temporary file beside the data file (see FileReplacement), is put on the
// disk, and is then renamed into the data file's place, so that the data file
// on disk is at every instant either the complete old file or the complete
// new one. The data file is then opened again into state.DataFileNumber (0
// when that fails and the user gives up). state.EditRecord holds the last
// record written afterwards.
//
// state.DataFileNumber 0: nothing is done. When the change cannot be made the
// data file is untouched and open (after a failed rename, opened again), state
// is as it was, the temporary file is gone and `failure` says why; the result
// is false. A change made whose folder could not be synced gives true with
// `failure` telling so (step FolderSync).
bool RewriteDataFile(EditorState& state, FileRoutines& routines, qint32 skipped,
                     ReplacementFailure& failure);
