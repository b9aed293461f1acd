/*
 * Finds out which encoding a name means and turns bytes in it into text. KnownEncoding() gives a
 * name its settled spelling, IsAsciiCompatible() tells whether ASCII bytes keep their meaning in
 * it, and DecodeText() does the decoding. Four encodings have branches of their own there; the
 * others go through an ICU converter opened for the one call and closed before it returns.
 * DecodeText() compares spellings exactly, so it should be given names as KnownEncoding() returns
 * them.
 */
#include "text/InputText.h"

#include "Cp1252.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <iterator>

namespace natport {
namespace {

// Mac Roman through ICU's converter: every byte is a character there.
QString MacRomanText(QByteArrayView bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* mac = ucnv_open("macintosh", &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    // Room for two units a byte and the closing null ICU writes; truncate() then cuts to the
    // length it reports.
    QString out(bytes.size() * 2 + 1, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(mac, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                    bytes.data(), int32_t(bytes.size()), &status);
    ucnv_close(mac);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    out.truncate(n);
    return out;
}

// The names natport reads without ICU, by their key (small letters, no
// hyphens, underscores or blanks).
QString OwnEncoding(const QString& key)
{
    if (key == u"utf8")
        return QStringLiteral("UTF-8");
    // The ASCII names share the Windows-1252 reading, which agrees with ASCII below 0x80.
    if (key == u"windows1252" || key == u"cp1252" || key == u"usascii" || key == u"ascii")
        return QStringLiteral("Windows-1252");
    if (key == u"iso88591" || key == u"latin1" || key == u"l1")
        return QStringLiteral("ISO-8859-1");
    if (key == u"macintosh" || key == u"mac" || key == u"macroman" || key == u"xmacroman")
        return QStringLiteral("macintosh");
    return {};
}

// "ISO_8859-1" and "iso 8859 1" both become "iso88591".
QString Key(const QString& name)
{
    QString key;
    for (const QChar c : name) {
        if (c != u'-' && c != u'_' && c != u' ')
            key += c.toLower();
    }
    return key;
}

// ICU's converter for a name it knows, with every byte sequence that is no
// character of the set an error instead of a substitute; nullptr otherwise.
UConverter* OpenConverter(const QString& name)
{
    const QByteArray latin = name.trimmed().toLatin1();
    if (latin.isEmpty() || latin.size() > 100)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(latin.constData(), &status);
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        ucnv_close(converter);
        return nullptr;
    }
    return converter;
}

} // namespace

QString KnownEncoding(const QString& name)
{
    if (const QString own = OwnEncoding(Key(name)); !own.isEmpty())
        return own;
    // ICU may know the name as an alias: "csISOLatin1" has the MIME name ISO-8859-1, which the
    // second OwnEncoding() call below maps to natport's own spelling.
    UConverter* converter = OpenConverter(name);
    if (!converter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const char* icuName = ucnv_getName(converter, &status);
    QString chosen;
    if (U_SUCCESS(status)) {
        // The MIME name is preferred, then the IANA one; ICU's internal name serves only when
        // neither is found.
        for (const char* standard : {"MIME", "IANA"}) {
            UErrorCode s = U_ZERO_ERROR;
            const char* alias = ucnv_getStandardName(icuName, standard, &s);
            if (U_SUCCESS(s) && alias) {
                chosen = QString::fromLatin1(alias);
                break;
            }
        }
        if (chosen.isEmpty())
            chosen = QString::fromLatin1(icuName);
    }
    // The converter owns its name: asked before it goes.
    const bool utf8 = U_SUCCESS(status) && icuName && QByteArrayView(icuName) == "UTF-8";
    ucnv_close(converter);
    if (const QString own = OwnEncoding(Key(chosen)); !own.isEmpty())
        return own;
    if (utf8)
        return QStringLiteral("UTF-8");
    return chosen;
}

bool IsAsciiCompatible(const QString& encoding)
{
    if (!OwnEncoding(Key(encoding)).isEmpty())
        return true;
    UConverter* converter = OpenConverter(encoding);
    if (!converter)
        return false;
    // Sets that shift between modes with ASCII bytes: there an ASCII byte
    // may be half of another character.
    const UConverterType type = ucnv_getType(converter);
    if (type == UCNV_ISO_2022 || (type >= UCNV_LMBCS_1 && type <= UCNV_LMBCS_LAST) ||
        type == UCNV_HZ || type == UCNV_SCSU || type == UCNV_ISCII || type == UCNV_UTF7 ||
        type == UCNV_BOCU1 || type == UCNV_IMAP_MAILBOX) {
        ucnv_close(converter);
        return false;
    }
    static const char probe[] = "\t\r\n !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    const QString text = QString::fromLatin1(probe);
    char out[256];
    UErrorCode status = U_ZERO_ERROR;
    // The 98 probe characters must come out as the same 98 bytes. UTF-16 takes at least 196 and so
    // differs; UTF-32 needs 392 or more, which overflows `out` and fails.
    const int32_t n =
        ucnv_fromUChars(converter, out, sizeof out, reinterpret_cast<const UChar*>(text.utf16()),
                        int32_t(text.size()), &status);
    ucnv_close(converter);
    // The status is tested first: after an overflow `n` is the length needed, more than `out`
    // holds.
    return U_SUCCESS(status) && QByteArrayView(out, n) == QByteArrayView(probe);
}

bool IsUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is turned into a QString, so hasError() means nothing
    // before this.
    const QString ignored = utf8(bytes);
    return !utf8.hasError();
}

QString DecodedText(QByteArrayView bytes, const QString& encoding)
{
    QString text;
    DecodeText(bytes, encoding, text);
    return text;
}

bool DecodeText(QByteArrayView bytes, const QString& encoding, QString& text)
{
    if (encoding == u"ISO-8859-1") {
        text = QString::fromLatin1(bytes);
        return true;
    }
    if (encoding == u"Windows-1252") {
        text = cp1252::toUnicode(bytes);
        return true;
    }
    if (encoding == u"macintosh") {
        text = MacRomanText(bytes);
        return true;
    }
    if (encoding == u"UTF-8") {
        // ConvertInitialBom keeps a byte order mark as U+FEFF in the text instead of skipping it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        text = utf8(bytes);
        return !utf8.hasError();
    }
    UConverter* converter = OpenConverter(encoding);
    if (!converter) {
        // One U+FFFD for each byte, so the text is as long as the input.
        text = QString(bytes.size(), QChar::ReplacementCharacter);
        return false;
    }
    // Decoded in turns: at each byte sequence that is no character, a U+FFFD
    // stands for it in `text` and the rest is read on.
    text.clear();
    text.reserve(bytes.size());
    const char* source = bytes.data();
    const char* const end = source + bytes.size();
    bool whole = true;
    UChar chunk[1024];
    while (true) {
        UChar* target = chunk;
        const char* const from = source;
        UErrorCode status = U_ZERO_ERROR;
        // The whole input is at hand, so flush is true and a sequence cut off at the end is an
        // error.
        ucnv_toUnicode(converter, &target, chunk + std::size(chunk), &source, end, nullptr, true,
                       &status);
        text.append(reinterpret_cast<const QChar*>(chunk), target - chunk);
        // A full chunk is no error: ICU keeps its place, and 3000 units come in turns of 1024,
        // 1024 and 952.
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(status)) {
            whole = false;
            text += QChar::ReplacementCharacter;
            // Clears what the converter held of the bad sequence; `source` already stands after
            // it.
            ucnv_reset(converter);
            // Goes on only while bytes remain and this turn read or wrote something, so the loop
            // cannot run for ever.
            if (source < end && (source > from || target > chunk))
                continue;
        }
        break;
    }
    ucnv_close(converter);
    return whole;
}

QString Utf8Text(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

} // namespace natport
