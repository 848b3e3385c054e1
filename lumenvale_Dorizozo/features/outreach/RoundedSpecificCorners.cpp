/*
 * Builds a closed clockwise outline from four straight edges, with a quarter arc added at each
 * chosen corner.
 */
#include "features/outreach/RoundedSpecificCorners.h"

#include <algorithm>

namespace RoundedSpecificCorners {

QPainterPath path(const QRectF &rect, Corners corners, qreal radius)
{
    // A radius of 20 on a 100 x 30 rectangle becomes 15, so two arcs on one side cannot overlap; a
    // negative size gives 0.
    const qreal r = std::max<qreal>(0, std::min({radius, rect.height() * 0.5, rect.width() * 0.5}));
    // Edges stop short by the radius at a rounded corner and run right into a square one.
    const auto inset = [&](Corner corner) { return corners.testFlag(corner) ? r : 0.0; };
    const qreal x = rect.x();
    const qreal y = rect.y();
    const qreal right = rect.right();
    const qreal bottom = rect.bottom();
    QPainterPath outline;
    // Starting past the top left corner lets the last arc end exactly here, so closing adds no
    // stray line.
    outline.moveTo(x + inset(TopLeft), y);
    outline.lineTo(right - inset(TopRight), y);
    // Qt's angles grow counter-clockwise on screen, so each quarter runs with a negative sweep.
    if (corners.testFlag(TopRight))
        outline.arcTo(QRectF(right - 2 * r, y, 2 * r, 2 * r), 90, -90);
    outline.lineTo(right, bottom - inset(BottomRight));
    if (corners.testFlag(BottomRight))
        outline.arcTo(QRectF(right - 2 * r, bottom - 2 * r, 2 * r, 2 * r), 0, -90);
    outline.lineTo(x + inset(BottomLeft), bottom);
    if (corners.testFlag(BottomLeft))
        outline.arcTo(QRectF(x, bottom - 2 * r, 2 * r, 2 * r), 270, -90);
    outline.lineTo(x, y + inset(TopLeft));
    if (corners.testFlag(TopLeft))
        outline.arcTo(QRectF(x, y, 2 * r, 2 * r), 180, -90);
    outline.closeSubpath();
    return outline;
}

} // namespace RoundedSpecificCorners
