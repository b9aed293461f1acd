#pragma once

#include <QByteArray>
#include <QString>

// Text in the data file is Windows-1252, one byte per character, on every
// platform. It differs from Latin-1 only in 0x80..0x9F, so a small table of our
// own does the conversion without relying on the toolkit's codecs.
namespace cp1252 {

// The text is composed first (Unicode NFC), so a letter typed as a base letter
// and a combining accent is stored as the one character it makes. A character
// that Windows-1252 cannot hold is stored as '?'.
QByteArray fromUnicode(QStringView text);

// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined map to the control characters of the same value, so any byte read
// from a file is written back unchanged.
QString toUnicode(QByteArrayView bytes);

} // namespace cp1252
