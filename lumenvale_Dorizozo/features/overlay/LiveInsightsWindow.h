// The floating panel of suggested questions at the right edge of the screen, beside the
// command bar. It keeps the place the user dragged it to across hiding and showing.
#pragma once

#include "ui/FloatingPanel.h"

#include <QPointF>
#include <QRectF>

class LiveInsightsOverlay;

class LiveInsightsWindow : public FloatingPanel
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 380;
    static constexpr int panelHeight = 350;

    static LiveInsightsWindow &shared();

    explicit LiveInsightsWindow(LiveInsightsOverlay *overlay = nullptr, QWidget *parent = nullptr);

    // Shows the panel beside the command bar, without taking the keyboard from it.
    void show();
    void hide();

    LiveInsightsOverlay *overlay() const { return m_overlay; }

    // The origin 50 points left of the visible area's right edge, centred vertically.
    static QPointF centerRightOrigin(const QRectF &visibleFrame);

protected:
    void placeForFirstShow() override;

private:
    LiveInsightsOverlay *m_overlay;
};
