/*
 * Lays out rows of cells as UTF-8 lines padded to common column widths. widen() only ever grows
 * the widths and line() pads to what they are at that moment, so columns line up only when every
 * row was widened before the first line is written.
 */
#include "text/TextTable.h"

#include "FieldText.h"

#include "text/TextForm.h"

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
        // Measured on the same one-line form that line() prints, and in characters, not in UTF-8
        // bytes.
        m_widths[c] = qMax(m_widths[c], CharacterCount(fieldtext::OneLineText(cells[c])));
    }
}

QByteArray TextTable::line(const QStringList& row) const
{
    QByteArray line;
    line.reserve(128);
    // Goes by the known columns: a row with fewer cells gets blank ones.
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        const QString cell = c < row.size() ? fieldtext::OneLineText(row[c]) : QString();
        const QByteArray fill(qMax<qsizetype>(0, m_widths[c] - CharacterCount(cell)), ' ');
        if (c > 0)
            line += "  ";
        // Columns beyond the end of m_align are set to the left.
        const bool right = c < m_align.size() && m_align[c] == Align::Right;
        if (right)
            line += fill;
        line += cell.toUtf8();
        if (!right)
            line += fill;
    }
    // A blank in UTF-8 is the byte of the blank alone.
    while (line.endsWith(' '))
        line.chop(1);
    line += '\n';
    return line;
}

QByteArray TextTable::text() const
{
    QByteArray out;
    for (const QStringList& row : m_rows)
        out += line(row);
    return out;
}

} // namespace natport
