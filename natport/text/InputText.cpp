/*
 * Works out the encoding of input bytes and decodes them. PreparedInput() settles on the bytes and
 * an encoding name, by a byte order mark, the caller's choice or a UTF-8 check, and DecodedText()
 * takes such a name. KnownEncoding() maps loose spellings to the exact names that DecodedText()
 * compares with.
 */
#include "text/InputText.h"

#include "Cp1252.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

namespace natport {
namespace {

// Mac Roman through ICU's converter: every byte is a character there.
QString MacRomanText(QByteArrayView bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* mac = ucnv_open("macintosh", &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    // A byte gives one UTF-16 unit here, so the buffer has room to spare; truncate() below cuts it
    // to the length written.
    QString out(bytes.size() * 2 + 1, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(mac, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                    bytes.data(), int32_t(bytes.size()), &status);
    ucnv_close(mac);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    out.truncate(n);
    return out;
}

} // namespace

QString KnownEncoding(const QString& name)
{
    QString key;
    for (const QChar c : name) {
        if (c != u'-' && c != u'_' && c != u' ')
            key += c.toLower();
    }
    if (key == u"utf8")
        return QStringLiteral("UTF-8");
    if (key == u"windows1252" || key == u"cp1252" || key == u"usascii" || key == u"ascii")
        return QStringLiteral("Windows-1252");
    if (key == u"iso88591" || key == u"latin1" || key == u"l1")
        return QStringLiteral("ISO-8859-1");
    if (key == u"macintosh" || key == u"mac" || key == u"macroman" || key == u"xmacroman")
        return QStringLiteral("macintosh");
    return {};
}

bool IsUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder's result is lazy: turning it into a QString is what runs the decoding, and
    // hasError() says nothing before that. Stateless makes a sequence cut off at the end an error
    // too.
    const QString ignored = utf8(bytes);
    return !utf8.hasError();
}

QString DecodedText(QByteArrayView bytes, const QString& encoding)
{
    if (encoding == u"ISO-8859-1")
        return QString::fromLatin1(bytes);
    if (encoding == u"Windows-1252")
        return cp1252::toUnicode(bytes);
    if (encoding == u"macintosh")
        return MacRomanText(bytes);
    return Utf8Text(bytes);
}

QString Utf8Text(QByteArrayView bytes)
{
    // ConvertInitialBom keeps a leading byte order mark as a character; PreparedInput() has
    // already taken one off.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

InputBytes PreparedInput(const QByteArray& raw, const QString& chosen)
{
    InputBytes input;
    input.bytes = raw;
    if (raw.startsWith("\xEF\xBB\xBF")) {
        // The mark goes even when an encoding was chosen, but the choice still beats it.
        input.bytes = raw.mid(3);
        if (chosen.isEmpty()) {
            input.encoding = QStringLiteral("UTF-8");
            return input;
        }
    } else if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
        // What spreadsheets save as "Unicode text".
        QStringDecoder utf16(raw.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                        : QStringDecoder::Utf16BE);
        // This mark outweighs `chosen`, and the bytes leave as UTF-8 so that DecodedText() need
        // not know UTF-16.
        input.bytes = QString(utf16(QByteArrayView(raw).sliced(2))).toUtf8();
        input.encoding = QStringLiteral("UTF-8");
        return input;
    }
    if (!chosen.isEmpty()) {
        input.encoding = chosen;
    } else if (IsUtf8(input.bytes)) {
        input.encoding = QStringLiteral("UTF-8");
    } else {
        // Just this fallback is marked as guessed. Empty input passes the check above as UTF-8.
        input.encoding = QStringLiteral("Windows-1252");
        input.guessed = true;
    }
    return input;
}

} // namespace natport
