// Compaction of a full data file (32,767 records, the most a deletion can
// move) next to a plain copy of the same file. Prints milliseconds, the
// median of several runs; compaction should stay within a few times the copy.

#include "Compaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

class SilentBoxes final : public MessageBoxService
{
public:
    int show(const QString&, int, const QString&) override { return BoxAnswer::Cancel; }
};

constexpr int Records = 32767;
constexpr int Runs = 9;

QByteArray DataFileBytes()
{
    QByteArray bytes;
    bytes.reserve(qsizetype(Records) * RecordLength);
    for (int i = 0; i < Records; ++i) {
        BirthdayRecord r;
        r.FirstName = QString("First%1").arg(i);
        r.LastName = QString("Last%1").arg(i);
        r.Day = 1 + i % 28;
        r.Month = 1 + i % 12;
        r.Year = 1900 + i % 120;
        r.Email = QString("person%1@example.org").arg(i);
        bytes += r.encode();
    }
    return bytes;
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

double MedianMs(const std::function<void()>& prepare, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        qFatal("no temporary folder");
    const QByteArray bytes = DataFileBytes();
    const QString data = QStringLiteral("Birthday.bdy");
    const auto prepare = [&] {
        WriteFile(data, bytes);
        QFile::remove(QStringLiteral("copy.bdy"));
    };

    const double copy = MedianMs(prepare, [&] {
        if (!QFile::copy(data, QStringLiteral("copy.bdy")))
            qFatal("copy failed");
    });

    FileCalls& calls = SystemFileCalls();
    const double copySynced = MedianMs(prepare, [&] {
        if (!QFile::copy(data, QStringLiteral("copy.bdy")))
            qFatal("copy failed");
        FileCalls::Handle h;
        if (calls.open(QStringLiteral("copy.bdy"), FileCalls::Access::ReadWrite, h) ||
            calls.sync(h) || calls.close(h))
            qFatal("sync failed");
    });

    const double compaction = MedianMs(prepare, [&] {
        RecordStore store;
        SilentBoxes boxes;
        FileRoutines routines(store, boxes);
        EditorState state;
        state.DataFileName = data;
        state.DataFileNumber = routines.GuardedOpen(data, 4, RecordLength);
        state.RecordCount = Records - 1; // after deleting the last entry
        if (state.DataFileNumber == 0 || CompactDataFile(state, routines) != FileError::None ||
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
