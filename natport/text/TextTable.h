#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

private:
    QList<QStringList> m_rows;
    QList<Align> m_align;
};

} // namespace natport
