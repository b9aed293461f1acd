#include "text/ValueText.h"

#include "text/InputText.h"

#include <QStringDecoder>

namespace natport {
namespace {

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The length a UTF-8 lead byte announces; 0 for a byte that begins nothing.
int SequenceLength(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// Whether a lead byte is followed by at least one continuation byte, whole
// or cut off: what UTF-8 text, and hardly ever single-byte text, holds.
bool HoldsUtf8Sequence(QByteArrayView bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (SequenceLength(b) >= 2 && IsContinuation(static_cast<unsigned char>(bytes[i + 1])))
            return true;
    }
    return false;
}

// The bytes Windows-1252 has no character for: text that holds one is in
// another set (the ü of code page 850 is 0x81).
bool HoldsUndefinedInWindows1252(QByteArrayView bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return true;
    }
    return false;
}

} // namespace

ValueReading ReadValueBytes(QByteArrayView bytes, const QString& encoding, bool forced,
                            QString& text)
{
    if (encoding != u"UTF-8")
        return DecodeText(bytes, encoding, text) ? ValueReading::Text : ValueReading::Spoiled;
    // A U+FEFF opening a value is text (see Utf8Text()).
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    text = utf8(bytes);
    if (!utf8.hasError())
        return ValueReading::Text;
    if (forced || HoldsUtf8Sequence(bytes) || HoldsUndefinedInWindows1252(bytes))
        return ValueReading::Spoiled;
    text = DecodedText(bytes, QStringLiteral("Windows-1252"));
    return ValueReading::ReadAsWindows1252;
}

} // namespace natport
