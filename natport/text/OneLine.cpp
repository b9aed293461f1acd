#include "OneLine.h"

namespace natport {

QString OneLine(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return out;
}

} // namespace natport
