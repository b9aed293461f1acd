#include "formats/Csv.h"

namespace natport {
namespace {

// How many characters the line break at `i` takes: CR LF 2, LF or a CR alone
// (classic Mac OS, Excel for Mac) 1, none 0.
int LineBreakAt(const QString& text, qsizetype i)
{
    if (i >= text.size())
        return 0;
    if (text[i] == u'\n')
        return 1;
    if (text[i] == u'\r')
        return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
    return 0;
}

bool StartsAFormula(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Whether the text is apostrophes, none or more, and then a character that
// starts a formula.
bool NeedsApostrophe(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    return i < text.size() && StartsAFormula(text[i]);
}

} // namespace

QString SpreadsheetCell(const QString& text)
{
    return NeedsApostrophe(text) ? u'\'' + text : text;
}

QString FromSpreadsheetCell(const QString& cell)
{
    return cell.startsWith(u'\'') && NeedsApostrophe(cell.mid(1)) ? cell.mid(1) : cell;
}

QByteArray CsvRecord(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        const QString& f = fields[i];
        const bool quote =
            f.contains(u',') || f.contains(u'"') || f.contains(u'\r') || f.contains(u'\n');
        if (quote)
            line += u'"' + QString(f).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else
            line += f;
    }
    line += QStringLiteral("\r\n");
    return line.toUtf8();
}

bool ParseCsv(const QString& text, QList<CsvRow>& rows, QString& error, QChar separator)
{
    rows.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    while (i < n) {
        CsvRow row;
        row.line = line;
        // An empty line is no record.
        if (const int lineBreak = LineBreakAt(text, i)) {
            i += lineBreak;
            ++line;
            continue;
        }
        bool endOfRecord = false;
        while (!endOfRecord) {
            QString field;
            if (i < n && text[i] == u'"') {
                const int opened = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text[i] == u'"') {
                        if (i + 1 < n && text[i + 1] == u'"') {
                            field += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    // CR LF counts once, at its LF.
                    if (LineBreakAt(text, i) == 1)
                        ++line;
                    field += text[i++];
                }
                if (!closed) {
                    error = QStringLiteral("line %1: a quoted field is never closed").arg(opened);
                    return false;
                }
                if (i < n && text[i] != separator && LineBreakAt(text, i) == 0) {
                    error = QStringLiteral("line %1: text after the closing quote of a field")
                                .arg(line);
                    return false;
                }
            } else {
                while (i < n && text[i] != separator && LineBreakAt(text, i) == 0) {
                    if (text[i] == u'"') {
                        error = QStringLiteral("line %1: a double quote inside a field that is "
                                               "not in double quotes")
                                    .arg(line);
                        return false;
                    }
                    field += text[i++];
                }
            }
            row.fields.append(field);
            if (i >= n) {
                endOfRecord = true;
            } else if (text[i] == separator) {
                ++i;
            } else {
                i += LineBreakAt(text, i);
                ++line;
                endOfRecord = true;
            }
        }
        rows.append(row);
    }
    return true;
}

} // namespace natport
