#pragma once

#include <QString>

namespace natport {

// Text from an input quoted in a message is one line by the rule of
// fieldtext::OneLineText. Text a server sent (a name, an href, a reason) as a
// message shows it: control characters (the same ones) as \xHH and the characters that turn the
// direction of text (bidi controls) as \uHHHH, so that nothing the server wrote can move the
// cursor, recolour the terminal or disguise the rest of the line; and a value longer than `longest`
// characters cut there, with "..." after it.
QString ServerText(const QString& text, qsizetype longest = 200);

} // namespace natport
