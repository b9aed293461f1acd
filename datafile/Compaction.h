#pragma once

#include "EditorState.h"
#include "FileRoutines.h"

// Rewrites the data file so that it holds exactly state.RecordCount records.
// Returns FileError::None, or the code of a failure that the caller reports as
// an unexpected failure.
FileErrorCode CompactDataFile(EditorState& state, FileRoutines& routines);
