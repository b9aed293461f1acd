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

// A value read from an input as a message quotes it: one line, and cut after
// `longest` characters with "..." after it, so that a hostile input's long
// values cannot make its messages grow with every line that names them.
QString QuotedValue(const QString& text, qsizetype longest = 100);

} // namespace natport
