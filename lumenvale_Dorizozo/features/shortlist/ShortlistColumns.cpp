#include "features/shortlist/ShortlistColumns.h"

namespace ShortlistColumns {

int rowWidth(int selectionWidth)
{
    int width = 2 * sidePadding + selectionWidth + (Count - 1) * spacing;
    for (int column = Contact; column < Count; ++column)
        width += widths[column];
    return width;
}

QRect cellRect(const QRect &row, Column column, int selectionWidth)
{
    int x = row.left() + sidePadding;
    for (int before = Selection; before < column; ++before)
        x += (before == Selection ? selectionWidth : widths[before]) + spacing;
    const int width = column == Selection ? selectionWidth : widths[column];
    return QRect(x, row.top(), width, row.height());
}

} // namespace ShortlistColumns
