// natport with shorter timeouts and bounds, for the tests that run it as a
// process: "natport_tuned stall=MS,deadline=MS,listing=BYTES,item=BYTES,
// names=N COMMAND ...". Only the tests build it; the installed natport keeps
// its own.

#include "Clock.h"
#include "Natport.h"
#include "console/Console.h"
#include "dav/DavSession.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// Starts from DavTuning's defaults and replaces just the values named. A part without "=", with an
// unknown name, or whose value is no number or not above zero leaves the default:
// "stall=200,listing=0,item=x" changes the stall time alone. If a name comes twice, the later
// valid value wins.
natport::DavTuning TuningFrom(const QString& text)
{
    natport::DavTuning tuning;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString name = part.section(u'=', 0, 0).trimmed();
        bool ok = false;
        const qint64 value = part.section(u'=', 1).trimmed().toLongLong(&ok);
        if (!ok || value <= 0)
            continue;
        // The int fields are capped at 1 << 30 (1073741824) before the cast, so a huge value
        // cannot overflow.
        if (name == u"stall")
            tuning.stallMilliseconds = int(qMin<qint64>(value, 1 << 30));
        else if (name == u"deadline")
            tuning.deadlineMilliseconds = int(qMin<qint64>(value, 1 << 30));
        else if (name == u"listing")
            tuning.listingBytes = value;
        else if (name == u"item")
            tuning.itemBytes = value;
        else if (name == u"names")
            tuning.namesAtOnce = int(qMin<qint64>(value, 1 << 30));
    }
    return tuning;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The console gets a pointer to this object, so it is declared before the console and outlives
    // it.
    natport::DavSeams seams;
    // value(1) is empty when no argument was given, which keeps the defaults; the command proper
    // starts at argument 2.
    seams.tuning = TuningFrom(arguments.value(1));
    QFile out;
    QFile err;
    out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(fileno(stderr), QIODevice::WriteOnly | QIODevice::Unbuffered);
    natport::Console console(nullptr, out, err, SystemClock());
    console.setDavSeams(&seams);
    return natport::RunNatport(arguments.mid(2), console);
}
