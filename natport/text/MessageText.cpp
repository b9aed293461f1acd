#include "text/MessageText.h"

namespace natport {

QString OnOneLine(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return text;
}

} // namespace natport
