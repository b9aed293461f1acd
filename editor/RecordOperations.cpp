#include "RecordOperations.h"

RecordOperations::RecordOperations(EditorState& state, FileRoutines& routines, EntryView& view)
    : m_state(state), m_routines(routines), m_view(view)
{
}

// Placeholders until the record operations are built.
void RecordOperations::OpenBdyFile() {}
void RecordOperations::LoadFirstRecord() {}
void RecordOperations::ShowCurrentRecord() {}
void RecordOperations::ReadBoxesIntoRecord() {}
void RecordOperations::SaveRecordIfChanged() {}
void RecordOperations::ShowPreviousRecord() {}
void RecordOperations::ShowNextRecord() {}
void RecordOperations::NewEntry() {}
void RecordOperations::DeleteEntry() {}
