#pragma once

#include <QByteArray>
#include <QString>

// Text in the data file is Windows-1252, one byte per character, on every
// platform. It differs from Latin-1 only in 0x80..0x9F, so a small table of our
// own does the conversion without relying on the toolkit's codecs.
namespace cp1252 {

// The text in its nearestForm() (Transliteration.h): composed, and what
// Windows-1252 lacks in Latin letters, so that every writer stores "Łukasz"
// as "Lukasz" and "Щукин" as "Shchukin". A character without any such form
// is stored as '?'.
QByteArray fromUnicode(QStringView text);

// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined map to the control characters of the same value, so any byte read
// from a file is written back unchanged.
QString toUnicode(QByteArrayView bytes);

} // namespace cp1252
