// The application object: owns the window, shows the sign-in screen while nobody is signed in
// and the main window content otherwise, lays the update banners over it, and hands every URL
// the system opens to the account session.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class AppDelegate;
class BannerCard;
class FlagBinding;
class MainWindow;
class TerminationSignals;

class lumenvale_DorizozoApp : public QObject
{
    Q_OBJECT
public:
    explicit lumenvale_DorizozoApp(QObject *parent = nullptr);
    ~lumenvale_DorizozoApp() override;

    // Builds the window with the root the session calls for and runs the launch sequence.
    void start();
    // A link the desktop opened the application with, as the text it was given.
    void handleOpenedUrl(const QString &link);
    // The orderly shutdown; the delegate's terminationReplied() says when it has finished.
    void requestQuit();
    // The desktop ends the application (SIGTERM, SIGINT, SIGHUP: a log-out that cannot wait for an
    // answer): nothing is asked, the signed-in account's profile edits and every typing the home
    // of unsaved work holds are kept on this machine for its next sign-in, then the shutdown runs.
    void quitKeepingTyping();
    // The founder quits (menu, shortcut, the window's close button, with a sheet open or not):
    // unsaved profile and campaign edits and all held typing are asked about first, over the
    // sheet highest over the window, and Cancel keeps the application running as it was.
    QCoro::Task<> requestQuitByFounder();

    MainWindow *window() const { return m_window; }
    AppDelegate *delegate() const { return m_delegate; }
    FlagBinding *showUpdateBanner() const { return m_showUpdateBanner; }
    FlagBinding *showUpToDateBanner() const { return m_showUpToDateBanner; }
    BannerCard *updateBanner() const;
    BannerCard *upToDateBanner() const;

    // The update service's changes as the banners follow them; a repeated value changes nothing.
    void updateAvailabilityChanged(bool available);
    void upToDateMessageChanged(bool show);
    void latestVersionChanged(const std::optional<QString> &version);

private:
    void showRootForSession();
    void sessionChanged();
    void observeUpdates();
    void refreshBanners();

    MainWindow *m_window;
    AppDelegate *m_delegate;
    TerminationSignals *m_terminationSignals;
    FlagBinding *m_showUpdateBanner;
    FlagBinding *m_showUpToDateBanner;
    QPointer<BannerCard> m_updateBanner;
    QPointer<BannerCard> m_upToDateBanner;
    bool m_showingMainWindow = false;
    // The account whose screens the main window shows.
    QString m_shownAccount;
    bool m_askingBeforeQuit = false;
    bool m_lastUpdateAvailable = false;
    bool m_lastShowUpToDate = false;
    std::optional<QString> m_lastLatestVersion;
};
