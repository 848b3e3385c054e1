// Where the columns of a table stand: each column's width, the gap between two columns and the
// padding before the first and after the last. A table's header and its rows take their cells
// from one of these, so every header stands exactly over its column of cells.
#pragma once

#include <QList>
#include <QRect>
#include <QRectF>

class TableColumns
{
public:
    TableColumns(QList<int> widths, int spacing, int leading, int trailing);

    int count() const { return int(m_widths.size()); }
    int width(int column) const { return m_widths.at(column); }
    // The column's left edge, from the row's left edge.
    int left(int column) const;
    // The width of a whole row, padding included.
    int rowWidth() const;

    // The column's cell inside a row's rectangle, as tall as the row.
    QRect cellRect(const QRect &row, int column) const;
    QRectF cellRect(const QRectF &row, int column) const;
    QList<QRect> cellRects(const QRect &row) const;

    // The same columns in a row of the given width: a narrower row shrinks every column by one
    // factor and keeps the gaps and padding; a wider one changes nothing.
    TableColumns fittedTo(int rowWidth) const;

private:
    QList<int> m_widths;
    int m_spacing;
    int m_leading;
    int m_trailing;
};
