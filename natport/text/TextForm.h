#pragma once

#include "BirthdayRecord.h"
#include "FieldText.h"

#include <QString>

namespace natport {

// Fields shown as the two desktop programs show them.
using fieldtext::NumberText;
using fieldtext::TrimmedField;

// "First Last" from the trimmed names; one of them alone when the other is
// empty, and empty when both are.
QString FullName(const BirthdayRecord& record);

// A field without the blanks (and NUL bytes) that pad it on the right: what
// natport's own files write, so that reading them back gives the same field,
// blanks at its start included.
QString UnpaddedField(const QString& text);

// A number for other programs to read: no leading blank, whole numbers
// without a point, fractions with the fewest digits that read back to the
// same value ("1900", "1.5", "-3", "NaN", "Infinity").
QString PlainNumber(double value);

// Reads what PlainNumber writes (and any decimal number with an optional sign,
// blanks around it allowed). False when the text is anything else.
bool ReadPlainNumber(const QString& text, double& value);

// The value of one hexadecimal digit, either case, or -1.
int HexDigitValue(char c);

// How many characters a text is, counting a character outside the Basic
// Multilingual Plane once, as the data file does.
qsizetype CharacterCount(const QString& text);

} // namespace natport
