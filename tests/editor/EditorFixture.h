#pragma once

#include "Compaction.h"
#include "DataFolder.h"
#include "FakeEntryView.h"
#include "RecordOperations.h"
#include "TestDoubles.h"

#include <QList>
#include <QtTest>

// The editor without its window: its state, file routines and record
// operations as the main window puts them together, over the system's file
// calls (any of them made to fail on purpose), scripted message boxes and a
// view that logs what it is shown. It works in the current folder.
struct Editor
{
    TestDoubles doubles;
    FaultyFileCalls calls;
    RecordStore store{calls};
    FileRoutines routines{store, doubles.boxes};
    EditorState state;
    FakeEntryView view;
    natdesk::RecordOperations ops{state, routines, view};

    static QString dataFile() { return FileRoutines::DefaultDataFileName(); }

    // Opens the data file in the current folder and counts its records, as
    // the editor's start does, without the record operations.
    void open()
    {
        state.DataFileName = dataFile();
        state.DataFileNumber = routines.GuardedOpen(dataFile(), 4, RecordLength);
        QCOMPARE(state.DataFileNumber, qint16(1));
        QCOMPARE(store.CountRecords(state.DataFileNumber, state.RecordCount), FileError::None);
    }

    // What deleting entry `current` does before it compacts: the later records
    // move down by one place and the count goes down.
    void moveDown(qint32 current)
    {
        BirthdayRecord buffer;
        for (qint32 n = current; n < state.RecordCount; ++n) {
            QCOMPARE(store.ReadRecord(state.DataFileNumber, n + 1, buffer), FileError::None);
            QCOMPARE(store.WriteRecord(state.DataFileNumber, n, buffer), FileError::None);
        }
        --state.RecordCount;
    }

    // The whole-file rewrite that keeps the first RecordCount records: the code
    // of its failure, or None.
    FileErrorCode compact()
    {
        ReplacementFailure failure;
        if (RewriteDataFile(state, routines, 0, failure))
            return FileError::None;
        return failure.code ? failure.code : FileError::Internal;
    }

    // Shows entry n as a move would.
    void showEntry(qint32 n)
    {
        state.CurrentRecord = n;
        ops.ShowCurrentRecord();
    }
    int reads() const { return calls.calls(FaultyFileCalls::Op::ReadAt); }
    int writes() const { return calls.calls(FaultyFileCalls::Op::WriteAt); }
};

// The folder of its own that an editor works in, made (and made the current
// folder) before the editor and removed after it.
struct EditorFolder
{
    DataFolder folder;
};

// The editor in a fresh folder of its own, started on a data file of the
// given records.
struct EditorInFolder : EditorFolder, Editor
{
    void start(const QList<BirthdayRecord>& records)
    {
        folder.writeRecords(dataFile(), records);
        ops.OpenBdyFile();
    }
    QList<BirthdayRecord> file() const { return folder.readRecords(dataFile()); }
};
