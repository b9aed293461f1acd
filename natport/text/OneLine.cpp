#include "text/OneLine.h"

namespace natport {
namespace {

// The control characters: C0, DEL and C1, which are all of Unicode's "Cc".
bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

} // namespace

QString OneLine(const QString& text)
{
    // Most texts have nothing to change, and are given back as they are.
    qsizetype first = 0;
    while (first < text.size() && !IsControl(text[first]))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.left(first);
    out.reserve(text.size());
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!IsControl(c)) {
            out += c;
            continue;
        }
        // A CR LF pair is one line break, and one blank.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        out += u' ';
    }
    return out;
}

} // namespace natport
