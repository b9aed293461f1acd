// natport's export of a long data file (1,310,680 random people, 40 full
// files) in every format: the time of each (the median of rounds in which
// every format runs in turn) and, on Linux, the most memory the process held
// while it ran; then iCalendar and vCard beside CSV, the floor of a format
// written one entry at a time. Goals: ics at most 3 times csv, vcf at most
// 2.5 times. Prints its figures; asserts nothing.

#include "BenchSupport.h"
#include "Clock.h"
#include "Natport.h"
#include "console/Console.h"
#include "formats/ExportFormats.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int kRecords = 40 * bench::FullFileRecords;
constexpr int kRounds = 5;
constexpr int kBlock = 10000;

// The most memory held since the last reset, in MiB; -1 where the system does
// not say.
double PeakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The data file written a block at a time, so that the file is never held
// whole here.
void WriteLongFile(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(name));
    for (int start = 0; start < kRecords; start += kBlock) {
        QByteArray bytes;
        bytes.reserve(qsizetype(kBlock) * RecordLength);
        for (int i = start; i < start + kBlock && i < kRecords; ++i)
            bytes += bench::RandomPerson(i).encode();
        if (f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::EnterFolder(dir);
    WriteLongFile(QStringLiteral("Birthday.bdy"));
    std::printf("natport export of %d entries (%lld bytes)\n", kRecords,
                static_cast<long long>(QFileInfo(QStringLiteral("Birthday.bdy")).size()));

    struct Figures
    {
        std::vector<double> times;
        double peak = -1;
        qint64 bytes = 0;
        int status = 0;
    };
    QStringList names;
    for (const natport::ExportFormat& format : natport::ExportFormats())
        names.append(QString::fromUtf16(format.name));
    std::map<QString, Figures> figures;
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& name : names) {
            QBuffer out;
            QBuffer err;
            out.open(QIODevice::WriteOnly);
            err.open(QIODevice::WriteOnly);
            natport::Console console(nullptr, out, err, SystemClock());
            ResetPeak();
            QElapsedTimer timer;
            timer.start();
            const int status =
                natport::RunNatport({QStringLiteral("export"), QStringLiteral("--format"), name,
                                     QStringLiteral("-o"), QStringLiteral("out.") + name},
                                    console);
            Figures& f = figures[name];
            f.times.push_back(bench::ElapsedMs(timer));
            f.peak = qMax(f.peak, PeakMiB());
            f.bytes = QFileInfo(QStringLiteral("out.") + name).size();
            f.status = qMax(f.status, status);
            QFile::remove(QStringLiteral("out.") + name);
        }
    }
    std::printf("  median of %d rounds, the formats in turn:\n", kRounds);
    for (const QString& name : names) {
        const Figures& f = figures[name];
        std::printf("  %-10s %8.0f ms  %6.0f MiB output  peak %s  (exit %d)\n", qPrintable(name),
                    bench::Median(f.times), double(f.bytes) / 1048576.0,
                    f.peak < 0 ? "not known"
                               : qPrintable(QStringLiteral("%1 MiB").arg(f.peak, 0, 'f', 0)),
                    f.status);
    }
    const double csv = bench::Median(figures[QStringLiteral("csv")].times);
    const qint64 csvBytes = figures[QStringLiteral("csv")].bytes;
    for (const auto& [name, goal] :
         {std::pair{QStringLiteral("ics"), 3.0}, std::pair{QStringLiteral("vcf"), 2.5}}) {
        const Figures& f = figures[name];
        const double ratio = bench::Median(f.times) / csv;
        std::printf("  %s/csv %.2fx (%.2fx the bytes), goal %.1fx or less%s\n", qPrintable(name),
                    ratio, double(f.bytes) / double(qMax<qint64>(csvBytes, 1)), goal,
                    ratio <= goal ? "" : "  NOT MET");
    }
    return 0;
}
