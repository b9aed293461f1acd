#pragma once

#include <QString>

namespace cp1252 {

// The text in the nearest form that Windows-1252 can hold, as every writer
// of the data file stores it. The text is composed first (a letter followed
// by a combining accent becomes the one character). Then each run of
// characters that Windows-1252 lacks is written in Latin letters:
// - Latin letters lose the accents Windows-1252 does not have, from the last
//   on ("ễ" is "ê", "ş" is "s"), or take their plain form ("ł" is "l", "ﬁ"
//   is "fi");
// - other scripts are transliterated by ICU: Cyrillic by the BGN/PCGN rules
//   ("Щукин" is "Shchukin"), the rest by ICU's Any-Latin ("Ελένη" is
//   "Elene"), in plain letters; a script without capitals gets one at each
//   word ("王小明" is "Wang Xiao Ming").
// What has no Latin form at all stays as it is, for the encoding to store as
// "?". Text that Windows-1252 holds comes back unchanged.
QString nearestForm(const QString& text);

// Whether Windows-1252 holds the character (one byte per character).
bool holds(char32_t codePoint);

// Whether every character of the text is one of Latin-1's letters and signs
// (U+0000..U+007F, U+00A0..U+00FF): such text is composed already, and
// Windows-1252 holds it byte for byte.
bool heldAsLatin1(QStringView text);

} // namespace cp1252
