#pragma once

#include "Clock.h"
#include "FileCalls.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace natport {

struct DavSeams; // dav/DavSession.h

// What a command works with: its standard streams, the clock and the file
// calls, and where a test gives them, the seams of the server work. Standard
// output carries only the data asked for; every message goes to standard
// error, one line each, behind the program's name.
class Console
{
public:
    Console(QIODevice* in, QIODevice& out, QIODevice& err, const Clock& clock,
            FileCalls& calls = SystemFileCalls())
        : m_in(in), m_out(out), m_err(err), m_clock(clock), m_calls(calls)
    {
    }

    // Data for standard output.
    void write(const QByteArray& data);
    // Whether some data could not be written to standard output.
    bool outputFailed() const { return m_outputFailed; }
    // One message line on standard error: "natport: <text>".
    void message(const QString& text);
    // A line of progress ("120 of 1,000"), only when standard error is a
    // terminal; it is written over by the next progress line or message.
    void progress(const QString& text);
    void setMessagesOnTerminal(bool terminal) { m_errIsTerminal = terminal; }
    // While set, every message's text is also added to `lines`.
    void setTranscript(QStringList* lines) { m_transcript = lines; }
    // How the server work is tuned and watched; none: the program's own way.
    void setDavSeams(const DavSeams* seams) { m_davSeams = seams; }
    const DavSeams* davSeams() const { return m_davSeams; }

    // Standard input, or nullptr when there is none.
    QIODevice* in() { return m_in; }
    const Clock& clock() const { return m_clock; }
    FileCalls& calls() { return m_calls; }

private:
    QIODevice* m_in;
    QIODevice& m_out;
    QIODevice& m_err;
    const Clock& m_clock;
    FileCalls& m_calls;
    bool m_outputFailed = false;
    bool m_errIsTerminal = false;
    bool m_progressShown = false;
    QStringList* m_transcript = nullptr;
    const DavSeams* m_davSeams = nullptr;
};

} // namespace natport
