#pragma once

#include "EditorState.h"
#include "EntryView.h"
#include "FileReplacement.h"
#include "FileRoutines.h"

namespace natdesk {

// The editor's record operations, on its state and through its window. A file
// failure outside the guarded opening is an unexpected failure: it ends the
// program, and the operation returns at once.
//
// Every operation that touches the data file leaves it alone while
// DataFileNumber is 0. None of them runs once the program has ended.
class RecordOperations
{
public:
    RecordOperations(EditorState& state, FileRoutines& routines, EntryView& view);

    // Opens "Birthday.bdy" through the guarded opening, enables the file
    // frame whatever that gave, and shows the first entry.
    void OpenBdyFile();
    // Counts the records and shows record 1; an empty file gets its first
    // entry, with the defaults of a new one.
    void LoadFirstRecord();
    // Reads record CurrentRecord into EditRecord, shows it and its position,
    // and takes a fresh LoadedRecord.
    void ShowCurrentRecord();
    // The eight boxes into EditRecord: texts cut or filled to their widths,
    // numbers by leading-number reading.
    void ReadBoxesIntoRecord();
    // The save step: the boxes are written as record CurrentRecord when any
    // field differs from LoadedRecord.
    void SaveRecordIfChanged();
    void ShowPreviousRecord();
    void ShowNextRecord();
    // Saves the entry being left, appends an entry with the defaults and
    // shows it, with the focus in the first-name box.
    void NewEntry();
    // Asks, then removes the entry on show; the only entry left takes the data
    // file with it and closes the window. Nothing typed is saved. A deletion
    // that cannot be made changes nothing and says why in one box.
    void DeleteEntry();

    EditorState& state() { return m_state; }

    // The position label's text: " 3 of  7".
    static QString PositionText(qint32 current, qint32 count);

private:
    // Each returns false when a file failure has ended the program.
    bool showCurrent();
    bool saveIfChanged();
    bool failed(FileErrorCode code);
    // The one box of a whole-file change that could not be made.
    void cannotChange(const ReplacementFailure& failure);

    EditorState& m_state;
    FileRoutines& m_routines;
    EntryView& m_view;
};

} // namespace natdesk
