#include "Compaction.h"

FileErrorCode CompactDataFile(EditorState&, FileRoutines&)
{
    return FileError::None;
}
