#pragma once

#include "EditorState.h"
#include "EntryView.h"
#include "FileRoutines.h"

// The editor's record operations, on its state and through its window. A file
// failure outside the guarded opening is an unexpected failure: it ends the
// program, and the operation returns at once.
class RecordOperations
{
public:
    RecordOperations(EditorState& state, FileRoutines& routines, EntryView& view);

    void OpenBdyFile();
    void LoadFirstRecord();
    void ShowCurrentRecord();
    void ReadBoxesIntoRecord();
    void SaveRecordIfChanged();
    void ShowPreviousRecord();
    void ShowNextRecord();
    void NewEntry();
    void DeleteEntry();

    EditorState& state() { return m_state; }

private:
    EditorState& m_state;
    FileRoutines& m_routines;
    EntryView& m_view;
};
