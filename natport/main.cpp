// natport: the birthdays of the data file on the command line, and in the
// formats of calendars, address books and spreadsheets.

#include "Clock.h"
#include "FileCalls.h"
#include "Natport.h"
#include "console/Console.h"
#include "terminal/TerminalIo.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Ctrl+C during an import or a sync leaves no temporary file and no lock.
    RemoveOwnFilesWhenStopped();
    QFile in;
    QFile out;
    QFile err;
    // On the descriptors rather than the C streams: the streams' buffers would
    // hide a failing write (a full disk) until after the exit status is set.
    const bool haveIn = in.open(fileno(stdin), QIODevice::ReadOnly);
    out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(fileno(stderr), QIODevice::WriteOnly | QIODevice::Unbuffered);
    natport::Console console(haveIn ? &in : nullptr, out, err, SystemClock());
    console.setMessagesOnTerminal(natport::StandardErrorIsTerminal());
    return natport::RunNatport(QCoreApplication::arguments().mid(1), console,
                               QCoreApplication::applicationDirPath());
}
