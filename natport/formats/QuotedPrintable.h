#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace natport {

// Undoes quoted-printable encoding: "=XX" (two hexadecimal digits) is that
// byte, "=" at the end of a line is a soft line break and goes with the line
// break, and anything else, a lone "=" included, stays as it is.
QByteArray QuotedPrintableDecoded(QByteArrayView text);

} // namespace natport
