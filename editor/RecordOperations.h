#pragma once

#include "EditorState.h"
#include "EntryView.h"
#include "FileMessages.h"
#include "FileReplacement.h"
#include "FileRoutines.h"

namespace natdesk {

// The editor's record operations, on its state and through its window. A read
// that fails outside the guarded opening is an unexpected failure: it ends the
// program, and the operation returns at once. A write that fails is told in a
// box and leaves the file as it was and the typed entry in the boxes.
//
// Before every write (the save step, New Entry, Delete Entry) the editor makes
// sure that the data file's name still leads to the file it opened; when
// another program has replaced or removed it, nothing is written, the file
// now at that name is opened and its first entry shown, and what was typed
// into the entry on show is added to that file as a new entry. The same goes
// for a file another program changed in place: a save writes over the entry
// on show only while the file holds it as it was read, byte for byte; else
// what was typed is added after the file's last whole entry, and one box
// tells so.
//
// The file's length is measured again before every entry is shown and every
// entry added, so the position counts the entries the file holds now; a cut
// that took the entry on show (or the one to show) is told once.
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
    // The save step as the close runs it: true when nothing typed is left
    // unsaved (or there is no file to save it to). A save that fails says
    // so, for the first close (`again` false) or the next one.
    bool SaveBeforeClose(bool again);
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
    // Whether anything at all (a file, a folder, a link) has the data file's name.
    bool somethingAtName();
    // Closes the data file and goes on without it, telling `why`.
    void giveUpFile(const QString& why);
    // Writes record n whole or not at all, and puts it on the disk. `there`:
    // the bytes the file holds at its place, when the caller has just read them.
    FileErrorCode writeWhole(qint32 n, const BirthdayRecord& record,
                             const QByteArray* there = nullptr);
    // False (after keepTyped) when the name no longer leads to the file open.
    bool stillHoldsFile();
    // Whether record CurrentRecord is in the file as it was shown (Same), or
    // how another program changed it; Ended when reading it failed and the
    // program ended.
    enum class OnDisk { Same, Rewritten, CutShort, Ended };
    OnDisk entryOnDisk();
    // Another program changed the file under the editor: what was typed into
    // the entry on show is added after the file's last whole entry (of the
    // file opened anew when it was replaced), one box says what became of
    // it, and the file is shown from its first entry. A typed entry that
    // cannot be added stays in the boxes for the next move to try again.
    void keepTyped(FileChange change);
    // The file's whole entries now, into RecordCount. A cut that took the
    // entry on show or entry `wanted` is told here, once; `told` says so.
    // False when measuring failed and the program ended.
    bool recount(qint32 wanted, bool& told);
    // Before a move: RecordCount from the file as it is now, unless a cut
    // took the entry on show (`gone`), which the show after the move tells.
    // False when measuring failed and the program ended.
    bool measureForMove(bool& gone);
    // Shows the file as it is from its first entry, after a cut.
    bool showFromFirst();
    // The guarded opening of the data file, whose refusal because another
    // program holds it is told by the caller's own box.
    qint16 openDataFile();
    void deleteLastEntry(const QString& target);
    // The one box of a whole-file change that could not be made.
    void cannotChange(const ReplacementFailure& failure);

    EditorState& m_state;
    FileRoutines& m_routines;
    EntryView& m_view;
    SaveMoment m_saveMoment = SaveMoment::Moving;
    bool m_fileExisted = true; // whether the start-up found a data file
    bool m_recounting = false; // showing the file again after it was cut short
    // The bytes of the entry on show as they were read, and its number (0:
    // none shown in this file yet).
    QByteArray m_shownBytes;
    qint32 m_shownRecord = 0;
};

} // namespace natdesk
