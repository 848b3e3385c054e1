// See-through top-level windows (popovers, panels, sheets over a window): only a compositor
// draws their clear parts. Without one (a plain X11 window manager, many remote sessions) the
// clear parts would paint black, so such a window is opaque instead and shaped by a mask, or
// draws without its dimming backdrop.
#pragma once

#include <QPainterPath>
#include <QRegion>

#include <optional>

class QWidget;

namespace WindowTranslucency {

// Whether clear parts of top-level windows show what is behind them.
bool available();
// Tests decide the answer; nothing gives the platform's answer back.
void assumeForTesting(std::optional<bool> compositor);

// Makes a window that paints its own shape on a clear background translucent when that works.
void prepare(QWidget *window);
// A window prepared translucent keeps no mask; an opaque one is masked to the shape it paints.
void shapeTo(QWidget *window, const QPainterPath &painted);
// The pixels a rounded rectangle covers, for a mask.
QRegion roundedRegion(const QRect &rect, int radius);

} // namespace WindowTranslucency
