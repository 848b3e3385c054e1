/*
 * Places a popover in three steps: cut its size to the available area, choose a side, then slide
 * it inside. The order matters, since the side is judged by the cut size and the clamps need a
 * size that fits. No state is kept between calls.
 */
#include "ui/PopoverPlacement.h"

#include <algorithm>

namespace PopoverPlacement {

namespace {

Side opposite(Side side)
{
    switch (side) {
    case Side::Above: return Side::Below;
    case Side::Below: return Side::Above;
    case Side::Left: return Side::Right;
    case Side::Right: return Side::Left;
    }
    return side;
}

int extentAcross(Side side, const QSize &size)
{
    return side == Side::Above || side == Side::Below ? size.height() : size.width();
}

QPoint besideAnchor(Side side, const QRect &anchor, const QSize &size)
{
    switch (side) {
    case Side::Above: return {anchor.center().x() - size.width() / 2, anchor.top() - size.height()};
    // QRect's bottom is its last row inside, so + 1 makes the popover touch the anchor without
    // overlapping it.
    case Side::Below: return {anchor.center().x() - size.width() / 2, anchor.bottom() + 1};
    case Side::Left: return {anchor.left() - size.width(), anchor.center().y() - size.height() / 2};
    case Side::Right: return {anchor.right() + 1, anchor.center().y() - size.height() / 2};
    }
    return anchor.topLeft();
}

} // namespace

int roomOn(Side side, const QRect &anchor, const QRect &available)
{
    switch (side) {
    case Side::Above: return anchor.top() - available.top();
    case Side::Below: return available.bottom() - anchor.bottom();
    case Side::Left: return anchor.left() - available.left();
    case Side::Right: return available.right() - anchor.right();
    }
    return 0;
}

Placement place(const QRect &anchor, const QSize &size, const QRect &available, Side preferred)
{
    // With no area to fit into, the preferred side and the full size stand.
    if (available.isEmpty())
        return {preferred, QRect(besideAnchor(preferred, anchor, size), size)};
    const QSize fitted = size.boundedTo(available.size());
    Side side = preferred;
    const int needed = extentAcross(side, fitted);
    // The other side need not fit, just be roomier: with 100 needed, 60 here and 80 opposite, it
    // flips; with 60 on both it stays.
    if (roomOn(side, anchor, available) < needed && roomOn(opposite(side), anchor, available) > roomOn(side, anchor, available))
        side = opposite(side);
    QPoint topLeft = besideAnchor(side, anchor, fitted);
    // An area from 0 to 99 and a width of 30 allow left edges from 0 to 70.
    topLeft.setX(std::clamp(topLeft.x(), available.left(), available.right() - fitted.width() + 1));
    topLeft.setY(std::clamp(topLeft.y(), available.top(), available.bottom() - fitted.height() + 1));
    return {side, QRect(topLeft, fitted)};
}

} // namespace PopoverPlacement
