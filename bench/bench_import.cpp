// natport import's peak memory and time on large inputs: a generated vCard
// file and a Google Contacts CSV of 50,000 contacts each (about 40 MB of
// vCard, as phones write it: a note and a small photo per card), and the
// same vCard file twice as long, to show that the peak does not grow with
// the input. Goal: a peak under 64 MiB whatever the input's size (the
// duplicate guard adds a small table per entry kept).
//
// Its speed, the median of rounds run in turns beside a reader of the same
// input: vCard (50,000 cards, and 2,000 cards with a 36 KB photo each) beside
// `abook --convert` to CSV where abook is installed, goal 2x or less; Google
// CSV (50,000 rows) beside the floor of reading the input into memory and
// splitting it into lines, goal 2x or less. Prints its figures; asserts
// nothing.

#include "ChildRun.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

QString Natport()
{
    return QStringLiteral(KB_NATPORT);
}

constexpr int kRounds = 5;

QByteArray Photo(int bytes = 450)
{
    // About 600 bytes of base64 unless told, folded at 75 as a phone writes it.
    QByteArray base64 = QByteArray(bytes, 'x').toBase64();
    QByteArray out = "PHOTO;ENCODING=b;TYPE=JPEG:";
    for (qsizetype at = 0; at < base64.size(); at += 74)
        out += (at == 0 ? "" : " ") + base64.mid(at, 74) + "\r\n";
    return out;
}

// Each generator writes its input to `file` card by card: the benchmark holds
// no copy, which a child started from it would otherwise count as its own.
qint64 VCards(QFile& file, int contacts, const QByteArray& photo)
{
    qint64 written = 0;
    for (int i = 0; i < contacts; ++i) {
        QByteArray text;
        const QByteArray n = QByteArray::number(i);
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person" + n + ";J\xc3\xbcrgen" + n +
                ";;;\r\nFN:J\xc3\xbcrgen" + n + " Person" + n + "\r\nBDAY:19" +
                QByteArray::number(50 + i % 50) + "-" +
                QByteArray::number(1 + i % 12).rightJustified(2, '0') + "-" +
                QByteArray::number(1 + i % 28).rightJustified(2, '0') +
                "\r\nTEL;TYPE=HOME,VOICE:+49 30 " + n + "\r\nTEL;TYPE=CELL:+49 171 " + n +
                "\r\nEMAIL;TYPE=INTERNET:p" + n + "@example.org\r\nNOTE:Met at the conference in " +
                n + "\\, remember the birthday\r\n" + photo + "END:VCARD\r\n";
        written += file.write(text);
    }
    return written;
}

qint64 VCards(QFile& file, int contacts)
{
    return VCards(file, contacts, Photo());
}

// Cards with a photo of 36 KB each, as a phone's address book holds them.
qint64 PhotoVCards(QFile& file, int contacts)
{
    return VCards(file, contacts, Photo(27 * 1024));
}

qint64 GoogleCsv(QFile& file, int contacts)
{
    qint64 written = file.write("Name,Given Name,Additional Name,Family Name,Birthday,Notes,"
                                "E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,Phone 1 - Value,"
                                "Phone 2 - Type,Phone 2 - Value\r\n");
    for (int i = 0; i < contacts; ++i) {
        const QByteArray n = QByteArray::number(i);
        written += file.write("J\xc3\xbcrgen" + n + " Person" + n + ",J\xc3\xbcrgen" + n +
                              ",,Person" + n + ",19" + QByteArray::number(50 + i % 50) + "-" +
                              QByteArray::number(1 + i % 12).rightJustified(2, '0') + "-" +
                              QByteArray::number(1 + i % 28).rightJustified(2, '0') +
                              ",\"Met at the conference, remember\",* Home,p" + n +
                              "@example.org,Home,+49 30 " + n + ",Mobile,+49 171 " + n + "\r\n");
    }
    return written;
}

void Measure(const char* label, const QString& format, qint64 (*generate)(QFile&, int),
             int contacts, const QStringList& more = {})
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("in.") + format;
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write the input");
    const qint64 size = generate(f, contacts);
    f.close();
    const bench::ChildResult r = bench::RunChild(
        Natport(), QStringList{"import", "--format", format, name, "--file", "Birthday.bdy"} + more,
        dir.path());
    if (r.status != 0)
        qFatal("natport import %s ended with %d", label, r.status);
    std::printf("  %-34s %6.1f MB input  peak %6.1f MiB  %7.0f ms%s\n", label, double(size) / 1e6,
                r.peakKiB / 1024.0, r.ms, r.peakKiB < 64 * 1024 ? "" : "  OVER THE 64 MiB GOAL");
}

// The floor of any reader: the input read into memory and split into
// lines, in this process.
double LineSplitMs(const QString& path, qsizetype& lines)
{
    QElapsedTimer timer;
    timer.start();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    const QByteArray all = f.readAll();
    std::vector<QByteArrayView> split;
    qsizetype at = 0;
    while (at < all.size()) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            end = all.size();
        split.push_back(QByteArrayView(all).sliced(at, end - at));
        at = end + 1;
    }
    lines = qsizetype(split.size());
    return bench::ElapsedMs(timer);
}

// natport import beside its floor, in turns, each import into a new data
// file.
void Speed(const char* label, const QString& format, qint64 (*generate)(QFile&, int), int contacts,
           bool abookFloor)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("in.") + format;
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write the input");
    const qint64 size = generate(f, contacts);
    f.close();
    const QString abook = abookFloor ? bench::FindProgram(QStringLiteral("abook")) : QString();
    std::vector<double> ours;
    std::vector<double> floor;
    for (int round = 0; round < kRounds; ++round) {
        QFile::remove(dir.filePath(QStringLiteral("Birthday.bdy")));
        const bench::ChildResult r = bench::RunChild(
            Natport(), {"import", "--format", format, name, "--file", "Birthday.bdy"}, dir.path());
        if (r.status != 0)
            qFatal("natport import %s ended with %d", label, r.status);
        ours.push_back(r.ms);
        if (!abook.isEmpty()) {
            // abook writes no file over one that is there.
            QFile::remove(dir.filePath(QStringLiteral("out.csv")));
            const bench::ChildResult a =
                bench::RunChild(abook,
                                {"--convert", "--informat", "vcard", "--infile", name,
                                 "--outformat", "csv", "--outfile", "out.csv"},
                                dir.path());
            if (a.status != 0)
                qFatal("abook --convert ended with %d", a.status);
            floor.push_back(a.ms);
        } else {
            qsizetype lines = 0;
            floor.push_back(LineSplitMs(dir.filePath(name), lines));
        }
    }
    const double us = bench::Median(ours);
    const double them = bench::Median(floor);
    std::printf("  %-30s %6.1f MB  natport %7.1f ms  %s %7.1f ms  %.2fx, goal 2.0x or less%s\n",
                label, double(size) / 1e6, us,
                abook.isEmpty() ? "reading and splitting lines" : "abook --convert", them,
                us / them, us / them <= 2.0 ? "" : "  NOT MET");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int contacts = 50000;
    std::printf("natport import, peak memory (goal under 64 MiB for any input):\n");
    Measure("vCard, 50,000 contacts", QStringLiteral("vcf"), VCards, contacts);
    Measure("vCard, 200,000 contacts", QStringLiteral("vcf"), VCards, 4 * contacts);
    // Without the duplicate guard, whose table grows by some 60 bytes an entry.
    Measure("vCard, 200,000, --keep-duplicates", QStringLiteral("vcf"), VCards, 4 * contacts,
            {QStringLiteral("--keep-duplicates")});
    Measure("Google CSV, 50,000 contacts", QStringLiteral("csv"), GoogleCsv, contacts);
    Measure("Google CSV, 200,000 contacts", QStringLiteral("csv"), GoogleCsv, 4 * contacts);

    std::printf("natport import beside a reader of the same input, median of %d rounds:\n",
                kRounds);
    if (bench::FindProgram(QStringLiteral("abook")).isEmpty())
        std::printf("  abook: not installed; the vCard floor is reading and splitting lines\n");
    Speed("vCard, 50,000 cards", QStringLiteral("vcf"), VCards, contacts, true);
    Speed("vCard, 2,000 cards, 36 KB photos", QStringLiteral("vcf"), PhotoVCards, 2000, true);
    Speed("Google CSV, 50,000 rows", QStringLiteral("csv"), GoogleCsv, contacts, false);
    return 0;
}
