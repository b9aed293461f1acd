#include "formats/ImportInput.h"

#include <QLocale>

namespace natport {
namespace {
constexpr qint64 BlockSize = 64 * 1024;
}

ImportInput::ImportInput(QIODevice& device, qint64 mostBytes)
    : m_device(device), m_mostBytes(mostBytes)
{
}

bool ImportInput::fill()
{
    if (m_atEnd)
        return false;
    if (m_at > 0) {
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    if (m_taken >= m_mostBytes) {
        // One byte more tells an input that ends at the bound from a longer one.
        char more = 0;
        if (m_device.read(&more, 1) == 1 ||
            (m_device.isSequential() && !m_device.atEnd() && m_device.waitForReadyRead(-1) &&
             m_device.read(&more, 1) == 1)) {
            m_error =
                QStringLiteral("it is longer than %1 bytes, more than one import reads")
                    .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(m_mostBytes));
            m_atEnd = true;
            return false;
        }
    }
    const qint64 want = qMin(BlockSize, qMax<qint64>(m_mostBytes - m_taken, 0));
    QByteArray block(qMax<qint64>(want, 1), Qt::Uninitialized);
    const qint64 got = want > 0 ? m_device.read(block.data(), want) : 0;
    if (got < 0) {
        m_error = m_device.errorString();
        m_atEnd = true;
        return false;
    }
    m_taken += got;
    if (got == 0) {
        // A sequential device may only have nothing yet.
        if (m_device.isSequential() && !m_device.atEnd() && m_device.waitForReadyRead(-1))
            return fill();
        m_atEnd = true;
        if (m_utf16)
            appendUtf16({}, true);
        return false;
    }
    block.truncate(got);
    if (m_utf16)
        appendUtf16(block, false);
    else
        m_buffer += block;
    return true;
}

void ImportInput::start()
{
    m_started = true;
    while (m_buffer.size() < 3 && fill()) {
    }
    if (m_buffer.startsWith("\xEF\xBB\xBF")) {
        m_buffer.remove(0, 3);
        m_marked = QStringLiteral("UTF-8");
    } else if (m_buffer.startsWith("\xFF\xFE") || m_buffer.startsWith("\xFE\xFF")) {
        const bool little = m_buffer.startsWith("\xFF\xFE");
        m_utf16 = little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        const QByteArray raw = m_buffer.mid(2);
        m_buffer.clear();
        appendUtf16(raw, false);
        m_marked = QStringLiteral("UTF-8");
    }
}

void ImportInput::appendUtf16(QByteArrayView bytes, bool last)
{
    QByteArray raw = m_heldUtf16;
    raw += bytes;
    m_heldUtf16.clear();
    if (!last) {
        qsizetype whole = raw.size() & ~qsizetype(1);
        if (whole >= 2) {
            const auto first = static_cast<unsigned char>(raw[whole - 2]);
            const auto second = static_cast<unsigned char>(raw[whole - 1]);
            const char16_t unit = *m_utf16 == QStringDecoder::Utf16LE
                                      ? char16_t(first | second << 8)
                                      : char16_t(first << 8 | second);
            if (QChar::isHighSurrogate(unit))
                whole -= 2;
        }
        m_heldUtf16 = raw.mid(whole);
        raw.truncate(whole);
    }
    // The byte order mark is already off: a U+FEFF here is text.
    QStringDecoder decoder(*m_utf16, QStringDecoder::Flag::Stateless |
                                         QStringDecoder::Flag::ConvertInitialBom);
    m_buffer += QString(decoder(raw)).toUtf8();
}

bool ImportInput::nextLine(QByteArray& line)
{
    if (!m_started)
        start();
    line.clear();
    m_end.clear();
    if (m_stopped) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1 is longer than %2 MiB; nothing after it is read")
                          .arg(m_line)
                          .arg(MaxLine >> 20);
        return false;
    }
    m_cut = false;
    while (true) {
        // Where this line ends in what is held.
        qsizetype end = m_at;
        const qsizetype size = m_buffer.size();
        const char* data = m_buffer.constData();
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        const qsizetype room = MaxLine - line.size();
        if (room > 0)
            line.append(data + m_at, qMin(end - m_at, room));
        if (end - m_at > room) {
            // Told at once: the rest may have no end.
            m_cut = true;
            m_stopped = true;
            ++m_line;
            return true;
        }
        if (end < size) {
            if (data[end] == '\r') {
                // CR LF may be parted by a block's end.
                if (end + 1 >= size) {
                    m_at = end;
                    if (fill())
                        continue;
                    // The CR stands at m_at, wherever fill() moved what is held.
                    m_at += 1;
                    m_end = "\r";
                } else if (data[end + 1] == '\n') {
                    m_at = end + 2;
                    m_end = "\r\n";
                } else {
                    m_at = end + 1;
                    m_end = "\r";
                }
            } else {
                m_at = end + 1;
                m_end = "\n";
            }
            ++m_line;
            return true;
        }
        m_at = end;
        if (!fill()) {
            if (failed())
                return false;
            // The last line, without a line end.
            if (m_at < m_buffer.size())
                continue;
            if (line.isEmpty() && !m_cut)
                return false;
            ++m_line;
            return true;
        }
    }
}

} // namespace natport
