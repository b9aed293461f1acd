#include "OneLine.h"

namespace natport {

QString OneLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.category() != QChar::Other_Control) {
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
