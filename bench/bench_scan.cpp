// The scan over a file of 32,767 records with no birthday today, next to one
// sequential read of the same file. Prints its figures; asserts nothing.

#include "BenchSupport.h"
#include "BirthdayScanner.h"
#include "Clock.h"
#include "MessageBox.h"
#include "ProgramEnd.h"
#include "ProgramStart.h"
#include "RecordStore.h"
#include "TestDoubles.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using natwatch::BirthdayScanner;
using natwatch::BirthdayTexts;
using natwatch::ReminderView;

namespace {

constexpr int kRecords = bench::FullFileRecords;
// An odd count, so the median is the time of one round rather than a mean of two.
constexpr int kRounds = 7;

// Takes the place of the reminder window so that no drawing enters the times. Every call is
// dropped except showNormalWindow(), which is counted; main() stops with status 1 if the full scan
// made that call even once.
class NoView final : public ReminderView
{
public:
    void showMinimizedWindow() override {}
    void showNormalWindow() override { ++matches; }
    void setTodayText(const QString&) override {}
    void showBirthday(const BirthdayTexts&) override {}
    int matches = 0;
};

// The sample file, with no birthday on `today`.
QByteArray fileWithoutToday(const QDate& today)
{
    return bench::SampleFile(kRecords, [&](BirthdayRecord& r, int i) {
        // Only the month is rewritten, from the index, and it stays in 1..12: i = 10 gives 12 and
        // i = 11 wraps to 1.
        if (r.Day == today.day() && r.Month == today.month())
            r.Month = 1 + (i + 1) % 12;
    });
}

// One sequential pass: the whole file in large reads.
double bulkRead(const QByteArray& path, qint64& total)
{
    QElapsedTimer t;
    t.start();
    const int fd = ::open(path.constData(), O_RDONLY);
    // 64 KiB a read: 32,767 records of 164 bytes are 5,373,788 bytes, so about 82 reads fetch what
    // recordReads() takes 32,767 for.
    std::vector<char> buf(1 << 16);
    total = 0;
    // Ends at 0, the end of the file, and also at -1, an error.
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;)
        total += n;
    ::close(fd);
    return bench::ElapsedMs(t);
}

// One sequential pass, a record at a time.
double recordReads(const QByteArray& path, qint64& total)
{
    QElapsedTimer t;
    t.start();
    const int fd = ::open(path.constData(), O_RDONLY);
    char buf[RecordLength];
    total = 0;
    // One system call for each record; set against bulkRead(), the difference is mostly the price
    // of the calls.
    for (ssize_t n; (n = ::read(fd, buf, RecordLength)) > 0;)
        total += n;
    ::close(fd);
    return bench::ElapsedMs(t);
}

// One sequential pass through the record store, decoding every record.
double storeReads(const QString& name)
{
    QElapsedTimer t;
    t.start();
    RecordStore store;
    store.OpenRecordFile(name, 1, RecordLength, FileCalls::Access::ReadOnly);
    qint32 count = 0;
    store.CountRecords(1, count);
    BirthdayRecord r;
    // Record numbers start at 1, so the last one equals the count.
    for (qint32 n = 1; n <= count; ++n)
        store.ReadRecord(1, n, r);
    // The time is taken before the store is destroyed, so its clean-up is not counted, while
    // opening and counting are.
    return bench::ElapsedMs(t);
}

double clockReads(int count)
{
    QElapsedTimer t;
    t.start();
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += ProgramClock().today().day();
    const double ms = bench::ElapsedMs(t);
    // A valid day is at least 1, so nothing is printed for a positive count; the test gives the
    // sum a use, and with it the loop.
    if (sum == 0)
        std::puts("");
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The file is made for the date at this moment; a run that passes midnight may meet a birthday
    // and fail the check after the scan.
    const QByteArray bytes = fileWithoutToday(ProgramClock().today());
    bench::WriteFile(dir.filePath(QStringLiteral("Birthday.bdy")), bytes);
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("Birthday.bdy")));

    ScriptedMessageBoxes boxes;
    boxes.onShow = [](const ScriptedMessageBoxes::Box& box) {
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
    };
    RecordingProgramEnd end;
    desktop::installMessageBoxes(&boxes);
    desktop::installProgramFolder(dir.path());

    QTemporaryDir small;
    // The first 164 bytes are one whole record, which leaves a scan that is nearly all start-up
    // cost.
    bench::WriteFile(small.filePath(QStringLiteral("Birthday.bdy")),
                     fileWithoutToday(ProgramClock().today()).left(RecordLength));
    std::vector<double> scan, bulk, records, decoded, clock, startUp;
    qint64 total = 0;
    for (int round = 0; round < kRounds; ++round) {
        desktop::installProgramEnd(&end);
        RecordStore store;
        NoView view;
        BirthdayScanner scanner(store, view);
        QElapsedTimer t;
        // Store, view and scanner are new each round and made before the clock starts; only Load()
        // is timed.
        t.start();
        scanner.Load();
        scan.push_back(bench::ElapsedMs(t));
        // CurrentRecord must stand one past the last record, at 32,768; a scan that stopped early
        // would give a time that looks too good.
        if (!desktop::ProgramHasEnded() || view.matches != 0 ||
            scanner.state().CurrentRecord != kRecords + 1) {
            std::fprintf(stderr, "the scan did not pass the whole file\n");
            return 1;
        }
        desktop::installProgramFolder(small.path());
        desktop::installProgramEnd(&end);
        {
            RecordStore oneStore;
            BirthdayScanner one(oneStore, view);
            QElapsedTimer u;
            u.start();
            one.Load();
            startUp.push_back(bench::ElapsedMs(u));
        }
        // Back to the full file: otherwise the next round would scan the single record and fail
        // the check above.
        desktop::installProgramFolder(dir.path());
        bulk.push_back(bulkRead(path, total));
        records.push_back(recordReads(path, total));
        decoded.push_back(storeReads(dir.filePath(QStringLiteral("Birthday.bdy"))));
        clock.push_back(clockReads(kRecords));
    }

    const double s = bench::Median(scan), b = bench::Median(bulk), r = bench::Median(records),
                 d = bench::Median(decoded), c = bench::Median(clock), u = bench::Median(startUp);
    std::printf("bench_scan: %d records, %lld bytes, median of %d rounds\n", kRecords,
                static_cast<long long>(bytes.size()), kRounds);
    // Milliseconds times 1e6 are nanoseconds: 10 ms over 32,767 records is about 305 ns each.
    std::printf("  scan (read, date, compare)         %8.2f ms  %6.0f ns/record\n", s,
                s * 1e6 / kRecords);
    std::printf("  the same on a file of one record    %8.2f ms\n", u);
    // The ratio divides the scan's median by this read's: 12 ms against 10 ms prints 1.20x.
    std::printf(
        "  sequential read, 164-byte reads     %8.2f ms  %6.0f ns/record  scan/read %.2fx\n", r,
        r * 1e6 / kRecords, s / r);
    std::printf(
        "  sequential read, 64 KiB reads       %8.2f ms  %6.0f ns/record  scan/read %.2fx\n", b,
        b * 1e6 / kRecords, s / b);
    std::printf(
        "  record store reads, decoded         %8.2f ms  %6.0f ns/record  scan/read %.2fx\n", d,
        d * 1e6 / kRecords, s / d);
    std::printf("  system date alone, once a record    %8.2f ms  %6.0f ns/record\n", c,
                c * 1e6 / kRecords);
    return 0;
}
