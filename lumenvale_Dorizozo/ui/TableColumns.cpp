#include "ui/TableColumns.h"

#include <algorithm>
#include <numeric>
#include <utility>

TableColumns::TableColumns(QList<int> widths, int spacing, int leading, int trailing)
    : m_widths(std::move(widths))
    , m_spacing(spacing)
    , m_leading(leading)
    , m_trailing(trailing)
{
}

int TableColumns::left(int column) const
{
    int x = m_leading;
    for (int before = 0; before < column; ++before)
        x += m_widths.at(before) + m_spacing;
    return x;
}

int TableColumns::rowWidth() const
{
    return m_leading + std::accumulate(m_widths.cbegin(), m_widths.cend(), 0) + m_spacing * std::max(count() - 1, 0) + m_trailing;
}

QRect TableColumns::cellRect(const QRect &row, int column) const
{
    return {row.left() + left(column), row.top(), width(column), row.height()};
}

QRectF TableColumns::cellRect(const QRectF &row, int column) const
{
    return {row.left() + left(column), row.top(), double(width(column)), row.height()};
}

QList<QRect> TableColumns::cellRects(const QRect &row) const
{
    QList<QRect> cells;
    for (int column = 0; column < count(); ++column)
        cells.append(cellRect(row, column));
    return cells;
}

TableColumns TableColumns::fittedTo(int rowWidth) const
{
    const int natural = this->rowWidth();
    const int fixed = natural - std::accumulate(m_widths.cbegin(), m_widths.cend(), 0);
    if (rowWidth >= natural || natural <= fixed)
        return *this;
    const double factor = std::max(0.0, double(rowWidth - fixed) / double(natural - fixed));
    QList<int> widths;
    for (int width : m_widths)
        widths.append(int(width * factor));
    return {widths, m_spacing, m_leading, m_trailing};
}
