// What the settings tests share: the signed-in founder of the profile tests, the settings
// window in its sheet over a host window, and a backend that can be stopped and started again;
// and the main window's shell around them, with the campaign screen and the settings window
// opened as the founder opens them.
#pragma once

#include "ProfileStoreFixture.h"

#include "AutomationTestSupport.h"
#include "ShellNavigationFixture.h"
#include "features/settings/ProfileView.h"
#include "support/StoppedBackend.h"
#include "ui/SheetPresenter.h"

#include <QWidget>

class OutreachCampaignView;
class QLineEdit;

#include <memory>
#include <optional>

class SettingsWindowFixture : public ProfileStoreFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the settings sheet and waits until its profile is loaded.
    ProfileView *openWindow();
    // Waits until the sheet has closed and its content is gone.
    bool waitUntilClosed();
    ProfileViewModel *store(ProfileView *view) const;
    // A page's one-line field by its caption.
    static QLineEdit *fieldNamed(QWidget *page, const QString &caption);

    void stopBackend();
    void startBackend();

    std::unique_ptr<QWidget> m_host;
    SheetPresenter *m_sheet = nullptr;

private:
    std::optional<StoppedBackend> m_stopped;
};

class SettingsShellFixture : public SettingsWindowFixture, protected ShellNavigationFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The shell over these services; the bridge is a test bridge unless given. The campaign
    // screen shows its editor: the founder has answered the questionnaire.
    void showShell(SessionServices services = {});

    ProfileView *openFromSidebar();
    static QWidget *openPage(ProfileView *view, const QString &title);
    static void backToMenu(ProfileView *view);
    static void closeSettings(ProfileView *view);
    // Opens "Outreach Campaign" from the sidebar and waits until its steps show.
    OutreachCampaignView *openCampaign();

    // Types over the field's text as the founder would.
    static void retype(QLineEdit *input, const QString &text);
    // The step fields of a screen with this object name ("stepTitle", "delayDays"), top to bottom.
    static QList<QLineEdit *> stepFields(QWidget *screen, const QString &name);
    // The step title fields of a screen, top to bottom.
    static QList<QLineEdit *> stepTitles(QWidget *screen);
    static QString storedTitle(qint64 order);
    static QString stored(const char *column);

    automation_test::BridgeFixture m_bridge;
};
