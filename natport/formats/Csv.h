#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

// Comma-separated values as RFC 4180 has them: records ended by CR LF, a field
// in double quotes when it holds a comma, a double quote, a CR or a LF, and a
// double quote inside a quoted field written twice.
QByteArray CsvRecord(const QStringList& fields);

struct CsvRow
{
    int line = 0; // the line on which the record starts, from 1
    QStringList fields;
};

// A text cell as a spreadsheet should show it: one that begins with "=",
// "+", "-", "@", a tab or a CR would be taken for a formula, so it gets an
// apostrophe before it (what spreadsheets show as the text itself); so does a
// cell that is already apostrophes before such a character, so that
// FromSpreadsheetCell() gives back every text whole.
QString SpreadsheetCell(const QString& text);
// The reverse: one apostrophe before apostrophes and such a character is
// taken off; any other apostrophe ("'t Hooft") stays.
QString FromSpreadsheetCell(const QString& cell);

// Reads CSV text. Records may end in CR LF, LF or CR alone; a quoted field may
// hold line breaks; a final line break is optional; empty lines are skipped.
// False, with `error` saying where and what, on a quote that is never closed
// or text after a closing quote. `separator` stands between fields: a comma,
// or the semicolon or tab that spreadsheets use where the comma is the
// decimal sign.
bool ParseCsv(const QString& text, QList<CsvRow>& rows, QString& error, QChar separator = u',');

} // namespace natport
