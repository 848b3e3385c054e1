// Where the pitch-deck panels appear: centred in the primary screen's free area.
#pragma once

class QWidget;

namespace PitchDeckPanelPlacement {

// Leaves the panel where it is when there is no screen.
void centerOnScreen(QWidget *panel);

} // namespace PitchDeckPanelPlacement
