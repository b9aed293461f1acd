#include "TextTable.h"

#include "OneLine.h"
#include "TextForm.h"

namespace natport {

TextTable::TextTable(const QStringList& header, QList<Align> align)
    : m_rows{header}, m_align(std::move(align))
{
    widen(header);
}

void TextTable::addRow(const QStringList& cells)
{
    m_rows.append(cells);
    widen(cells);
}

void TextTable::widen(const QStringList& cells)
{
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (m_widths.size() <= c)
            m_widths.append(0);
        m_widths[c] = qMax(m_widths[c], CharacterCount(OneLine(cells[c])));
    }
}

QByteArray TextTable::line(const QStringList& row) const
{
    QString line;
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        const QString cell = c < row.size() ? OneLine(row[c]) : QString();
        const QString fill(qMax<qsizetype>(0, m_widths[c] - CharacterCount(cell)), u' ');
        if (c > 0)
            line += QStringLiteral("  ");
        const bool right = c < m_align.size() && m_align[c] == Align::Right;
        line += right ? fill + cell : cell + fill;
    }
    while (line.endsWith(u' '))
        line.chop(1);
    return (line + u'\n').toUtf8();
}

QByteArray TextTable::text() const
{
    QByteArray out;
    for (const QStringList& row : m_rows)
        out += line(row);
    return out;
}

} // namespace natport
