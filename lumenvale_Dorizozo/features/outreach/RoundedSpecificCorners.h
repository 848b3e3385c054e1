// A rectangle outline whose chosen corners are rounded (radius limited to half the shorter
// side) and whose other corners stay square, e.g. a tab with only its top corners rounded.
#pragma once

#include <QFlags>
#include <QPainterPath>
#include <QRectF>

namespace RoundedSpecificCorners {

enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8 };
Q_DECLARE_FLAGS(Corners, Corner)

// Top edge left to right, right edge down, bottom edge right to left, left edge up.
QPainterPath path(const QRectF &rect, Corners corners, qreal radius);

} // namespace RoundedSpecificCorners

Q_DECLARE_OPERATORS_FOR_FLAGS(RoundedSpecificCorners::Corners)
