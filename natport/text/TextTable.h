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
    void addRow(const QStringList& cells);
    bool isEmpty() const { return m_rows.size() <= 1; }
    // UTF-8, one line per row, the header first, each ended by a line feed.
    QByteArray text() const;

    // For a table too long to hold: widen() its columns for every row in a
    // first pass, then write each row's line(), after the header's, in a
    // second. The rows widened but not added are not kept.
    void widen(const QStringList& cells);
    QByteArray line(const QStringList& cells) const;
    QByteArray headerLine() const { return line(m_rows.first()); }

    // The same a column at a time: widen() one column to a width counted in
    // characters, as the text of a cell shows it; then append each cell of a
    // row, in column order, to `line`, and endLine() it. A row so written is
    // the same as line() gives it.
    void widen(qsizetype column, qsizetype width);
    void appendCell(QByteArray& line, qsizetype column, QStringView cell) const;
    static void endLine(QByteArray& line);

private:
    QList<QStringList> m_rows;
    QList<Align> m_align;
    QList<qsizetype> m_widths;
};

} // namespace natport
