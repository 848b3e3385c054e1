// Words a screen wants read while something floats over its window (the tour's bubble): a
// floating pointer leaves a marked widget uncovered as it leaves buttons and fields, and finds
// its place again when the widget shows, hides or moves (SheetLayer::changes()).
#pragma once

class QWidget;

namespace KeptClear {

void mark(QWidget *widget);
bool isMarked(const QWidget *widget);

} // namespace KeptClear
