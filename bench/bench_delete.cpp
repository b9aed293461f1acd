// Deleting entry 1 of a full file (32,767 records) through the record
// operations, next to a plain copy of the same file that is put on the disk
// (written, synced, renamed into place, folder synced), which is the least a
// deletion that keeps the file whole at every instant can cost. Prints its
// figures; the aim is at most 1.3 times the copy.
//
//   bench_delete [runs]

#include "BenchSupport.h"
#include "EditorState.h"
#include "FakeEntryView.h"
#include "FileCalls.h"
#include "FileRoutines.h"
#include "MessageBox.h"
#include "RecordOperations.h"
#include "RecordStore.h"
#include "TestDoubles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using natdesk::EntryView;
using natdesk::RecordOperations;

namespace {

constexpr int Records = bench::FullFileRecords;
const QString DataFile = QStringLiteral("Birthday.bdy");

// The file copied as a new file, synced, and renamed over the copy's name,
// the folder synced: what every durable replacement costs. The system's own
// file calls, without the record store.
bool SyncedCopy(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    FileCalls& calls = SystemFileCalls();
    const QString temporary = to + QStringLiteral(".new");
    calls.remove(temporary);
    FileCalls::Handle h = -1;
    if (calls.createNew(temporary, from, h) != FileError::None)
        return false;
    const bool written = calls.writeAt(h, 0, bytes.constData(), bytes.size()) == FileError::None &&
                         calls.sync(h) == FileError::None;
    calls.close(h);
    return written && calls.replace(temporary, to) == FileError::None;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QTemporaryDir dir;
    bench::EnterFolder(dir);
    ScriptedMessageBoxes boxes;
    desktop::installMessageBoxes(&boxes);
    const QByteArray full = bench::SampleFile(Records);

    std::vector<double> copyMs, deleteMs;
    for (int run = 0; run < runs; ++run) {
        bench::WriteFile(DataFile, full);
        // The copy replaces a copy of the same size, as the deletion replaces
        // the data file: both free the old file's blocks.
        bench::WriteFile(QStringLiteral("Copy.bdy"), full);
        QElapsedTimer timer;
        timer.start();
        if (!SyncedCopy(DataFile, QStringLiteral("Copy.bdy")))
            return 1;
        copyMs.push_back(bench::ElapsedMs(timer));

        RecordStore store;
        FileRoutines routines(store, boxes);
        EditorState state;
        FakeEntryView view;
        RecordOperations ops(state, routines, view);
        ops.OpenBdyFile();
        if (state.RecordCount != Records)
            return 1;
        boxes.answer(BoxAnswer::Yes); // "Really Delete Entry ??"
        timer.restart();
        ops.DeleteEntry();
        deleteMs.push_back(bench::ElapsedMs(timer));
        if (state.RecordCount != Records - 1 || view.position.isEmpty())
            return 1;
    }

    const double copy = bench::Median(copyMs);
    const double del = bench::Median(deleteMs);
    std::printf("file: %d records, %lld bytes; median of %d runs\n", Records,
                static_cast<long long>(full.size()), runs);
    std::printf("synced copy of the file:  %8.2f ms\n", copy);
    std::printf("delete entry 1 of %d: %8.2f ms\n", Records, del);
    std::printf("ratio delete / copy:      %8.2f (aim: at most 1.3)\n", del / copy);
    desktop::installMessageBoxes(nullptr);
    return 0;
}
