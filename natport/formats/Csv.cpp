#include "formats/Csv.h"

namespace natport {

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
        if (text[i] == u'\n' || (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')) {
            i += text[i] == u'\r' ? 2 : 1;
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
                    if (text[i] == u'\n')
                        ++line;
                    field += text[i++];
                }
                if (!closed) {
                    error = QStringLiteral("line %1: a quoted field is never closed").arg(opened);
                    return false;
                }
                if (i < n && text[i] != separator && text[i] != u'\n' &&
                    !(text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')) {
                    error = QStringLiteral("line %1: text after the closing quote of a field")
                                .arg(line);
                    return false;
                }
            } else {
                while (i < n && text[i] != separator && text[i] != u'\n' &&
                       !(text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')) {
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
                i += text[i] == u'\r' ? 2 : 1;
                ++line;
                endOfRecord = true;
            }
        }
        rows.append(row);
    }
    return true;
}

} // namespace natport
