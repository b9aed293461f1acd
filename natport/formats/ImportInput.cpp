/*
 * Reads a device in blocks of up to 64 KiB and parts them into lines. The first nextLine() runs
 * start(), which looks at the first four bytes and settles whether the bytes are taken as they
 * are, decoded from UTF-16 or sent through an ICU converter; from then on fill() sends each block
 * down that path into m_buffer. nextLine() takes its lines from m_buffer at m_at, which fill()
 * sets back to 0 as it drops the bytes already used. readAs() has an effect only before that first
 * nextLine().
 */
#include "formats/ImportInput.h"

#include "text/InputText.h"
#include <QLocale>

#include <unicode/ucnv.h>

#include <iterator>

namespace natport {
namespace {
constexpr qint64 BlockSize = 64 * 1024;
}

ImportInput::ImportInput(QIODevice& device, qint64 mostBytes)
    : m_device(device), m_mostBytes(mostBytes)
{
}

ImportInput::~ImportInput() = default;

void ImportInput::CloseConverter::operator()(UConverter* c) const
{
    ucnv_close(c);
}

bool ImportInput::readAs(const QString& encoding)
{
    // False leaves the decoding to the caller: where ASCII is written as ASCII, the lines can be
    // parted at CR and LF before any value is decoded.
    if (encoding.isEmpty() || IsAsciiCompatible(encoding))
        return false;
    m_readAs = encoding;
    return true;
}

void ImportInput::useConverter(const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    m_converter.reset(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        m_converter.reset();
        m_error = QStringLiteral("ICU has no converter for %1").arg(QString::fromLatin1(name));
        m_atEnd = true;
        return;
    }
    // By default ICU puts U+FFFD for a wrong sequence and goes on. With the STOP callback
    // ucnv_toUnicode() returns an error there, which convert() needs to mark the place with 0xFF.
    ucnv_setToUCallBack(m_converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    const UConverterType type = ucnv_getType(m_converter.get());
    m_lineWise =
        type == UCNV_ISO_2022 || type == UCNV_HZ || type == UCNV_UTF7 || type == UCNV_IMAP_MAILBOX;
}

void ImportInput::appendConverted(QByteArrayView bytes, bool last)
{
    // What the converter makes of a wrong sequence may depend on where its
    // bytes were parted: they go through in pieces of this size (or by line),
    // wherever the reads of the input end.
    constexpr qsizetype Piece = 64 * 1024;
    if (!m_lineWise) {
        // With 10,000 bytes held and a block of 65,536 added, one piece of 65,536 is converted and
        // 10,000 bytes wait. Only the last call converts a shorter piece.
        m_heldLine += bytes;
        qsizetype at = 0;
        for (; m_heldLine.size() - at >= Piece; at += Piece)
            convert(QByteArrayView(m_heldLine).sliced(at, Piece), false);
        m_heldLine.remove(0, at);
        if (last) {
            convert(m_heldLine, true);
            m_heldLine.clear();
        }
        return;
    }
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r' &&
               m_heldLine.size() + (end - at) < Piece)
            ++end;
        m_heldLine += bytes.sliced(at, end - at);
        at = end;
        if (m_heldLine.size() >= Piece) {
            convert(m_heldLine, false);
            m_heldLine.clear();
        } else if (at < bytes.size()) {
            // Short of a full piece and with bytes left, the scan can only have stopped at a CR or
            // LF. The line is flushed and the converter reset, so that an unfinished sequence or a
            // shift does not reach into the next line; the line end itself is copied past the
            // converter.
            convert(m_heldLine, true);
            m_heldLine.clear();
            ucnv_reset(m_converter.get());
            m_buffer += bytes[at];
            ++at;
        }
    }
    if (last) {
        convert(m_heldLine, true);
        m_heldLine.clear();
    }
}

void ImportInput::convert(QByteArrayView bytes, bool last)
{
    const char* source = bytes.data();
    const char* const end = source + bytes.size();
    UChar chunk[4096];
    while (true) {
        UChar* target = chunk;
        const char* const from = source;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(m_converter.get(), &target, chunk + std::size(chunk), &source, end, nullptr,
                       last, &status);
        m_buffer += QStringView(chunk, target - chunk).toUtf8();
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(status)) {
            // A sequence still unfinished when `last` is set fails too: it gives one 0xFF, and the
            // loop ends because source is at the end.
            m_buffer += '\xFF';
            // On at the bytes after those that are no character, unless the
            // converter took none.
            if (source < end && (source > from || target > chunk))
                continue;
        }
        return;
    }
}

// True says that the device gave bytes, not that m_buffer grew: a decoder may hold them all back,
// so callers ask again in a loop.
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
    // With a bound of 100,000 bytes, the first full read asks for 65,536 and the next for 34,464.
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
        // Bytes held back are flushed now. This can put text into m_buffer although the result is
        // false, which is why nextLine() looks at the buffer once more.
        if (m_utf16)
            appendUtf16({}, true);
        else if (m_converter)
            appendConverted({}, true);
        return false;
    }
    block.truncate(got);
    if (m_utf16)
        appendUtf16(block, false);
    else if (m_converter)
        appendConverted(block, false);
    else
        m_buffer += block;
    return true;
}

void ImportInput::start()
{
    m_started = true;
    // The longest mark has four bytes. No decoder is chosen yet, so fill() adds the bytes raw; an
    // input shorter than that ends the loop when fill() gives false.
    while (m_buffer.size() < 4 && fill()) {
    }
    // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so it has to be tested
    // first.
    const bool utf32le = m_buffer.startsWith(QByteArrayView("\xFF\xFE\0\0", 4));
    const bool utf32be = m_buffer.startsWith(QByteArrayView("\0\0\xFE\xFF", 4));
    const bool otherMark = m_buffer.startsWith("\xEF\xBB\xBF") || m_buffer.startsWith("\xFF\xFE") ||
                           m_buffer.startsWith("\xFE\xFF");
    if (utf32le || utf32be || (!m_readAs.isEmpty() && !otherMark)) {
        const bool marked = utf32le || utf32be;
        useConverter(marked ? (utf32le ? "UTF-32LE" : "UTF-32BE")
                            : m_readAs.toLatin1().constData());
        if (!m_converter)
            return;
        const QByteArray raw = m_buffer.mid(marked ? 4 : 0);
        m_buffer.clear();
        // What was read for the test is still raw and goes through the converter now. If the input
        // has already ended, fill() will not flush any more, so m_atEnd is passed as `last`.
        appendConverted(raw, m_atEnd);
        if (marked)
            m_marked = QStringLiteral("UTF-8");
    } else if (m_buffer.startsWith("\xEF\xBB\xBF")) {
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
        // Little-endian 41 00 3D D8 ends in the unit D83D, a high surrogate: whole goes from 4 to
        // 2, "A" is decoded and 3D D8 waits. With 00 DE next, the pair gives U+1F600.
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
    // The overlong line itself was still returned, as cut; the failure comes with the call after
    // it.
    if (m_stopped) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1 is longer than %2 MiB; nothing after it is read")
                          .arg(m_line)
                          .arg(MaxReadLine >> 20);
        return false;
    }
    m_cut = false;
    qint64 length = 0; // of the line, read so far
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
        // Beyond MaxLine the line is cut, and the rest of it passed over.
        if (end - m_at > room)
            m_cut = true;
        length += end - m_at;
        if (length > MaxReadLine) {
            // Told at once: the rest may have no end.
            m_stopped = true;
            ++m_line;
            return true;
        }
        if (end < size) {
            if (data[end] == '\r') {
                // CR LF may be parted by a block's end.
                if (end + 1 >= size) {
                    // m_at is put on the CR so that fill() keeps it, and the next round sees
                    // whether an LF follows. Taken as a line end at once, a CR LF parted between
                    // two blocks would count as two lines.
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
            // Nothing after the last line end is no line: an "a" with an LF behind it is one line,
            // not two.
            if (line.isEmpty() && !m_cut)
                return false;
            ++m_line;
            return true;
        }
    }
}

} // namespace natport
