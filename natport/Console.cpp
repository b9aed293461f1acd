/*
 * Sends bytes to one stream, remembering any short write, and prefixed messages to another.
 */
#include "Console.h"

namespace natport {

void Console::write(const QByteArray& data)
{
    if (m_out.write(data) != data.size())
        m_outputFailed = true;
}

void Console::message(const QString& text)
{
    m_err.write(QStringLiteral("natport: %1\n").arg(text).toUtf8());
}

} // namespace natport
