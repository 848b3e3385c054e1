/*
 * Builds the pitch-deck buttons by filling in an OverlayButton look and handing it to a new button
 * under the given parent. The close cross and the square buttons also get a fixed size, while a
 * filled button takes its size from its text and padding.
 */
#include "features/pitchdeck/PitchDeckButtons.h"

#include "models/Palette.h"
#include "ui/OverlayButton.h"

#include <QGridLayout>
#include <QHBoxLayout>

OverlayButton *PitchDeckButtons::close(bool onDarkCard, QWidget *parent)
{
    OverlayButton::Look look;
    look.icon = QStringLiteral("xmark");
    look.iconSize = 14;
    look.foreground = onDarkCard ? QColor(Qt::white) : Palette::inkBlack();
    // Alpha runs from 0 to 255: 153 is 0.6 and 102 is 0.4.
    look.background = QColor(0, 0, 0, onDarkCard ? 153 : 102);
    look.radius = -1;
    // Padding and icon add up to the fixed side: 9 + 14 + 9 = 32.
    look.padding = QMargins(9, 9, 9, 9);
    auto *button = new OverlayButton(look, parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setToolTip(QStringLiteral("Close"));
    button->setFixedSize(32, 32);
    return button;
}

OverlayButton *PitchDeckButtons::cornerClose(QGridLayout *cardGrid, bool onDarkCard, QWidget *card)
{
    // The button becomes the card's newest child and so its topmost one; call this after the
    // card's other content has been created, or that content covers the cross.
    OverlayButton *button = close(onDarkCard, card);
    auto *corner = new QHBoxLayout;
    corner->setContentsMargins(0, 16, 16, 0);
    // The stretch takes the spare width and pushes the button to the trailing edge.
    corner->addStretch(1);
    corner->addWidget(button, 0, Qt::AlignTop);
    cardGrid->addLayout(corner, 0, 0, Qt::AlignTop);
    return button;
}

OverlayButton *PitchDeckButtons::filled(const QString &text, int textSize, const QColor &textColor, const QColor &fill, int horizontalPadding,
                                        int verticalPadding, QWidget *parent)
{
    OverlayButton::Look look;
    look.text = text;
    look.textSize = textSize;
    look.foreground = textColor;
    look.background = fill;
    look.radius = 8;
    look.padding = QMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    return new OverlayButton(look, parent);
}

OverlayButton *PitchDeckButtons::square(const QString &icon, int iconSize, const QColor &iconColor, const QColor &fill, int side, QWidget *parent)
{
    OverlayButton::Look look;
    look.icon = icon;
    look.iconSize = iconSize;
    look.foreground = iconColor;
    look.background = fill;
    look.radius = 8;
    // Centres the icon: side 36 with icon 16 gives 10 on each edge. An odd difference rounds down,
    // and the fixed size below still keeps the button at the full side. The side should be no
    // smaller than the icon.
    const int padding = (side - iconSize) / 2;
    look.padding = QMargins(padding, padding, padding, padding);
    auto *button = new OverlayButton(look, parent);
    button->setFixedSize(side, side);
    return button;
}
