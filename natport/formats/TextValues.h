#pragma once

#include <QByteArray>
#include <QStringView>

namespace natport {

// A field without the blanks and NUL characters that pad it on the right
// (UnpaddedField()), and also without the blanks it starts with
// (TrimmedField()), as views of it.
QStringView UnpaddedView(QStringView field);
QStringView TrimmedView(QStringView field);

// Text as a TEXT value of iCalendar and vCard, appended in UTF-8: on one
// line as OneLineText() makes it (every control character a blank, a CR LF
// pair one blank), with backslash, comma and semicolon escaped by a
// backslash.
void AppendOneLineValue(QByteArray& out, QStringView text);

} // namespace natport
