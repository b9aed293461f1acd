#pragma once

#include "BirthdayRecord.h"

#include <QString>

namespace natport {

// A field without its leading and trailing blanks; blanks inside stay.
QString Trimmed(const QString& field);

// "First Last" from the trimmed names; one of them alone when the other is
// empty, and empty when both are.
QString FullName(const BirthdayRecord& record);

// A number the way the two desktop programs show it: a leading blank (or a
// minus sign) and the digits, whole numbers without a point (" 1900", " 1.5").
QString NumberText(double value);

// A number for other programs to read: no leading blank, whole numbers
// without a point, fractions with the fewest digits that read back to the
// same value ("1900", "1.5", "-3", "NaN", "Infinity").
QString PlainNumber(double value);

// Reads what PlainNumber writes (and any decimal number with an optional sign,
// blanks around it allowed). False when the text is anything else.
bool ReadPlainNumber(const QString& text, double& value);

// How many characters a text is, counting a character outside the Basic
// Multilingual Plane once, as the data file does.
qsizetype CharacterCount(const QString& text);

} // namespace natport
