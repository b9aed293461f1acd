#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace natport {

// Rows of text set out in columns for a terminal: each column as wide as its
// widest cell, two blanks between columns, no blanks at the end of a line.
// A control character in a cell (a tab, a line break) is shown as a blank.
class TextTable
{
public:
    enum class Align { Left, Right };

    explicit TextTable(const QStringList& header, QList<Align> align = {});

    // No row is held: widen() the columns for every row in a first pass,
    // then write each row's line(), after the header's, in a second. Each
    // line is UTF-8, ended by a line feed.
    void widen(const QStringList& cells);
    QByteArray line(const QStringList& cells) const;
    QByteArray headerLine() const { return line(m_header); }

    // The same a column at a time: widen() one column to a width counted in
    // characters, as the text of a cell shows it; then append each cell of a
    // row, in column order, to `line`, and endLine() it. A row so written is
    // the same as line() gives it.
    void widen(qsizetype column, qsizetype width);
    void appendCell(QByteArray& line, qsizetype column, QStringView cell) const;
    static void endLine(QByteArray& line);

private:
    QStringList m_header;
    QList<Align> m_align;
    QList<qsizetype> m_widths;
};

} // namespace natport
