// Compaction of a full data file (32,767 records, the most a deletion can
// move) next to a plain copy of the same file. Prints milliseconds, the
// median of several runs; compaction should stay within a few times the copy.

#include "BenchSupport.h"
#include "Compaction.h"
#include "TestDoubles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Records = bench::FullFileRecords;
// An odd count has a true middle: Median sorts the nine times and takes index 9 / 2 = 4, with four
// on either side.
constexpr int Runs = 9;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::EnterFolder(dir);
    const QByteArray bytes = bench::SampleFile(Records);
    const QString data = QStringLiteral("Birthday.bdy");
    // Runs untimed before each measured run. The data file is written anew because compaction
    // changes it, and the old copy is removed because QFile::copy refuses to overwrite an existing
    // file.
    const auto prepare = [&] {
        bench::WriteFile(data, bytes);
        QFile::remove(QStringLiteral("copy.bdy"));
    };

    const double copy = bench::MedianMs(Runs, prepare, [&] {
        if (!QFile::copy(data, QStringLiteral("copy.bdy")))
            qFatal("copy failed");
    });

    FileCalls& calls = SystemFileCalls();
    const double copySynced = bench::MedianMs(Runs, prepare, [&] {
        if (!QFile::copy(data, QStringLiteral("copy.bdy")))
            qFatal("copy failed");
        FileCalls::Handle h;
        // A zero result means success, so the chain stops at the first failing call and ends the
        // benchmark.
        if (calls.open(QStringLiteral("copy.bdy"), FileCalls::Access::ReadWrite, h) ||
            calls.sync(h) || calls.close(h))
            qFatal("sync failed");
    });

    const double compaction = bench::MedianMs(Runs, prepare, [&] {
        // The store, the routines and the opening of the file lie inside the timed part, so their
        // cost counts towards compaction.
        RecordStore store;
        ScriptedMessageBoxes boxes;
        FileRoutines routines(store, boxes);
        EditorState state;
        state.DataFileName = data;
        state.DataFileNumber = routines.GuardedOpen(data, 4, RecordLength);
        state.RecordCount = Records - 1; // after deleting the last entry
        ReplacementFailure failure;
        // The number is 0 when no file is open. Testing it again after the rewrite also ends the
        // run if the rewrite reports success but leaves no open file.
        if (state.DataFileNumber == 0 || !RewriteDataFile(state, routines, 0, failure) ||
            state.DataFileNumber == 0)
            qFatal("compaction failed");
    });

    std::printf("records:                 %d (%lld bytes)\n", Records,
                static_cast<long long>(bytes.size()));
    std::printf("plain copy:              %8.2f ms\n", copy);
    std::printf("plain copy, synced:      %8.2f ms\n", copySynced);
    std::printf("compaction:              %8.2f ms\n", compaction);
    std::printf("compaction / copy:       %8.2f x\n", compaction / copy);
    std::printf("compaction / synced copy:%8.2f x\n", compaction / copySynced);
    return 0;
}
