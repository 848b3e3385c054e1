// Words a screen wants read while something floats over its window (the tour's bubble): a
// floating pointer leaves a marked widget uncovered as it leaves buttons and fields, and finds
// its place again when the widget shows, hides or moves (SheetLayer::changes()). Where no place
// beside what it points at leaves the words clear, the pointer asks for room above them: the
// widget that holds the room (the marked one, or one it lies in) grows by that much at its top,
// and the words lie below the pointer.
#pragma once

class QWidget;

namespace KeptClear {

// roomHolder: the widget the marked one lies in that gives the room, when the marked one cannot
// grow (a row of fixed height); by default the marked widget itself.
void mark(QWidget *widget, QWidget *roomHolder = nullptr);
bool isMarked(const QWidget *widget);
const QWidget *roomHolder(const QWidget *widget);

// Room above the marked widget's words, in points, given by its room holder; 0 gives it back.
// The room is a top margin of the holder's contents, so its layout lays out what it holds that
// much lower.
void giveRoomAbove(QWidget *widget, int room);
int roomAbove(const QWidget *widget);

} // namespace KeptClear
