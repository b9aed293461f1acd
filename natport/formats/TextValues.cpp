/*
 * Trims padded fields without copying them and writes text as escaped one-line UTF-8. The two
 * trimming functions return views into the caller's text, so that text must outlive the result.
 * The writer appends to a buffer that the caller may already have partly filled.
 */
#include "formats/TextValues.h"

#include "FieldText.h"

#include <QString>

namespace natport {

QStringView UnpaddedView(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\0'))
        --end;
    return text.first(end);
}

QStringView TrimmedView(QStringView text)
{
    // The right side goes first, so a field of nothing but padding is already empty here. On the
    // left only blanks are dropped; a leading NUL stays and ends the loop.
    text = UnpaddedView(text);
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    return text.sliced(start);
}

void AppendOneLineValue(QByteArray& out, QStringView text)
{
    // Written in place: at most three octets for each unit (an escaped
    // character takes two, a pair of surrogates four).
    const qsizetype start = out.size();
    // Grown once to the worst case, before the pointer is taken: growing later could move the
    // buffer and leave `to` dangling.
    out.resize(start + 3 * text.size());
    char* to = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x7F) {
            if (c == u'\\' || c == u',' || c == u';')
                *to++ = '\\';
            *to++ = char(c);
        } else if (fieldtext::IsControlCharacter(QChar(c))) {
            // The LF is skipped here, so "a\r\nb" becomes "a b" with one blank.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            *to++ = ' ';
        } else if (c < 0x800) {
            *to++ = char(0xC0 | (c >> 6));
            *to++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            // Takes both units: D83D DE00 is U+1F600, written as F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, text[++i].unicode());
            *to++ = char(0xF0 | (u >> 18));
            *to++ = char(0x80 | ((u >> 12) & 0x3F));
            *to++ = char(0x80 | ((u >> 6) & 0x3F));
            *to++ = char(0x80 | (u & 0x3F));
        } else {
            // A surrogate without its other half is no character: U+FFFD,
            // as QString::toUtf8() writes it.
            const char32_t u = QChar::isSurrogate(c) ? 0xFFFD : c;
            *to++ = char(0xE0 | (u >> 12));
            *to++ = char(0x80 | ((u >> 6) & 0x3F));
            *to++ = char(0x80 | (u & 0x3F));
        }
    }
    // Cuts off the unused part of the estimate: "é" reserves three octets and writes two.
    out.resize(to - out.constData());
}

} // namespace natport
