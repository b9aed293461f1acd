// Natwatch on a day without birthdays over a full data file (32,767 records),
// next to a bare Qt Widgets program that shows one minimized window and ends.
// Both are started as programs, in turns, and timed from start to end.
// Prints its figures; asserts nothing.

#include "BenchSupport.h"
#include "ChildRun.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRounds = 31;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }

    // Natwatch reads the data file in its own folder: a copy of it goes
    // beside a file that has no birthday today or tomorrow (a run past
    // midnight would find one).
    QTemporaryDir dir;
    const QString watch = dir.filePath(QStringLiteral("Natwatch"));
    if (!QFile::copy(QStringLiteral(KB_NATWATCH), watch))
        qFatal("cannot copy Natwatch");
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);
    bench::WriteFile(dir.filePath(QStringLiteral("Birthday.bdy")),
                     bench::SampleFile(bench::FullFileRecords, [&](BirthdayRecord& r, int) {
                         while ((r.Day == today.day() && r.Month == today.month()) ||
                                (r.Day == tomorrow.day() && r.Month == tomorrow.month()))
                             r.Month = 1 + int(r.Month) % 12;
                     }));

    std::vector<double> natwatch, floor;
    for (int round = 0; round < kRounds; ++round) {
        const bench::ChildResult f =
            bench::RunChild(QStringLiteral(KB_FLOOR_WINDOW), {}, dir.path());
        const bench::ChildResult n = bench::RunChild(watch, {}, dir.path());
        if (f.status != 0 || n.status != 0) {
            std::fprintf(stderr, "a program failed: floor %d, Natwatch %d\n", f.status, n.status);
            return 1;
        }
        floor.push_back(f.ms);
        natwatch.push_back(n.ms);
    }
    const double w = bench::Median(natwatch), b = bench::Median(floor);
    std::printf("bench_natwatch: %d records, no birthday today, platform %s, median of %d runs\n",
                bench::FullFileRecords, qgetenv("QT_QPA_PLATFORM").constData(), kRounds);
    std::printf("  Natwatch, start to end              %8.2f ms\n", w);
    std::printf("  bare Qt program, one minimized window %6.2f ms\n", b);
    std::printf("  Natwatch/bare %.2fx (goal 1.2x or less)\n", w / b);
    return 0;
}
