#pragma once

// How record fields are shown and read back as text, for every program
// (Qt Core only).

#include <QDate>
#include <QLocale>
#include <QString>

namespace fieldtext {

// A number as text: one leading blank when it is not negative, a minus sign
// there when it is; whole numbers without a decimal point (" 1900", "-3",
// " 1.5").
QString NumberText(double value);

// Leading blanks skipped, then an optional sign, digits and a decimal point
// with digits; reading stops at the first character that cannot continue the
// number. No number at the start reads as 0 ("12th" is 12, "x" is 0).
double LeadingNumber(const QString& text);

// The field without its leading and trailing blanks; blanks inside stay. NUL
// characters at the end count as trailing blanks.
QString TrimmedField(const QString& text);

// A text for a line of its own, the one rule of every program: every control
// character (tab, CR, LF, NUL and the other C0 codes, DEL, the C1 codes with
// the bytes Windows-1252 leaves undefined) becomes a blank, and a CR LF pair,
// one line break, one blank. A label then shows no box for a code and a screen
// reader hears the whole text; a line-based reader gets one line, a table
// keeps its columns.
QString OneLineText(const QString& text);
// The characters that rule turns into blanks: C0, DEL and C1 (Unicode's "Cc").
bool IsControlCharacter(QChar c);

// "d mmmm, yyyy." with the full month name of the locale: "20 December, 2026.".
QString DateText(const QDate& date, const QLocale& locale = QLocale());

} // namespace fieldtext
