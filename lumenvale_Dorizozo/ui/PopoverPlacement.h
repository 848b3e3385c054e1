// Where a popover goes on screen: next to the control that opened it, on the side asked for
// unless only the other side has room for it, and always inside the screen's available
// geometry (slid along the control's side, cut to the available size when larger).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace PopoverPlacement {

enum class Side { Above, Below, Left, Right };

struct Placement
{
    Side side;
    QRect geometry;
};

Placement place(const QRect &anchor, const QSize &size, const QRect &available, Side preferred);
// The room between the anchor and the edge of the available geometry on that side.
int roomOn(Side side, const QRect &anchor, const QRect &available);

} // namespace PopoverPlacement
