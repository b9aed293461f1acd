#pragma once

#include "formats/VCard.h"

#include <QString>

namespace natport {

// vCard files as older phones write them: a value in quoted-printable
// (ENCODING=QUOTED-PRINTABLE, or the bare parameter) may end a line in "=",
// a soft line break, and go on at the start of the next line. Each such break
// becomes a folded line, so that the card reads as one property per line and
// keeps its line numbers. `text` holds one character per byte of the file.
QString JoinedSoftLineBreaks(const QString& text);

// What reading a value's bytes as text found out.
struct VCardTextReading
{
    bool usedFallback = false;  // non-ASCII bytes read in the file's own character set
    bool notAsDeclared = false; // bytes that were not the UTF-8 they were said to be
    QString unknownCharset;     // a CHARSET natport does not know, read as the file is
};

// A property's value as text, escapes still in: its quoted-printable undone,
// then its bytes read in its CHARSET, or in `fileEncoding` when it has none.
// Bytes that are not valid UTF-8 where UTF-8 is expected are read as
// Windows-1252. `p.value` holds one character per byte.
QString VCardValueText(const VCardProperty& p, const QString& fileEncoding,
                       VCardTextReading& reading);

} // namespace natport
