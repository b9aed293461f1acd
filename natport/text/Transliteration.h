#pragma once

#include <QString>

namespace natport {

// The text, composed (a letter followed by a combining accent becomes the
// one character), with each character that Windows-1252 cannot hold replaced by the
// nearest one it can where there is one: a letter without the accent that
// Windows-1252 lacks ("ş" is "s", "ễ" is "ê"), a few letters that have no
// accent to take off ("ł" is "l", "đ" is "d"), and compatibility forms
// ("ﬁ" is "fi"). Characters without a near form (Cyrillic, Chinese) stay as
// they are, for the data file to store as "?".
QString NearestWindows1252(const QString& text);

} // namespace natport
