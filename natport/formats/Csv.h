#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace natport {

// Comma-separated values as RFC 4180 has them: records ended by CR LF, a field
// in double quotes when it holds a comma, a double quote, a CR or a LF, and a
// double quote inside a quoted field written twice.
QByteArray CsvRecord(const QStringList& fields);

// A text cell as a spreadsheet should show it: one that begins with "=",
// "+", "-", "@", a tab or a CR would be taken for a formula, so it gets an
// apostrophe before it (what spreadsheets show as the text itself); so does a
// cell that is already apostrophes before such a character, so that
// FromSpreadsheetCell() gives back every text whole.
QString SpreadsheetCell(const QString& text);
// The reverse: one apostrophe before apostrophes and such a character is
// taken off; any other apostrophe ("'t Hooft") stays.
QString FromSpreadsheetCell(const QString& cell);

// One record of a CSV input as the bytes of its fields, before they are read
// in a character set: the separators, quotes and line ends are ASCII in every
// set natport reads, so the fields are found first and each is then read as
// text alone.
struct CsvRawRecord
{
    int line = 0; // the line on which the record starts, from 1
    QList<QByteArray> fields;
};

// Reads CSV records from lines given one at a time, holding one record: a
// quoted field may go on over line breaks (which it keeps), empty lines are
// passed over.
class CsvRecords
{
public:
    // The next line without its end, the end ("\r\n", "\n", "\r", or empty
    // for a last line without one), and whether it was cut for its length.
    using NextLine = std::function<bool(QByteArray& line, QByteArray& end, bool& cut)>;
    // The longest record read; a quoted field that goes on beyond it is
    // taken for one whose closing quote is missing.
    static constexpr qsizetype MaxRecord = qsizetype(4) << 20;

    enum class Got {
        Record,  // `record` holds the next record
        Damaged, // a record that cannot be read; `why` says where and why; the next
                 // record starts on the next line
        End,
        Failed, // the rest of the input cannot be read as CSV; `why` says why
    };

    CsvRecords(NextLine nextLine, char separator)
        : m_nextLine(std::move(nextLine)), m_separator(separator)
    {
    }
    Got next(CsvRawRecord& record, QString& why);

private:
    NextLine m_nextLine;
    char m_separator;
    int m_line = 0;
};

} // namespace natport
