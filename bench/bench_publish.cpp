// natport publish and sync against local servers (Radicale, Xandikos, then
// Cyrus; "bench_publish radicale", "xandikos" or "cyrus" for one), in one run
// each:
//  - publishing 1,000 entries to an empty calendar, beside the server's floor:
//    the same 1,000 PUTs sent by curl in one process (one kept-alive
//    connection where the server keeps it alive) to
//    another calendar, and beside vdirsyncer uploading them from a folder;
//  - a sync of 5,000 entries with nothing changed (one PROPFIND of the
//    calendar's token), the first one after the publish apart, the requests
//    of one given its URL and of one from what natport kept, and a publish
//    of them from a fresh cache (every body compared), beside one Depth 1
//    PROPFIND listing of that calendar.
// Prints the figures; needs the servers, htpasswd, saslpasswd2, curl and vdirsyncer.
// Radicale spends a growing time on each upload as a collection grows.

#include "BenchSupport.h"
#include "Clock.h"
#include "DavTestServer.h"
#include "Natport.h"
#include "ProgramRunner.h"
#include "console/Console.h"
#include "dav/DavItems.h"
#include "dav/DavSession.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

// One natport run in this process; its status. The password is the test
// servers'; `sent` counts the requests by method.
int Natport(const QStringList& arguments, QByteArray* messages = nullptr,
            QHash<QByteArray, int>* sent = nullptr)
{
    natport::DavSeams seams;
    seams.credentialSources = []() {
        natport::CredentialSources s;
        s.environmentSet = true;
        s.environmentPassword = "secret";
        return s;
    };
    if (sent)
        seams.requestSent = [sent](const QByteArray& method) { ++(*sent)[method]; };
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    natport::Console console(nullptr, out, err, SystemClock());
    console.setDavSeams(&seams);
    const int status = natport::RunNatport(arguments, console);
    if (messages)
        *messages = err.data();
    return status;
}

QList<BirthdayRecord> Records(int count)
{
    QList<BirthdayRecord> records;
    for (int i = 0; i < count; ++i)
        records.append(bench::SampleRecord(i).fitted());
    return records;
}

void WriteRecords(const QString& name, const QList<BirthdayRecord>& records)
{
    QByteArray bytes;
    for (const BirthdayRecord& r : records)
        bytes += r.encode();
    bench::WriteFile(name, bytes);
}

double TimeProgram(const QString& program, const QStringList& arguments,
                   const QString& output = QProcess::nullDevice())
{
    ProgramRunner runner(program, arguments);
    runner.folder(QDir::currentPath())
        .set("XDG_CACHE_HOME", qEnvironmentVariable("XDG_CACHE_HOME"))
        .set("XDG_CONFIG_HOME", qEnvironmentVariable("XDG_CONFIG_HOME"));
    runner.environment(); // the home made before the clock starts
    QProcess p;
    p.setStandardOutputFile(output);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    if (!runner.start(p) || !p.waitForFinished(1800000) || p.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return bench::ElapsedMs(timer);
}

// The floor: the same PUTs by curl, one process, its connection kept alive
// where the server keeps it (Radicale answers in HTTP/1.0: one each). No
// "Expect: 100-continue", which natport does not send either and which a
// server without it answers only after curl's one-second wait.
double CurlFloor(const QUrl& calendar, const QList<natport::LocalItem>& items)
{
    QByteArray config;
    for (const natport::LocalItem& item : items) {
        if (!config.isEmpty())
            config += "next\n";
        config += "url = \"" + calendar.resolved(QUrl(item.name)).toString().toUtf8() + "\"\n";
        config += "upload-file = \"events/" + item.name.toUtf8() + "\"\n";
        config += "header = \"Content-Type: " + item.contentType + "\"\n";
        config += "header = \"If-None-Match: *\"\nheader = \"Expect:\"\n";
        config += "user = \"alice:secret\"\noutput = \"/dev/null\"\n";
        config += "write-out = \"%{http_code}\\n\"\n";
    }
    bench::WriteFile("curl.conf", config);
    const double ms = TimeProgram("curl", {"--silent", "--config", "curl.conf"}, "curl.codes");
    // Every upload counted by its status: a floor with failures is no floor.
    QFile codes("curl.codes");
    if (!codes.open(QIODevice::ReadOnly))
        qFatal("no statuses from curl");
    const QList<QByteArray> lines = codes.readAll().split('\n');
    const qsizetype made = std::count_if(
        lines.cbegin(), lines.cend(), [](const QByteArray& l) { return l == "201" || l == "204"; });
    if (made != items.size())
        qFatal("curl made %lld of %lld events", qint64(made), qint64(items.size()));
    return ms;
}

// The requests one natport run sends that finds nothing to do: "1 PROPFIND".
QString Requests(const QStringList& arguments, double& ms)
{
    QByteArray messages;
    QHash<QByteArray, int> sent;
    QElapsedTimer timer;
    timer.start();
    if (Natport(arguments, &messages, &sent) != 0 ||
        !messages.contains("sent 0 created, 0 updated"))
        qFatal("sync failed: %s", messages.constData());
    ms = bench::ElapsedMs(timer);
    QStringList counts;
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        counts.append(QString("%1 %2").arg(it.value()).arg(QString::fromLatin1(it.key())));
    counts.sort();
    return counts.join(", ");
}

void Run(DavServerKind kind)
{
    const char* name = DavTestServer::name(kind);
    if (!DavTestServer::available(kind)) {
        std::printf("bench_publish: %s is not installed\n", name);
        return;
    }
    QTemporaryDir dir;
    bench::EnterFolder(dir);
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    DavTestServer server(kind);
    // Cyrus keeps an event's UID unique among a user's calendars: each
    // calendar of the same events goes before the next is filled.
    auto done = [&](const QUrl& calendar) {
        if (kind == DavServerKind::Cyrus)
            HttpCall("DELETE", calendar);
    };
    QString error;
    if (!server.start(error))
        qFatal("%s", qPrintable(error));

    // 1,000 entries: natport, curl's floor, vdirsyncer, each to an empty calendar.
    const QList<BirthdayRecord> thousand = Records(1000);
    WriteRecords("thousand.bdy", thousand);
    const QUrl natportCalendar = server.makeCalendar("natport");
    QElapsedTimer timer;
    timer.start();
    QByteArray messages;
    if (Natport(
            {"publish", natportCalendar.toString(), "--user", "alice", "--file", "thousand.bdy"},
            &messages) != 0)
        qFatal("publish failed: %s", messages.constData());
    const double natportMs = bench::ElapsedMs(timer);
    done(natportCalendar);

    QStringList notes;
    const QList<natport::LocalItem> items = natport::LocalItems(
        thousand, natport::CollectionKind::Calendar, QDateTime::currentDateTimeUtc(), notes);
    QDir().mkpath("events");
    for (const natport::LocalItem& item : items)
        bench::WriteFile("events/" + item.name, item.body);
    const QUrl floorCalendar = server.makeCalendar("floor");
    const double curlMs = CurlFloor(floorCalendar, items);
    done(floorCalendar);

    const QUrl vdirCalendar = server.makeCalendar("vdirsyncer");
    bench::WriteFile(
        "vdirsyncer.conf",
        QString(
            "[general]\nstatus_path = \"%1/status/\"\n"
            "[pair up]\na = \"local\"\nb = \"remote\"\ncollections = null\n"
            "conflict_resolution = \"a wins\"\n"
            "[storage local]\ntype = \"filesystem\"\npath = \"%1/events/\"\nfileext = \".ics\"\n"
            "[storage remote]\ntype = \"caldav\"\nurl = \"%2\"\nusername = \"alice\"\n"
            "password = \"secret\"\n")
            .arg(dir.path(), vdirCalendar.toString())
            .toUtf8());
    double vdirMs = 0;
    if (!QStandardPaths::findExecutable("vdirsyncer").isEmpty()) {
        TimeProgram("vdirsyncer", {"-c", "vdirsyncer.conf", "discover"});
        vdirMs = TimeProgram("vdirsyncer", {"-c", "vdirsyncer.conf", "sync"});
    }
    done(vdirCalendar);
    std::printf("%s: publish 1,000 entries to an empty calendar: natport %.0f ms, the same PUTs "
                "by curl in one process %.0f ms (ratio %.2f; goal at most 1.1), vdirsyncer "
                "%.0f ms\n",
                name, natportMs, curlMs, natportMs / curlMs, vdirMs);

    // 5,000 entries: filled once, then no-change runs against one listing.
    WriteRecords("five.bdy", Records(5000));
    const QUrl big = server.makeCalendar("five");
    timer.restart();
    if (Natport({"publish", big.toString(), "--user", "alice", "--file", "five.bdy"}, &messages) !=
        0)
        qFatal("publish failed: %s", messages.constData());
    std::printf("%s: (filling the calendar with 5,000 events took %.0f ms)\n", name,
                bench::ElapsedMs(timer));
    const QByteArray listing = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><resourcetype/><getetag/></prop></propfind>
)";
    std::vector<double> sync;
    std::vector<double> fresh;
    std::vector<double> propfind;
    // The first sync after the publish works out that nothing is to do; the
    // next ones find that settled.
    timer.restart();
    if (Natport({"sync", big.toString(), "--user", "alice", "--file", "five.bdy"}, &messages) !=
            0 ||
        !messages.contains("sent 0 created, 0 updated, 0 deleted"))
        qFatal("sync failed: %s", messages.constData());
    const double firstSync = bench::ElapsedMs(timer);
    for (int round = 0; round < 5; ++round) {
        timer.restart();
        if (Natport({"sync", big.toString(), "--user", "alice", "--file", "five.bdy"}, &messages) !=
                0 ||
            !messages.contains("sent 0 created, 0 updated, 0 deleted"))
            qFatal("sync failed: %s", messages.constData());
        sync.push_back(bench::ElapsedMs(timer));
        timer.restart();
        if (HttpCall("PROPFIND", big, listing,
                     {{"Depth", "1"}, {"Content-Type", "application/xml"}})
                .status != 207)
            qFatal("PROPFIND failed");
        propfind.push_back(bench::ElapsedMs(timer));
    }
    const double s = bench::Median(sync);
    const double p = bench::Median(propfind);
    std::printf("%s: sync of 5,000 unchanged entries: natport %.0f ms, one Depth 1 PROPFIND "
                "listing %.0f ms (ratio %.2f; goal at most 0.3), medians of 5; the first sync "
                "after the publish %.0f ms (ratio %.2f)\n",
                name, s, p, s / p, firstSync, firstSync / p);
    // The same settled sync given its URL, and from what the runs kept (its
    // URL and user, and that the server asks for Basic credentials).
    double withUrlMs = 0;
    double keptMs = 0;
    const QString withUrl =
        Requests({"sync", big.toString(), "--user", "alice", "--file", "five.bdy"}, withUrlMs);
    const QString fromKept = Requests({"sync", "--file", "five.bdy"}, keptMs);
    std::printf("%s: a settled sync of 5,000 unchanged entries: given its URL %s, %.0f ms; from "
                "what is kept %s, %.0f ms\n",
                name, qPrintable(withUrl), withUrlMs, qPrintable(fromKept), keptMs);
    for (int round = 0; round < 3; ++round) {
        qputenv("XDG_CACHE_HOME", dir.filePath(QString("cache-%1").arg(round)).toUtf8());
        timer.restart();
        if (Natport({"publish", big.toString(), "--user", "alice", "--file", "five.bdy"},
                    &messages) != 0 ||
            !messages.contains("0 created, 0 updated, 0 deleted"))
            qFatal("publish from a fresh cache failed: %s", messages.constData());
        fresh.push_back(bench::ElapsedMs(timer));
    }
    std::printf("%s: publish of 5,000 unchanged entries from a fresh cache (bodies compared): "
                "%.0f ms, median of 3 (%.2f listings)\n",
                name, bench::Median(fresh), bench::Median(fresh) / p);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (QStandardPaths::findExecutable("curl").isEmpty()) {
        std::printf("bench_publish: curl is not installed\n");
        return 0;
    }
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const DavServerKind kind : DavTestServer::kinds()) {
        if (only.isEmpty() || only == DavTestServer::name(kind))
            Run(kind);
    }
    return 0;
}
