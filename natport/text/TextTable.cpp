#include "TextTable.h"

#include "OneLine.h"
#include "TextForm.h"

namespace natport {

TextTable::TextTable(const QStringList& header, QList<Align> align)
    : m_rows{header}, m_align(std::move(align))
{
}

void TextTable::addRow(const QStringList& cells)
{
    QStringList row;
    row.reserve(cells.size());
    for (const QString& cell : cells)
        row.append(OneLine(cell));
    m_rows.append(row);
}

QByteArray TextTable::text() const
{
    QList<qsizetype> widths;
    for (const QStringList& row : m_rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (widths.size() <= c)
                widths.append(0);
            widths[c] = qMax(widths[c], CharacterCount(row[c]));
        }
    }
    QString out;
    for (const QStringList& row : m_rows) {
        QString line;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const QString cell = c < row.size() ? row[c] : QString();
            const QString fill(widths[c] - CharacterCount(cell), u' ');
            if (c > 0)
                line += QStringLiteral("  ");
            const bool right = c < m_align.size() && m_align[c] == Align::Right;
            line += right ? fill + cell : cell + fill;
        }
        while (line.endsWith(u' '))
            line.chop(1);
        out += line + u'\n';
    }
    return out.toUtf8();
}

} // namespace natport
