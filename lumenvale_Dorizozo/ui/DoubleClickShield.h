// Keeps the second click of a double click from doing a second thing. A start button that turns
// into its Stop under the pointer, or a sheet that the first click closes, would hand the rest of
// the double click to the Stop or to the widget behind the sheet. After such a click the presses
// of the same double click (within the platform's double-click time and distance of the click's
// press, by the events' own times) reach no widget, nor do their releases.
#pragma once

class QAbstractButton;

namespace DoubleClickShield {

// Notes the application's presses from now on; once for the application.
void watchPresses();
// The click of the last press ends its double click: the rest of it reaches nothing.
void endDoubleClick();
// Every click of the button ends its double click: a start that its Stop replaces.
void guard(QAbstractButton *button);

} // namespace DoubleClickShield
