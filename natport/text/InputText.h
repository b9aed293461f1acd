#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace natport {

// The character sets natport reads other tools' files in, by their usual
// names: "UTF-8", "Windows-1252", "ISO-8859-1" and "macintosh" (Mac Roman,
// also "mac", "macroman", "x-mac-roman"; US-ASCII is read as
// Windows-1252, which holds it). `name` is matched without regard to case,
// hyphens, underscores and blanks ("utf8", "cp1252", "latin1" too). Empty when
// the name is none of them.
QString KnownEncoding(const QString& name);

// Whether the bytes are valid UTF-8.
bool IsUtf8(QByteArrayView bytes);

// The bytes as text in one of the KnownEncoding() names.
QString DecodedText(QByteArrayView bytes, const QString& encoding);

// UTF-8 bytes from inside an input as text. Only the input's first character
// can be its byte order mark, and that is taken off where the input is read,
// so a U+FEFF that opens these bytes is text, as it is anywhere else in them.
QString Utf8Text(QByteArrayView bytes);

// An input file's bytes and the character set its text is read in.
struct InputBytes
{
    QByteArray bytes;
    QString encoding;     // a KnownEncoding() name
    bool guessed = false; // not UTF-8, so taken as Windows-1252
};

// Takes a byte order mark off (a UTF-16 file becomes UTF-8) and settles the
// character set: `chosen` when given, else UTF-8 when the bytes are valid
// UTF-8, else Windows-1252, the data file's own character set.
InputBytes PreparedInput(const QByteArray& raw, const QString& chosen = {});

} // namespace natport
