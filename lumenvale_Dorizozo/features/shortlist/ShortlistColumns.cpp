#include "features/shortlist/ShortlistColumns.h"

namespace ShortlistColumns {

int rowWidth()
{
    int width = 2 * sidePadding + (Count - 1) * spacing;
    for (int column = Selection; column < Count; ++column)
        width += widths[column];
    return width;
}

QRect cellRect(const QRect &row, Column column)
{
    int x = row.left() + sidePadding;
    for (int before = Selection; before < column; ++before)
        x += widths[before] + spacing;
    return QRect(x, row.top(), widths[column], row.height());
}

} // namespace ShortlistColumns
