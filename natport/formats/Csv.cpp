/*
 * Writes CSV records, reads them back as raw bytes, and marks cells that a spreadsheet would take
 * for formulas. CsvRecord() does not call SpreadsheetCell(), so a caller that wants the apostrophe
 * adds it to the field first. CsvRecords::next() pulls lines from its callback, walks one record
 * field by field and counts lines for its messages. After Damaged, the next call goes on with the
 * following line; a quoted field that is never closed gives Failed instead, as the start of the
 * next record is then unknown.
 */
#include "formats/Csv.h"

namespace natport {
namespace {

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

// The text "'=1" goes out as "''=1" and comes back as "'=1". Testing what follows the first
// apostrophe leaves a cell such as "'abc" as it is.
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

CsvRecords::Got CsvRecords::next(CsvRawRecord& record, QString& why)
{
    record = CsvRawRecord();
    QByteArray line;
    QByteArray end;
    bool cut = false;
    do {
        if (!m_nextLine(line, end, cut))
            return Got::End;
        ++m_line;
    } while (line.isEmpty());
    record.line = m_line;

    qsizetype size = 0;
    qsizetype i = 0;
    // Passes over the rest of the record's line.
    const auto damaged = [&](const QString& reason) {
        // m_line is the line where the damage was met, which is later than record.line when a
        // quoted field went over line breaks before it.
        why = QStringLiteral("line %1: %2").arg(m_line).arg(reason);
        return Got::Damaged;
    };
    if (cut)
        return damaged(QStringLiteral("it is longer than a line can be"));
    while (true) {
        QByteArray field;
        if (i < line.size() && line[i] == '"') {
            // m_line moves on with the field, so the line of the opening quote is kept for the
            // messages.
            const int opened = m_line;
            ++i;
            while (true) {
                if (i >= line.size()) {
                    // The field goes on after the line break.
                    field += end;
                    // Each line is counted as the field leaves it, so size covers all quoted
                    // fields of the record but not yet the line fetched next.
                    size += line.size() + end.size();
                    if (end.isEmpty() || !m_nextLine(line, end, cut)) {
                        why = QStringLiteral("line %1: a quoted field is never closed").arg(opened);
                        return Got::Failed;
                    }
                    ++m_line;
                    i = 0;
                    if (cut || size > MaxRecord) {
                        why = QStringLiteral("line %1: a quoted field is never closed (it goes on "
                                             "beyond %2 MiB)")
                                  .arg(opened)
                                  .arg(MaxRecord >> 20);
                        return Got::Failed;
                    }
                    continue;
                }
                if (line[i] == '"') {
                    // A doubled quote is looked for before a closing one: "a""b" in the input
                    // gives a"b.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != m_separator)
                return damaged(QStringLiteral("text after the closing quote of a field"));
        } else {
            const qsizetype start = i;
            while (i < line.size() && line[i] != m_separator) {
                if (line[i] == '"')
                    return damaged(
                        QStringLiteral("a double quote inside a field that is not in double "
                                       "quotes"));
                ++i;
            }
            field = line.mid(start, i - start);
        }
        record.fields.append(field);
        // The end is tested before the separator is skipped: with a comma as separator, "a," goes
        // round once more and gives a second, empty field.
        if (i >= line.size())
            return Got::Record;
        ++i; // the separator
    }
}

} // namespace natport
