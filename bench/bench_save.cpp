// The cost of a durable save: one entry rewritten in a full data file (32,767
// records) and put on the disk, as the save step and New Entry do, next to
// the same write left in the system's cache. Prints milliseconds per save,
// the median of several rounds.
//
//   bench_save [saves per round]

#include "BenchSupport.h"
#include "RecordStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Records = bench::FullFileRecords;
constexpr int Rounds = 5;
const QString DataFile = QStringLiteral("Birthday.bdy");

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int saves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;

    QTemporaryDir dir;
    bench::EnterFolder(dir);
    bench::WriteFile(DataFile, bench::SampleFile(Records));

    RecordStore store;
    if (store.OpenRecordFile(DataFile, 1, RecordLength) != FileError::None)
        return 1;
    FileCalls& calls = store.calls();
    // Entries all over the file, each changed so that every save writes.
    const auto round = [&](bool durable, int salt) {
        for (int i = 0; i < saves; ++i) {
            const qint32 n = 1 + qint32((qint64(i) * 7919) % Records);
            BirthdayRecord r = bench::SampleRecord(n - 1);
            r.Email = QStringLiteral("saved%1.%2@example.org").arg(salt).arg(i);
            if (store.WriteRecord(1, n, r) != FileError::None)
                std::exit(1);
            if (durable && calls.sync(store.handle(1)) != FileError::None)
                std::exit(1);
        }
    };

    std::vector<double> cached, durable;
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        round(false, 2 * r);
        cached.push_back(bench::ElapsedMs(timer) / saves);
        timer.restart();
        round(true, 2 * r + 1);
        durable.push_back(bench::ElapsedMs(timer) / saves);
    }
    const double c = bench::Median(cached);
    const double d = bench::Median(durable);
    std::printf("file: %d records; %d saves per round, median of %d rounds\n", Records, saves,
                Rounds);
    std::printf("save left in the cache:    %8.4f ms per save\n", c);
    std::printf("save put on the disk:      %8.4f ms per save\n", d);
    std::printf("cost of the sync:          %8.4f ms per save\n", d - c);
    return 0;
}
