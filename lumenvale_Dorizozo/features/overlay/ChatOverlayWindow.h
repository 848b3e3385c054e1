// The floating panel of the command bar, 600 by 500 points at the top centre of the main
// screen. While shown it refuses to be hidden by anyone but the program and comes back
// within a second if something hides it anyway.
#pragma once

#include "ui/FloatingPanel.h"

#include <QCoro/QCoroTask>
#include <QPoint>
#include <QRect>

class FrostedCommandBar;

class ChatOverlayWindow : public FloatingPanel
{
    Q_OBJECT
public:
    static constexpr int fixedWidth = 600;
    static constexpr int fixedHeight = 500;
    static constexpr std::chrono::milliseconds guardInterval{1000};

    static ChatOverlayWindow &shared();

    // The panel around the given command bar, or a new one; built hidden at the top.
    explicit ChatOverlayWindow(FrostedCommandBar *commandBar = nullptr, QWidget *parent = nullptr);

    // Shows the panel in front; only the user's own request activates it.
    void show(bool activate);
    void hide();

    FrostedCommandBar *commandBar() const { return m_commandBar; }

    // 10 points below the top of the visible area, centred horizontally.
    static QPoint topCenterOrigin(const QRect &visibleFrame);
    void positionAtTop();

protected:
    void placeForFirstShow() override;

private:
    QCoro::Task<bool> askForScreenSharing(QString question);

    FrostedCommandBar *m_commandBar;
    bool m_placed = false;
};
