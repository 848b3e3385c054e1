/*
 * Ties the window to the session, the quit routes and the update banners. start() puts in the root
 * view that fits the session, and sessionChanged() later swaps it when the founder signs in, signs
 * out or is replaced by another. Quitting ends in requestQuit() on two routes: the founder is
 * asked first, while a termination signal keeps the work without asking. Update news sets two
 * flags, and refreshBanners() creates or removes the banners to match them.
 */
#include "app/lumenvale_DorizozoApp.h"

#include "app/AppDelegate.h"
#include "app/ContentView.h"
#include "app/FlagBinding.h"
#include "app/LoginView.h"
#include "app/MainWindow.h"
#include "app/TerminationSignals.h"
#include "app/UnsavedEditsPrompt.h"
#include "app/UpToDateBannerView.h"
#include "app/UpdateNotificationBanner.h"
#include "platform/ConsoleOutput.h"
#include "platform/ProcessRegistry.h"
#include "services/auth/AuthService.h"
#include "services/infra/ScreenSizeManager.h"
#include "services/infra/UpdateManager.h"
#include "services/profile/ProfileDocument.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "ui/FloatingPanel.h"
#include "ui/SheetDialog.h"

#include <QAction>
#include <QGuiApplication>

namespace {

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

lumenvale_DorizozoApp::lumenvale_DorizozoApp(QObject *parent)
    : QObject(parent)
    , m_window(new MainWindow)
    , m_delegate(new AppDelegate(this))
    , m_terminationSignals(new TerminationSignals(this))
    , m_showUpdateBanner(new FlagBinding(this))
    , m_showUpToDateBanner(new FlagBinding(this))
{
    // The three services the interface hangs on exist from the start.
    AuthService::shared();
    UpdateManager::shared();
    ScreenSizeManager::shared();

    // Both signals lead to the same slot, which compares the session with what is on screen, so a
    // sign-in that fires both does not build the screens twice.
    connect(&AuthService::shared(), &AuthService::isAuthenticatedChanged, this, &lumenvale_DorizozoApp::sessionChanged);
    connect(&AuthService::shared(), &AuthService::currentUserChanged, this, &lumenvale_DorizozoApp::sessionChanged);
    connect(m_window, &MainWindow::quitRequested, this, &lumenvale_DorizozoApp::requestQuitByFounder);
    connect(m_terminationSignals, &TerminationSignals::terminationRequested, this, &lumenvale_DorizozoApp::quitKeepingTyping);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, m_delegate, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_delegate->applicationDidBecomeActive();
    });
    connect(m_delegate, &AppDelegate::terminationStarted, this, [this] {
        // The root may be the sign-in view, which is no ContentView; the cast then gives null and
        // nothing happens.
        if (auto *content = qobject_cast<ContentView *>(m_window->root()))
            content->showQuitting();
    });
    connect(m_window->toggleSidebarAction(), &QAction::triggered, this, [this] {
        if (auto *content = qobject_cast<ContentView *>(m_window->root()))
            content->viewModel()->setSidebarVisible(!content->viewModel()->isSidebarVisible());
    });
    connect(m_showUpdateBanner, &FlagBinding::valueChanged, this, &lumenvale_DorizozoApp::refreshBanners);
    connect(m_showUpToDateBanner, &FlagBinding::valueChanged, this, &lumenvale_DorizozoApp::refreshBanners);
    observeUpdates();
}

lumenvale_DorizozoApp::~lumenvale_DorizozoApp()
{
    // The window was created without a parent, so no QObject parent deletes it.
    delete m_window;
}

BannerCard *lumenvale_DorizozoApp::updateBanner() const
{
    return m_updateBanner;
}

BannerCard *lumenvale_DorizozoApp::upToDateBanner() const
{
    return m_upToDateBanner;
}

void lumenvale_DorizozoApp::start()
{
    showRootForSession();
    m_delegate->applicationDidFinishLaunching(m_window);
}

void lumenvale_DorizozoApp::showRootForSession()
{
    // Records what is on screen, for sessionChanged() to compare with later. Any change of root
    // should go through here, or that comparison works on old values.
    m_showingMainWindow = AuthService::shared().isAuthenticated();
    m_shownAccount = m_showingMainWindow ? AuthService::shared().account().userId() : QString();
    if (m_showingMainWindow)
        m_window->setRoot(new ContentView);
    else
        m_window->setRoot(new LoginView);
    m_window->toggleSidebarAction()->setEnabled(m_showingMainWindow);
}

void lumenvale_DorizozoApp::sessionChanged()
{
    const bool signedIn = AuthService::shared().isAuthenticated();
    const QString account = AuthService::shared().account().userId();
    // The screens can be shown before the account's id is known. The id is then taken over once it
    // arrives; otherwise going from an empty id to "A" would look like a change of founder and
    // rebuild the screens.
    if (signedIn && m_showingMainWindow && m_shownAccount.isEmpty())
        m_shownAccount = account;
    // A recovery link for another account signs that founder in without a sign-out: the last
    // founder's screens, and what they hold, go as at a sign-out.
    const bool otherFounder = signedIn && m_showingMainWindow && !account.isEmpty() && account != m_shownAccount;
    // With A on screen and B signed in, both sides are true but otherFounder is set, so the code
    // goes on. With A still signed in, it stops here.
    if (signedIn == m_showingMainWindow && !otherFounder)
        return;
    // A plain sign-in from the sign-in screen skips this, having no earlier founder's work to
    // stop.
    if (!signedIn || otherFounder) {
        // Automation started for the previous session must not go on working for nobody, and
        // nothing of that account stays on screen in a panel of its own.
        ProcessRegistry::shared().stopAll();
        for (FloatingPanel *panel : FloatingPanel::visiblePanels())
            panel->withdraw();
    }
    showRootForSession();
}

void lumenvale_DorizozoApp::requestQuit()
{
    m_delegate->applicationWillTerminate();
}

// The route for termination signals: it asks nothing, and hands the edits and typing over for the
// next sign-in instead.
void lumenvale_DorizozoApp::quitKeepingTyping()
{
    // Kept before the shutdown closes the sheets that hold typing.
    SessionServices::currentProfileDocument().keepEditsForNextSignIn();
    SessionServices::currentUnsavedWork().keepForNextSignIn();
    requestQuit();
}

QCoro::Task<> lumenvale_DorizozoApp::requestQuitByFounder()
{
    // The question leaves the event loop running, so a second quit request can arrive while it is
    // open; it is dropped rather than asked twice.
    if (m_askingBeforeQuit)
        co_return;
    QPointer<lumenvale_DorizozoApp> self(this);
    m_askingBeforeQuit = true;
    // A signed-in founder is asked about every unsaved edit; on the sign-in screen, about the
    // edits kept for an account whose session ended unasked.
    // Asked over the sheet highest over the window: under it the question could not be answered.
    QWidget *over = SheetDialog::topmostOver(m_window);
    const bool settled = m_showingMainWindow ? co_await UnsavedEditsPrompt::settle(over, QStringLiteral("Quit"))
                                             : co_await UnsavedEditsPrompt::settleKeptEdits(over, QStringLiteral("Quit"));
    // This object may be destroyed while the question is open, so no member may be touched before
    // this check.
    if (!self)
        co_return;
    // Cleared on either answer, so that a founder who stayed can ask to quit again.
    m_askingBeforeQuit = false;
    if (settled)
        requestQuit();
}

void lumenvale_DorizozoApp::handleOpenedUrl(const QString &link)
{
    // The fragment of a recovery link carries its tokens: it never reaches the console.
    ConsoleOutput::printLine(QStringLiteral("App: Received URL: ") + QString::fromLatin1(QUrl(link).toEncoded(QUrl::RemoveFragment)));
    AuthService::shared().handleIncomingURL(link);
}

void lumenvale_DorizozoApp::observeUpdates()
{
    UpdateManager &updates = UpdateManager::shared();
    // The starting values are only recorded, so a state that already holds at this point opens no
    // banner; a later change does.
    m_lastUpdateAvailable = updates.isUpdateAvailable();
    m_lastShowUpToDate = updates.showUpToDateMessage();
    m_lastLatestVersion = updates.latestVersion();
    connect(&updates, &UpdateManager::isUpdateAvailableChanged, this, [this] { updateAvailabilityChanged(UpdateManager::shared().isUpdateAvailable()); });
    connect(&updates, &UpdateManager::showUpToDateMessageChanged, this, [this] { upToDateMessageChanged(UpdateManager::shared().showUpToDateMessage()); });
    connect(&updates, &UpdateManager::latestVersionChanged, this, [this] { latestVersionChanged(UpdateManager::shared().latestVersion()); });
}

void lumenvale_DorizozoApp::updateAvailabilityChanged(bool available)
{
    // Compares with the last value reported, not with the flag. A banner clicked away therefore
    // stays away until the availability has gone to false and back to true.
    if (available == m_lastUpdateAvailable)
        return;
    m_lastUpdateAvailable = available;
    ConsoleOutput::printLine(QStringLiteral("App: isUpdateAvailable changed to ") + QString::fromLatin1(boolText(available)));
    m_showUpdateBanner->setValue(available);
    if (available)
        m_showUpToDateBanner->setValue(false);
}

void lumenvale_DorizozoApp::upToDateMessageChanged(bool show)
{
    if (show == m_lastShowUpToDate)
        return;
    m_lastShowUpToDate = show;
    ConsoleOutput::printLine(QStringLiteral("App: showUpToDateMessage changed to ") + QString::fromLatin1(boolText(show)));
    // While the update flag is still set, refreshBanners() holds this banner back; clearing the
    // other flag below lets it appear.
    m_showUpToDateBanner->setValue(show);
    if (show)
        m_showUpdateBanner->setValue(false);
}

void lumenvale_DorizozoApp::latestVersionChanged(const std::optional<QString> &version)
{
    if (version == m_lastLatestVersion)
        return;
    m_lastLatestVersion = version;
    // Tells a missing version, printed as nil, from an empty one, printed as a pair of quotes.
    // This change touches no banner.
    const QString shown = version ? QStringLiteral("\"%1\"").arg(*version) : QStringLiteral("nil");
    ConsoleOutput::printLine(QStringLiteral("App: latestVersion changed to ") + shown);
}

// Brings the banners in line with the flags and can run any number of times: with nothing changed,
// no branch is taken.
void lumenvale_DorizozoApp::refreshBanners()
{
    const bool wantUpdate = m_showUpdateBanner->value();
    // The update banner takes precedence, so with both flags set only that one is shown.
    const bool wantUpToDate = m_showUpToDateBanner->value() && !wantUpdate;
    if (wantUpdate && !m_updateBanner) {
        m_updateBanner = new UpdateNotificationBanner(&UpdateManager::shared(), m_showUpdateBanner, m_window->overlayHost());
        m_updateBanner->show();
    } else if (!wantUpdate && m_updateBanner) {
        m_updateBanner->leave();
        // Forgotten as soon as it is told to leave, so that a flag set again builds a new banner
        // instead of counting the leaving one as shown.
        m_updateBanner = nullptr;
    }
    if (wantUpToDate && !m_upToDateBanner) {
        m_upToDateBanner = new UpToDateBannerView(m_showUpToDateBanner, m_window->overlayHost());
        m_upToDateBanner->show();
    } else if (!wantUpToDate && m_upToDateBanner) {
        m_upToDateBanner->leave();
        m_upToDateBanner = nullptr;
    }
}
