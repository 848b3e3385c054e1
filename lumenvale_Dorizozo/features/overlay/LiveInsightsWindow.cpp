/*
 * Hosts the overlay in a floating panel and ties its opening to an analysis: when
 * visibilityChanged reports true, the view model is asked to look at the screen. Closing takes the
 * other direction, from the overlay's button through the manager to hide(). The starting place is
 * worked out from the primary screen's available area.
 */
#include "features/overlay/LiveInsightsWindow.h"

#include "features/overlay/LiveInsightsManager.h"
#include "features/overlay/LiveInsightsOverlay.h"
#include "features/overlay/LiveInsightsViewModel.h"
#include "services/ai/AiConsole.h"
#include "ui/OverlayCard.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

QString liveInsightsPoint(const QPoint &point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

} // namespace

LiveInsightsWindow &LiveInsightsWindow::shared()
{
    static LiveInsightsWindow *instance = new LiveInsightsWindow;
    return *instance;
}

// An overlay that isn't given is made here without a parent and then handed to setContent().
LiveInsightsWindow::LiveInsightsWindow(LiveInsightsOverlay *overlay, QWidget *parent)
    : FloatingPanel(QSize(panelWidth, panelHeight), parent)
    , m_overlay(overlay ? overlay : new LiveInsightsOverlay)
{
    setObjectName(QStringLiteral("liveInsightsWindow"));
    setWindowTitle(QStringLiteral("Live Insights"));
    setContent(m_overlay);
    addCard(m_overlay->card());
    // The button takes the same path as other callers of the manager, which ends in hide() on the
    // shared window.
    connect(m_overlay, &LiveInsightsOverlay::closeRequested, this, [] { LiveInsightsManager::shared().hideLiveInsights(); });
    // Each opening looks at the screen again.
    connect(this, &FloatingPanel::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_overlay->viewModel()->analyzeCurrentContext();
    });
    AiConsole::printLine(QStringLiteral("✅ LiveInsightsWindow: Window setup complete with size: %1x%2")
                             .arg(double(panelWidth), 0, 'f', 1)
                             .arg(double(panelHeight), 0, 'f', 1));
}

QPointF LiveInsightsWindow::centerRightOrigin(const QRectF &visibleFrame)
{
    // For a visible area of 1920 by 1080 at (0, 0), x is 1920 - 380 - 50 = 1490 and y is 540 - 175
    // = 365, the panel's top left corner.
    return {visibleFrame.right() - panelWidth - 50, visibleFrame.center().y() - panelHeight * 0.5};
}

void LiveInsightsWindow::placeForFirstShow()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the panel keeps the position it has.
    if (!screen)
        return;
    AiConsole::printLine(QStringLiteral("🔝 LiveInsights: First time showing - positioning near center-right"));
    const QRect visible = screen->availableGeometry();
    // QRectF::right() is x plus width, while QRect::right() is one less, so the sum is done on a
    // QRectF.
    const QPointF origin = centerRightOrigin(QRectF(visible.x(), visible.y(), visible.width(), visible.height()));
    move(origin.toPoint());
    AiConsole::printLine(QStringLiteral("🔝 LiveInsights: Window positioned at center-right: ") + liveInsightsPoint(pos()));
}

void LiveInsightsWindow::show()
{
    // Asked before present(), after which the earlier state could no longer be told.
    if (!isVisible())
        AiConsole::printLine(QStringLiteral("🔄 LiveInsights: Window was invisible, making visible at position: ") + liveInsightsPoint(pos()));
    present(false);
    AiConsole::printLine(QStringLiteral("✅ LiveInsights: Window shown at position: ") + liveInsightsPoint(pos()));
}

void LiveInsightsWindow::hide()
{
    withdraw();
    AiConsole::printLine(QStringLiteral("🙈 LiveInsights: Window hidden"));
}

