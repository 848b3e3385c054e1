/*
 * Centres a panel in the part of the primary screen that task bars and docks leave free.
 */
#include "features/pitchdeck/PitchDeckPanelPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void PitchDeckPanelPlacement::centerOnScreen(QWidget *panel)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect visible = screen->availableGeometry();
    // Uses the panel's present size, so it must be sized beforehand.
    panel->move(visible.center().x() - panel->width() / 2, visible.center().y() - panel->height() / 2);
}
