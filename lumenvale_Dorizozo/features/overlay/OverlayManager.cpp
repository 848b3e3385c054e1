/*
 * Brings the hot-key service and the two panels into being by fetching their shared instances, and
 * gives the command bar the text of the ask key. From then on each visibility change of the
 * command-bar panel updates the hot-key service and the isOverlayVisible property.
 */
#include "features/overlay/OverlayManager.h"

#include "features/overlay/AIResponseWindow.h"
#include "features/overlay/ChatOverlayWindow.h"
#include "features/overlay/FrostedCommandBar.h"
#include "features/overlay/GlobalHotkeyService.h"

OverlayManager &OverlayManager::shared()
{
    static OverlayManager *instance = new OverlayManager;
    return *instance;
}

OverlayManager::OverlayManager()
    : m_hotkeyService(GlobalHotkeyService::shared())
    , m_overlayWindow(ChatOverlayWindow::shared())
    , m_responseWindow(AIResponseWindow::shared())
{
    m_overlayWindow.commandBar()->setAskKeyHint(m_hotkeyService.askKeyText());
    connect(&m_overlayWindow, &FloatingPanel::visibilityChanged, this, [this](bool visible) {
        // The service is told first, so listeners of isOverlayVisibleChanged find it up to date.
        m_hotkeyService.setCommandBarShown(visible);
        setOverlayVisible(visible);
    });
}

void OverlayManager::setOverlayVisible(bool visible)
{
    if (m_isOverlayVisible == visible)
        return;
    m_isOverlayVisible = visible;
    Q_EMIT isOverlayVisibleChanged();
}
