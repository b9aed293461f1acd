#pragma once

#include <QString>

namespace natport {

// A text for a line of its own: every control character (tab, CR, LF, the
// other C0 and C1 codes, DEL) becomes a blank, a CR LF pair one blank. Line-based readers split or
// skip a line at a raw line break, and a tab breaks a table's columns.
QString OneLine(const QString& text);

} // namespace natport
