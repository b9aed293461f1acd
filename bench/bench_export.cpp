// natport's export of a long data file (1.3 million entries) in every format:
// the time of each and, on Linux, the most memory the process held while it
// ran. Prints its figures; asserts nothing.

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

namespace {

constexpr int kRecords = 1300000;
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
            bytes += bench::SampleRecord(i).encode();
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

    for (const natport::ExportFormat& format : natport::ExportFormats()) {
        const QString name = QString::fromUtf16(format.name);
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
        const double ms = bench::ElapsedMs(timer);
        const double peak = PeakMiB();
        std::printf("  %-10s %8.0f ms  %6.0f MiB output  peak %s  (exit %d)\n", qPrintable(name),
                    ms, double(QFileInfo(QStringLiteral("out.") + name).size()) / 1048576.0,
                    peak < 0 ? "not known"
                             : qPrintable(QStringLiteral("%1 MiB").arg(peak, 0, 'f', 0)),
                    status);
        QFile::remove(QStringLiteral("out.") + name);
    }
    return 0;
}
