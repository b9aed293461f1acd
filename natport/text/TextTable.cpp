/*
 * Sets out cells in two passes: the first only grows the column widths, the second pads each cell
 * to them and writes UTF-8 lines. Rows go through whole, as string lists, or cell by cell into a
 * buffer the caller owns; both ways share the widths. The widths must be complete before the first
 * line is written, since a later widening moves the columns of the following lines only.
 */
#include "text/TextTable.h"

#include "FieldText.h"

#include "text/TextForm.h"

namespace natport {

TextTable::TextTable(const QStringList& header, QList<Align> align)
    : m_header(header), m_align(std::move(align))
{
    widen(header);
}

void TextTable::widen(const QStringList& cells)
{
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (m_widths.size() <= c)
            m_widths.append(0);
        // Measured on the text as line() writes it: a CR LF pair takes one blank there, so the raw
        // length would pad too much.
        m_widths[c] = qMax(m_widths[c], CharacterCount(fieldtext::OneLineText(cells[c])));
    }
}

QByteArray TextTable::line(const QStringList& row) const
{
    QByteArray line;
    line.reserve(128);
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        // A row shorter than the table gets empty cells; cells beyond the widened columns are not
        // written.
        const QString cell = c < row.size() ? fieldtext::OneLineText(row[c]) : QString();
        const QByteArray fill(qMax<qsizetype>(0, m_widths[c] - CharacterCount(cell)), ' ');
        if (c > 0)
            line += "  ";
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

void TextTable::widen(qsizetype column, qsizetype width)
{
    // Column 3 of an empty table adds four widths of zero.
    while (m_widths.size() <= column)
        m_widths.append(0);
    m_widths[column] = qMax(m_widths[column], width);
}

void TextTable::appendCell(QByteArray& line, qsizetype column, QStringView cell) const
{
    // The characters the cell shows: a control character one blank, a CR LF
    // pair one, a pair of surrogates one.
    qsizetype shown = 0;
    bool plain = true;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c.unicode() >= 0x7F || c.unicode() < 0x20)
            plain = false;
        if (c == u'\r' && i + 1 < cell.size() && cell[i + 1] == u'\n')
            ++i;
        else if (c.isHighSurrogate() && i + 1 < cell.size() && cell[i + 1].isLowSurrogate())
            ++i;
        ++shown;
    }
    const qsizetype fill = qMax<qsizetype>(0, m_widths.value(column) - shown);
    if (column > 0)
        line += "  ";
    const bool right = column < m_align.size() && m_align[column] == Align::Right;
    if (right)
        line.append(fill, ' ');
    // Printable ASCII is the same bytes in UTF-8, so it is copied without building a string.
    if (plain) {
        for (const QChar c : cell)
            line += char(c.unicode());
    } else {
        line += fieldtext::OneLineText(cell.toString()).toUtf8();
    }
    if (!right)
        line.append(fill, ' ');
}

// For an empty row the chopping stops at the line feed of the line before it in the same buffer.
void TextTable::endLine(QByteArray& line)
{
    // A blank in UTF-8 is the byte of the blank alone.
    while (line.endsWith(' '))
        line.chop(1);
    line += '\n';
}

} // namespace natport
