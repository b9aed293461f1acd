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
    text = UnpaddedView(text);
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    return text.sliced(start);
}

void AppendOneLineValue(QByteArray& out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x7F) {
            if (c == u'\\' || c == u',' || c == u';')
                out += '\\';
            out += char(c);
        } else if (fieldtext::IsControlCharacter(QChar(c))) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += ' ';
        } else {
            // A run of other characters, so that a pair of surrogates is
            // never split.
            qsizetype end = i + 1;
            while (end < text.size() && text[end].unicode() >= 0x80 &&
                   !fieldtext::IsControlCharacter(text[end]))
                ++end;
            out += text.sliced(i, end - i).toUtf8();
            i = end - 1;
        }
    }
}

} // namespace natport
