#pragma once

#include "formats/VCard.h"

#include <QByteArray>
#include <QString>

namespace natport {

// Whether the name and parameters of a content line (one character per byte)
// ask for quoted-printable: ENCODING=QUOTED-PRINTABLE, or the bare parameter.
bool StartsQuotedPrintable(const QByteArray& line);

// Whether a property's value is in quoted-printable.
bool IsQuotedPrintable(const VCardProperty& p);

// Whether a quoted-printable line ends in a soft line break: "=" at its end,
// maybe followed by blanks or tabs (padding that mail programs add). The
// break, padding included, is taken off `line`.
bool TakeSoftLineBreak(QByteArray& line);

// Whether a property's value is in base64: ENCODING=BASE64 or ENCODING=B.
bool IsBase64(const VCardProperty& p);

// A property's value as bytes: `p.value` holds one character per byte; its
// quoted-printable or base64 is undone (blanks and line breaks inside base64
// ignored). False when base64 does not decode; `bytes` is then empty.
bool VCardValueBytes(const VCardProperty& p, QByteArray& bytes);

} // namespace natport
