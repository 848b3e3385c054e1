/*
 * Puts the command bar into a floating panel, wires its hide request and consent question to the
 * window, and places the panel on the screen. Construction positions the window and then starts
 * the visibility guard; later show and hide calls go through the base class's present and
 * withdraw. The consent question runs as a coroutine around a message box, so the event loop keeps
 * running until the user answers.
 */
#include "features/overlay/ChatOverlayWindow.h"

#include "features/overlay/CommandBarAnswerPanel.h"
#include "features/overlay/FrostedCommandBar.h"
#include "features/overlay/FrostedCommandBarViewModel.h"
#include "features/overlay/LiveInsightsManager.h"
#include "platform/SignalWait.h"
#include "services/ai/AiConsole.h"
#include "ui/OverlayCard.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

void printOverlayWindowLine(const QString &line)
{
    AiConsole::printLine(line);
}

} // namespace

ChatOverlayWindow &ChatOverlayWindow::shared()
{
    static ChatOverlayWindow *instance = new ChatOverlayWindow;
    return *instance;
}

ChatOverlayWindow::ChatOverlayWindow(FrostedCommandBar *commandBar, QWidget *parent)
    : FloatingPanel(QSize(fixedWidth, fixedHeight), parent)
    , m_commandBar(commandBar ? commandBar : new FrostedCommandBar)
{
    printOverlayWindowLine(QStringLiteral("🚀 ChatOverlayWindow: Initializing new instance"));
    setObjectName(QStringLiteral("chatOverlayWindow"));
    setWindowTitle(QStringLiteral("Ask about your screen"));
    setContent(m_commandBar);
    addCard(m_commandBar->inputBar());
    addCard(m_commandBar->answerPanel()->card());
    printOverlayWindowLine(QStringLiteral("ChatOverlayWindow: Window setup with fixed dimensions %1x%2").arg(fixedWidth).arg(fixedHeight));

    // A hide request from the bar also hides the live insights; a direct call to hide() leaves
    // them alone.
    connect(m_commandBar, &FrostedCommandBar::hideRequested, this, [this] {
        hide();
        LiveInsightsManager::shared().hideLiveInsights();
    });
    // The prompt is handed to the view model and could be called after the window is gone; the
    // guard then makes the answer no.
    QPointer<ChatOverlayWindow> self(this);
    m_commandBar->viewModel()->setConsentPrompt([self](QString question) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->askForScreenSharing(question);
    });
    positionAtTop();
    printOverlayWindowLine(QStringLiteral("🙈 ChatOverlayWindow: Set to intentionally hidden and ordered out"));
    defendVisibility(guardInterval);
}

// Example: a visible area at x 0 and y 30, 1920 wide, gives x = 960 - 300 = 660 and y = 40. The
// division is on integers, and an area narrower than 600 gives an x left of its edge.
QPoint ChatOverlayWindow::topCenterOrigin(const QRect &visibleFrame)
{
    return {visibleFrame.x() + visibleFrame.width() / 2 - fixedWidth / 2, visibleFrame.y() + 10};
}

void ChatOverlayWindow::positionAtTop()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Set only once a screen was found; without one at construction, placeForFirstShow tries
    // again.
    m_placed = true;
    move(topCenterOrigin(screen->availableGeometry()));
    printOverlayWindowLine(QStringLiteral("ChatOverlayWindow: Positioned at top: (%1, %2)").arg(x()).arg(y()));
}

void ChatOverlayWindow::placeForFirstShow()
{
    if (m_placed)
        return;
    printOverlayWindowLine(QStringLiteral("🔝 First time showing overlay - positioning at top of screen"));
    positionAtTop();
}

void ChatOverlayWindow::show(bool activate)
{
    printOverlayWindowLine(QStringLiteral("👁️ ChatOverlayWindow: show() called, changing isIntentionallyHidden from %1 to false")
                               .arg(isIntentionallyHidden() ? QStringLiteral("true") : QStringLiteral("false")));
    if (!isVisible())
        printOverlayWindowLine(QStringLiteral("🔄 Window was invisible, making visible at position: (%1, %2)").arg(x()).arg(y()));
    present(activate);
}

void ChatOverlayWindow::hide()
{
    printOverlayWindowLine(QStringLiteral("🔽 Hiding overlay window"));
    withdraw();
}

QCoro::Task<bool> ChatOverlayWindow::askForScreenSharing(QString question)
{
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Share your screen with the assistant?"), question,
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("screenSharingConsent"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *allow = box->addButton(QStringLiteral("Allow Screen Sharing"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    box->setDefaultButton(allow);
    // Returns at once, unlike exec(); the wait below is what holds the coroutine.
    box->open();
    // The box deletes itself, and Allow with it, as it closes: the answer is whether Allow
    // signalled before it went. Not Now, Escape and a closed window allow nothing.
    const auto allowed = co_await SignalWait(allow, &QAbstractButton::clicked);
    co_return allowed.signalled;
}
