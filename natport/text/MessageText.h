#pragma once

#include <QString>

namespace natport {

// Text from an input quoted in a message: line breaks, tabs and other control
// characters as blanks, so that each message stays one line.
QString OnOneLine(QString text);

} // namespace natport
