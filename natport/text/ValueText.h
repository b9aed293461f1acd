#pragma once

#include <QByteArrayView>
#include <QString>

namespace natport {

// How the bytes of one value (a vCard property, a CSV cell) were read.
enum class ValueReading {
    Text,              // in the character set asked for
    ReadAsWindows1252, // not UTF-8, but plainly single-byte text: read as Windows-1252
    Spoiled,           // bytes that belong to no character of the set: not to be stored
};

// One value's bytes as text in `encoding` (a KnownEncoding() name). In a set
// other than UTF-8, bytes that are no character of it make the value Spoiled
// (Windows-1252, ISO-8859-1 and macintosh have a character for every byte).
// In UTF-8, where it is expected (`forced` false) and the bytes are
// not UTF-8, they are single-byte text when no byte sequence in them is or
// begins a UTF-8 character and none is one that Windows-1252 leaves
// undefined, and are read as Windows-1252; otherwise the value is damaged
// UTF-8 (a cut-off character, a stray byte among UTF-8 ones) or text in
// another set (code page 850's "ü" is 0x81) and Spoiled, with `text` showing the bad bytes as
// U+FFFD for a message. With `forced` (the user's --encoding) the bytes are read as that set and
// only Text or Spoiled come back.
ValueReading ReadValueBytes(QByteArrayView bytes, const QString& encoding, bool forced,
                            QString& text);

} // namespace natport
