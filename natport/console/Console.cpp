/*
 * Sends data to standard output and messages to standard error, remembering when a progress line
 * is still showing so that the next message erases it first and starts on a clean line.
 */
#include "console/Console.h"

namespace natport {

void Console::write(const QByteArray& data)
{
    if (m_out.write(data) != data.size())
        m_outputFailed = true;
}

void Console::message(const QString& text)
{
    if (m_progressShown) {
        m_err.write("\r\x1b[K");
        m_progressShown = false;
    }
    m_err.write(QStringLiteral("natport: %1\n").arg(text).toUtf8());
    if (m_transcript)
        m_transcript->append(text);
}

void Console::progress(const QString& text)
{
    if (!m_errIsTerminal)
        return;
    m_err.write(QStringLiteral("\r\x1b[Knatport: %1").arg(text).toUtf8());
    m_progressShown = true;
}

} // namespace natport
