/*
 * Makes text from outside fit for a one-line message, cut after a given length without splitting a
 * surrogate pair. ServerText() escapes unit by unit, while QuotedValue() leaves the flattening to
 * OneLineText().
 */
#include "text/MessageText.h"

#include "FieldText.h"

namespace natport {
namespace {

bool TurnsDirection(char16_t c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString Hex(char16_t c, int digits)
{
    return QString::number(c, 16).toUpper().rightJustified(digits, u'0');
}

} // namespace

QString ServerText(const QString& text, qsizetype longest)
{
    QString shown;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Tested before the next character is added, so a text of exactly `longest` characters
        // gets no dots. An escape or a surrogate pair counts as one.
        if (kept == longest)
            return shown + QStringLiteral("...");
        const char16_t c = text[i].unicode();
        if (fieldtext::IsControlCharacter(text[i]))
            shown += QStringLiteral("\\x") + Hex(c, 2);
        else if (TurnsDirection(c) || c == 0x2028 || c == 0x2029)
            shown += QStringLiteral("\\u") + Hex(c, 4);
        else if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            shown += text.mid(i++, 2);
        else
            shown += text[i];
        ++kept;
    }
    return shown;
}

QString QuotedValue(const QString& text, qsizetype longest)
{
    if (text.size() <= longest)
        return fieldtext::OneLineText(text);
    qsizetype end = longest;
    // A cut between the two halves of a surrogate pair moves back by one unit.
    if (text[end - 1].isHighSurrogate())
        --end;
    return fieldtext::OneLineText(text.left(end)) + QStringLiteral("...");
}

} // namespace natport
