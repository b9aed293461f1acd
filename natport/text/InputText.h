#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace natport {

// The name natport uses for a character set that a file or the user names.
// "UTF-8", "Windows-1252", "ISO-8859-1" and "macintosh" (Mac Roman, also
// "mac", "macroman", "x-mac-roman"; US-ASCII is read as Windows-1252, which
// holds it) are matched without regard to case, hyphens, underscores and
// blanks ("utf8", "cp1252", "latin1" too); any other name ICU's converters
// know by one of their aliases ("KOI8-R", "cp1251", "Shift_JIS", "GB2312",
// "IBM850", "UTF-16LE") gives that set's MIME name, else its IANA one, else
// ICU's own. Empty when no converter has the name.
QString KnownEncoding(const QString& name);

// Whether the character set writes the ASCII letters, digits, signs, tabs
// and line ends as ASCII, one byte each, and an ASCII byte always means that
// character, so that a file in it can be parted into lines and fields before
// its values are read, and a value of ASCII bytes is ASCII text. False for
// UTF-16, UTF-32, the EBCDIC sets and those that shift between modes with
// ASCII bytes (ISO-2022-JP, HZ, UTF-7), whose files are read whole through
// the converter instead.
bool IsAsciiCompatible(const QString& encoding);

// Whether the bytes are valid UTF-8.
bool IsUtf8(QByteArrayView bytes);

// The bytes as text in one of the KnownEncoding() names.
QString DecodedText(QByteArrayView bytes, const QString& encoding);
// The same, false when the bytes hold a sequence that is no character of
// that set (then `text` shows it as U+FFFD). Windows-1252, ISO-8859-1 and
// macintosh give every byte a character.
bool DecodeText(QByteArrayView bytes, const QString& encoding, QString& text);

// UTF-8 bytes from inside an input as text. Only the input's first character
// can be its byte order mark, and that is taken off where the input is read,
// so a U+FEFF that opens these bytes is text, as it is anywhere else in them.
QString Utf8Text(QByteArrayView bytes);

} // namespace natport
