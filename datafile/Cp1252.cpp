/*
 * Converts text to and from one byte a character. Both directions share one table for 0x80..0x9F,
 * searched by value when writing and indexed by byte when reading; the other bytes equal their
 * code points.
 */
#include "Cp1252.h"

#include "Transliteration.h"

#include <QList>

#include <array>

namespace {

// Unicode code points of bytes 0x80..0x9F.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char toByte(char32_t cp)
{
    // Code points 0x80..0x9F have to go through the table: U+20AC is found at index 0 and gives
    // 0x80, U+0081 at index 1 gives 0x81, and U+0080, which is not in it, gives '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

namespace cp1252 {

QByteArray fromUnicode(QStringView text)
{
    if (heldAsLatin1(text)) {
        QByteArray out(text.size(), Qt::Uninitialized);
        char* to = out.data();
        for (const QChar c : text)
            *to++ = static_cast<char>(c.unicode());
        return out;
    }
    QByteArray out;
    out.reserve(text.size());
    // Taken as whole code points, so a surrogate pair yields one byte, not two.
    for (char32_t cp : nearestForm(text.toString()).toUcs4())
        out.append(toByte(cp));
    return out;
}

QString toUnicode(QByteArrayView bytes)
{
    // Filled in place: every record read decodes five fields.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative, and without this cast they would
        // miss the range test and the table.
        const auto b = static_cast<unsigned char>(c);
        *to++ = b >= 0x80 && b < 0xA0 ? kHighTable[b - 0x80] : char16_t(b);
    }
    return out;
}

} // namespace cp1252
