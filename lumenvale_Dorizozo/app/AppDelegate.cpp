/*
 * Ties the main window, the signed-in session and the shutdown to the application's life cycle.
 * Launching stores the window, maximizes it, subscribes to the termination notification and
 * arranges for the index request to run once a user is signed in; a null window ends that step
 * before any of its work is done. Shutdown is a coroutine: popups close at once, a short wait
 * follows, then the notification goes out, child processes are stopped and terminationReplied() is
 * emitted.
 */
#include "app/AppDelegate.h"

#include "app/MainWindow.h"
#include "features/overlay/LiveInsightsManager.h"
#include "features/overlay/OverlayManager.h"
#include "platform/ConsoleOutput.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "services/auth/AuthService.h"
#include "services/infra/PopupManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

const QString appWillTerminateName = QStringLiteral("AppWillTerminate");

std::string describe(const QRect &rect)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
}

AppDelegate::~AppDelegate()
{
    // Zero means there is no subscription: launching never got that far, or runTermination() has
    // already removed it.
    if (m_terminationObserver)
        NotificationCenter::shared().removeObserver(m_terminationObserver);
}

void AppDelegate::applicationDidFinishLaunching(QWidget *window)
{
    if (!window)
        return;
    m_window = window;
    if (window->isFullScreen())
        window->showNormal();
    maximizeWindow(window);
    m_terminationObserver = NotificationCenter::shared().observe(appWillTerminateName, this, [this](const QVariantMap &) { handleAppWillTerminate(); });
    OverlayManager::shared();
    LiveInsightsManager::shared();
    startLaunchTask();
}

void AppDelegate::maximizeWindow(QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect target = screen->availableGeometry();
    ConsoleOutput::printLine(QStringLiteral("🖥️ Maximizing window to full screen space: ") + QString::fromStdString(describe(target)));
    // The size limits are set before the geometry, since Qt clamps a new geometry to them.
    window->setMinimumSize(MainWindow::minimumWindowSize);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setGeometry(target);
    window->showMaximized();
    ConsoleOutput::printLine(QStringLiteral("🖥️ Window maximized to: ") + QString::fromStdString(describe(window->frameGeometry())));
}

void AppDelegate::applicationDidBecomeActive()
{
    if (!m_window || !m_window->isMinimized())
        return;
    m_window->showNormal();
    maximizeWindow(m_window);
}

void AppDelegate::startLaunchTask()
{
    // Both backends let only a signed-in user create the indexes, and at launch the stored
    // session is usually still being restored: run once someone is signed in.
    AuthService &auth = AuthService::shared();
    if (auth.isAuthenticated()) {
        runLaunchTask();
        return;
    }
    // The handle is shared because the slot must disconnect itself, and connect() returns it only
    // after the lambda has been built.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&auth, &AuthService::isAuthenticatedChanged, this, [this, connection](bool signedIn) {
        // A change to signed-out leaves the connection in place, waiting for the next sign-in.
        if (!signedIn)
            return;
        disconnect(*connection);
        runLaunchTask();
    });
}

QCoro::Task<> AppDelegate::runLaunchTask()
{
    // Failures are reported by the account session itself; nothing waits for this.
    co_await AuthService::shared().createPerformanceIndexes();
}

void AppDelegate::applicationWillTerminate()
{
    // A second request during the shutdown, or after it, does nothing.
    if (m_terminating)
        return;
    m_terminating = true;
    ConsoleOutput::printLine(QStringLiteral("🚪 App will terminate - Closing all popups first"));
    Q_EMIT terminationStarted();
    // The coroutine runs at once up to its first wait, so the popups are already asked to close
    // when this returns; dropping the Task does not stop the rest.
    runTermination();
}

QCoro::Task<> AppDelegate::runTermination()
{
    // The delegate may be destroyed during the wait; the guard then ends the coroutine before it
    // touches a member or posts anything.
    QPointer<AppDelegate> self(this);
    PopupManager::shared().closeAllPopups(QStringLiteral("App terminating"));
    co_await DelayScale::sleep(std::chrono::milliseconds(terminationWaitMs));
    if (!self)
        co_return;
    NotificationCenter::shared().post(appWillTerminateName);
    // Children the application started must not outlive it.
    ProcessRegistry::shared().stopAllAndWait();
    Q_EMIT terminationReplied();
    if (m_terminationObserver) {
        NotificationCenter::shared().removeObserver(m_terminationObserver);
        m_terminationObserver = 0;
    }
}

void AppDelegate::handleAppWillTerminate()
{
    ConsoleOutput::printLine(QStringLiteral("🚪 Received app termination notification"));
    // Runs from the event loop rather than inside the notification's handler, so popups are not
    // closed in the middle of its delivery.
    QTimer::singleShot(0, this, [] {
        const auto remaining = PopupManager::shared().registeredPopups().size();
        if (remaining == 0)
            return;
        ConsoleOutput::printLine(QStringLiteral("🚪 Force closing ") + QString::number(remaining) + QStringLiteral(" remaining popups"));
        PopupManager::shared().closeAllPopups(QStringLiteral("App termination notification"));
    });
}
