// natport publish against a local Radicale, in one run:
//  - publishing 1,000 entries to an empty calendar, beside vdirsyncer
//    uploading the same 1,000 events from a folder to another one;
//  - publishing 5,000 entries again with nothing changed, beside one PROPFIND
//    listing of that calendar (filled once, by the first publish).
// Prints the figures; needs radicale, htpasswd and vdirsyncer. Radicale
// spends a growing time on each upload as a collection grows: the whole run
// takes about 20 minutes.

#include "BenchSupport.h"
#include "DavTestServer.h"
#include "Natport.h"
#include "console/Console.h"
#include "console/NatportClock.h"
#include "dav/DavItems.h"
#include "dav/DavSession.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

// One natport run in this process; its status.
int Natport(const QStringList& arguments, QByteArray* messages = nullptr)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    natport::Console console(nullptr, out, err, natport::SystemClock());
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

double TimeProgram(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return bench::ElapsedMs(timer);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!DavTestServer::available(DavServerKind::Radicale) ||
        QStandardPaths::findExecutable("vdirsyncer").isEmpty()) {
        std::printf("bench_publish: radicale, htpasswd or vdirsyncer is not installed\n");
        return 0;
    }
    QTemporaryDir dir;
    bench::EnterFolder(dir);
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    natport::DavSessionSeams().credentialSources = []() {
        natport::CredentialSources s;
        s.environmentSet = true;
        s.environmentPassword = "secret";
        return s;
    };
    DavTestServer server;
    QString error;
    if (!server.start(error))
        qFatal("%s", qPrintable(error));

    // 1,000 entries: natport, then vdirsyncer from a folder of the same events.
    const QList<BirthdayRecord> thousand = Records(1000);
    WriteRecords("thousand.bdy", thousand);
    const QUrl natportCalendar = server.makeCalendar("natport");
    const QUrl vdirCalendar = server.makeCalendar("vdirsyncer");
    QElapsedTimer timer;
    timer.start();
    QByteArray messages;
    if (Natport(
            {"publish", natportCalendar.toString(), "--user", "alice", "--file", "thousand.bdy"},
            &messages) != 0)
        qFatal("publish failed: %s", messages.constData());
    const double natportMs = bench::ElapsedMs(timer);

    QStringList notes;
    const QList<natport::LocalItem> items = natport::LocalItems(
        thousand, natport::CollectionKind::Calendar, QDateTime::currentDateTimeUtc(), notes);
    QDir().mkpath("events");
    for (const natport::LocalItem& item : items)
        bench::WriteFile("events/" + item.name, item.body);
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
    TimeProgram("vdirsyncer", {"-c", "vdirsyncer.conf", "discover"});
    const double vdirMs = TimeProgram("vdirsyncer", {"-c", "vdirsyncer.conf", "sync"});
    std::printf("publish 1,000 entries to an empty calendar: natport %.0f ms, vdirsyncer %.0f ms "
                "(ratio %.2f; goal at most 1)\n",
                natportMs, vdirMs, natportMs / vdirMs);

    // 5,000 entries: filled once, then the no-change publish against one listing.
    WriteRecords("five.bdy", Records(5000));
    const QUrl big = server.makeCalendar("five");
    timer.restart();
    if (Natport({"publish", big.toString(), "--user", "alice", "--file", "five.bdy"}, &messages) !=
        0)
        qFatal("publish failed: %s", messages.constData());
    std::printf("(filling the calendar with 5,000 events took %.0f ms)\n", bench::ElapsedMs(timer));
    const QByteArray listing = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><resourcetype/><getetag/></prop></propfind>
)";
    std::vector<double> republish;
    std::vector<double> propfind;
    for (int round = 0; round < 5; ++round) {
        timer.restart();
        if (Natport({"publish", big.toString(), "--user", "alice", "--file", "five.bdy"},
                    &messages) != 0 ||
            !messages.contains("0 created, 0 updated, 0 deleted"))
            qFatal("re-publish failed: %s", messages.constData());
        republish.push_back(bench::ElapsedMs(timer));
        timer.restart();
        if (HttpCall("PROPFIND", big, listing,
                     {{"Depth", "1"}, {"Content-Type", "application/xml"}})
                .status != 207)
            qFatal("PROPFIND failed");
        propfind.push_back(bench::ElapsedMs(timer));
    }
    const double r = bench::Median(republish);
    const double p = bench::Median(propfind);
    std::printf("re-publish 5,000 unchanged entries: natport %.0f ms, one PROPFIND listing %.0f ms "
                "(ratio %.2f; goal under 2), medians of 5\n",
                r, p, r / p);
    return 0;
}
