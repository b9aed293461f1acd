// natport as a program. Its speed: `natport upcoming --days 14` next to
// `birthday -W 14` and `remind` on the same 32,767 birthdays, each in its own
// file format, run in turns; upcoming beside natport's own start (--version,
// or --help where there is no --version), goal 1.2x; check and list beside
// list --csv on 1,310,680 random people, goals 1.2x and 1.3x. Its peak memory: list --csv,
// upcoming, export (ics, vcf) and check on a full file and on one 40 times as long. Prints its
// figures; asserts nothing.

#include "BenchSupport.h"
#include "ChildRun.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

namespace {

constexpr int kRounds = 41;
constexpr int kLongFactor = 40;
constexpr int kLongRounds = 7;

QString Natport()
{
    return QStringLiteral(KB_NATPORT);
}

// The sample birthdays as `birthday` reads them: "Name=DD/MM/YYYY".
QByteArray BirthdayLines(int records)
{
    QByteArray text;
    for (int i = 0; i < records; ++i) {
        const BirthdayRecord r = bench::SampleRecord(i);
        // Days and months are padded to two digits. Entry 30 has day 1 + 30 % 28 = 3, month 1 + 30
        // % 12 = 7 and year 1930, so its line is "First30 Last30=03/07/1930".
        text += QStringLiteral("%1 %2=%3/%4/%5\n")
                    .arg(r.FirstName, r.LastName)
                    .arg(int(r.Day), 2, 10, QLatin1Char('0'))
                    .arg(int(r.Month), 2, 10, QLatin1Char('0'))
                    .arg(int(r.Year))
                    .toUtf8();
    }
    return text;
}

// The same as reminders, each announced 14 days ahead.
QByteArray ReminderLines(int records)
{
    QByteArray text;
    // The C locale keeps the month names English whatever the user's locale, as remind expects
    // them.
    const QLocale c = QLocale::c();
    for (int i = 0; i < records; ++i) {
        const BirthdayRecord r = bench::SampleRecord(i);
        // Entry 30 becomes "REM 3 Jul +14 MSG First30 Last30 has a birthday %b.". No digit follows
        // the % of %b, so arg() leaves it alone and remind fills it in. The year is left out, so
        // the reminder recurs every year.
        text += QStringLiteral("REM %1 %2 +14 MSG %3 %4 has a birthday %b.\n")
                    .arg(int(r.Day))
                    .arg(c.monthName(int(r.Month), QLocale::ShortFormat), r.FirstName, r.LastName)
                    .toUtf8();
    }
    return text;
}

// One program under comparison. RunInTurns adds one wall time and one processor time a round, from
// which main takes medians, while the peak is the highest of all rounds.
struct Peer
{
    Peer(const QString& l, const QString& p, const QStringList& a)
        : label(l), program(p), arguments(a)
    {
    }
    QString label;
    QString program;
    QStringList arguments;
    std::vector<double> times;
    std::vector<double> cpu;
    long peakKiB = 0;
};

// Every program once a round, in turns, so that a busy moment of the
// machine falls on all of them alike.
void RunInTurns(std::vector<Peer>& peers, const QString& folder, int rounds = kRounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (Peer& p : peers) {
            const bench::ChildResult r = bench::RunChild(p.program, p.arguments, folder);
            if (r.status < 0 || r.status > 1)
                qFatal("%s failed: status %d", qPrintable(p.program), r.status);
            p.times.push_back(r.ms);
            p.cpu.push_back(r.cpuMs);
            p.peakKiB = qMax(p.peakKiB, r.peakKiB);
        }
    }
}

// The first of `peers` beside the second: both medians and their ratio.
void PrintAgainst(const std::vector<Peer>& peers, double goal)
{
    const double ours = bench::Median(peers[0].times);
    const double floor = bench::Median(peers[1].times);
    std::printf("  %-28s %8.2f ms  %-24s %8.2f ms  %.2fx, goal %.1fx or less%s\n",
                qPrintable(peers[0].label), ours, qPrintable(peers[1].label), floor, ours / floor,
                goal, ours / floor <= goal ? "" : "  NOT MET");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int records = bench::FullFileRecords;
    bench::WriteFile(dir.filePath(QStringLiteral("Birthday.bdy")), bench::SampleFile(records));
    bench::WriteFile(dir.filePath(QStringLiteral(".birthdays")), BirthdayLines(records));
    bench::WriteFile(dir.filePath(QStringLiteral("birthdays.rem")), ReminderLines(records));

    std::printf("bench_natport: %d birthdays, median of %d runs each, in turns\n", records,
                kRounds);
    std::vector<Peer> peers{Peer{QStringLiteral("natport upcoming --days 14"),
                                 Natport(),
                                 {QStringLiteral("upcoming"), QStringLiteral("--days"), "14",
                                  QStringLiteral("--file"), QStringLiteral("Birthday.bdy")}}};
    const QString birthday = bench::FindProgram(QStringLiteral("birthday"));
    if (birthday.isEmpty())
        std::printf("  birthday: not installed, skipped\n");
    else
        peers.push_back(Peer{QStringLiteral("birthday -W 14"),
                             birthday,
                             {"-W", "14", "-f", dir.filePath(QStringLiteral(".birthdays"))}});
    const QString remind = bench::FindProgram(QStringLiteral("remind"));
    if (remind.isEmpty())
        std::printf("  remind: not installed, skipped\n");
    else
        peers.push_back(Peer{QStringLiteral("remind, 14 days ahead"),
                             remind,
                             {dir.filePath(QStringLiteral("birthdays.rem"))}});
    RunInTurns(peers, dir.path());
    const double ours = bench::Median(peers.front().times);
    const double ourCpu = bench::Median(peers.front().cpu);
    for (const Peer& p : peers) {
        const double ms = bench::Median(p.times);
        const double cpu = bench::Median(p.cpu);
        std::printf("  %-28s %7.2f ms (processor %6.2f ms)  peak %5.1f MiB", qPrintable(p.label),
                    ms, cpu, p.peakKiB / 1024.0);
        if (&p != &peers.front())
            std::printf("  natport/%s %.2fx (processor %.2fx)%s",
                        qPrintable(p.label.section(u' ', 0, 0).remove(u',')), ours / ms,
                        ourCpu / cpu, p.program == birthday ? ", goal 0.5x or less" : "");
        std::printf("\n");
    }

    // upcoming beside natport's own start.
    const QString start =
        bench::RunChild(Natport(), {QStringLiteral("--version")}, dir.path()).status == 0
            ? QStringLiteral("--version")
            : QStringLiteral("--help");
    std::vector<Peer> own{Peer{QStringLiteral("natport upcoming --days 14"),
                               Natport(),
                               {QStringLiteral("upcoming"), QStringLiteral("--days"), "14",
                                QStringLiteral("--file"), QStringLiteral("Birthday.bdy")}},
                          Peer{QStringLiteral("natport ") + start, Natport(), {start}}};
    RunInTurns(own, dir.path());
    PrintAgainst(own, 1.2);

    // check and list beside list --csv on a long file.
    {
        QTemporaryDir longFile;
        QFile f(longFile.filePath(QStringLiteral("Birthday.bdy")));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the long file");
        for (int i = 0; i < records * kLongFactor; ++i)
            f.write(bench::RandomPerson(i).encode());
        f.close();
        std::printf("  %d random people, median of %d runs each, in turns:\n",
                    records * kLongFactor, kLongRounds);
        for (const auto& [command, goal] : {std::pair{QStringList{QStringLiteral("check")}, 1.2},
                                            std::pair{QStringList{QStringLiteral("list")}, 1.3}}) {
            // The data file of the folder they run in, not natport's own.
            const QStringList here{QStringLiteral("--file"), QStringLiteral("Birthday.bdy")};
            std::vector<Peer> pair{
                Peer{QStringLiteral("natport ") + command.join(u' '), Natport(), command + here},
                Peer{QStringLiteral("natport list --csv"), Natport(),
                     QStringList{QStringLiteral("list"), QStringLiteral("--csv")} + here}};
            RunInTurns(pair, longFile.path(), kLongRounds);
            PrintAgainst(pair, goal);
        }
    }

    // Peak memory as the file grows.
    QTemporaryDir longDir;
    // Every entry another person, as in a real file.
    bench::WriteFile(longDir.filePath(QStringLiteral("Birthday.bdy")),
                     bench::SampleFile(records * kLongFactor));
    const QList<QStringList> commands{{"list", "--csv"},
                                      {"upcoming"},
                                      {"export", "--format", "ics"},
                                      {"export", "--format", "vcf"},
                                      {"check"}};
    std::printf("  natport peak memory (goal 16 MiB or less, and flat):\n");
    std::printf("    %-24s %12d records %12d records\n", "", records, records * kLongFactor);
    for (const QStringList& command : commands) {
        // The data file of the folder it runs in, not natport's own.
        const QStringList arguments = command + QStringList{"--file", "Birthday.bdy"};
        const bench::ChildResult small = bench::RunChild(Natport(), arguments, dir.path());
        const bench::ChildResult large = bench::RunChild(Natport(), arguments, longDir.path());
        if (small.status < 0 || small.status > 1 || large.status < 0 || large.status > 1)
            qFatal("natport %s failed", qPrintable(command.join(u' ')));
        std::printf("    %-24s %8.1f MiB %7.0f ms %8.1f MiB %7.0f ms\n",
                    qPrintable(command.join(u' ')), small.peakKiB / 1024.0, small.ms,
                    large.peakKiB / 1024.0, large.ms);
    }
    return 0;
}
