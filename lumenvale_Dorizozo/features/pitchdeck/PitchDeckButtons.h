// The plain buttons of the pitch-deck panels: the round close cross, the filled text buttons and
// the square arrow buttons, each drawn exactly as the panels' cards need.
#pragma once

#include <QColor>
#include <QString>

class OverlayButton;
class QGridLayout;
class QWidget;

namespace PitchDeckButtons {

// A 32 by 32 circle with an "xmark": white on black at 0.6 for dark cards, ink on black at 0.4
// for white ones.
OverlayButton *close(bool onDarkCard, QWidget *parent);
// The close cross laid over a card's grid cell, 16 from its top and trailing edges.
OverlayButton *cornerClose(QGridLayout *cardGrid, bool onDarkCard, QWidget *card);
// A text on a rounded rectangle of radius 8.
OverlayButton *filled(const QString &text, int textSize, const QColor &textColor, const QColor &fill, int horizontalPadding,
                      int verticalPadding, QWidget *parent);
// An icon centred in a square on a rounded rectangle of radius 8.
OverlayButton *square(const QString &icon, int iconSize, const QColor &iconColor, const QColor &fill, int side, QWidget *parent);

} // namespace PitchDeckButtons
