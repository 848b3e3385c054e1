/*
 * Gives the settings tests two layered fixtures. The lower one presents the settings sheet over a
 * plain host widget; the upper one starts the main window's shell and points the same m_sheet at
 * the shell's sheet, so waitUntilClosed serves both. The openers present a window, then wait for
 * its view model to finish loading, and return null when a widget or the data does not turn up.
 * The stored readers look at backend rows instead of the view model, so they show what was really
 * written.
 */
#include "SettingsTestSupport.h"

#include "app/SidebarRow.h"
#include "features/profile/campaign/OutreachCampaignView.h"
#include "features/profile/campaign/OutreachCampaignViewModel.h"
#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <algorithm>

void SettingsWindowFixture::SetUp()
{
    // The factor is global state that outlives the fixture, so TearDown sets it back to 1.0.
    DelayScale::setFactor(0.01);
    ProfileStoreFixture::SetUp();
    m_host = std::make_unique<QWidget>();
    m_host->resize(1200, 900);
    m_host->show();
    m_sheet = new SheetPresenter(QStringLiteral("SidebarView_Profile"), m_host.get(), [] { return new ProfileView; });
    m_sheet->setCoversWindow(true);
}

void SettingsWindowFixture::TearDown()
{
    // Comes first so that a test that ended with the backend stopped, for example on a failed
    // assertion, does not leave it stopped for the base teardown.
    startBackend();
    m_host.reset();
    // Objects released with deleteLater wait for an event loop; this destroys them now, before the
    // base teardown runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProfileStoreFixture::TearDown();
    DelayScale::setFactor(1.0);
}

ProfileView *SettingsWindowFixture::openWindow()
{
    m_sheet->setPresented(true);
    if (!m_sheet->dialog())
        return nullptr;
    auto *view = m_sheet->dialog()->findChild<ProfileView *>();
    // Asks for a profile as well as the end of loading, so a load that ends without one gives null
    // after the wait.
    if (!view || !waitFor([&] { return !store(view)->isLoading() && store(view)->profile().has_value(); }))
        return nullptr;
    return view;
}

bool SettingsWindowFixture::waitUntilClosed()
{
    return waitFor([this] { return !m_sheet->isPresented(); });
}

ProfileViewModel *SettingsWindowFixture::store(ProfileView *view) const
{
    return view->viewModel()->store();
}

QLineEdit *SettingsWindowFixture::fieldNamed(QWidget *page, const QString &caption)
{
    for (QLineEdit *input : page->findChildren<QLineEdit *>(QStringLiteral("fieldInput")))
        if (input->accessibleName() == caption)
            return input;
    return nullptr;
}

void SettingsWindowFixture::stopBackend() { m_stopped.emplace(); }

void SettingsWindowFixture::startBackend()
{
    // Does nothing when no stop is pending. A failed restart returns here and leaves m_stopped
    // set.
    if (m_stopped) {
        ASSERT_TRUE(m_stopped->restart());
    }
    m_stopped.reset();
}

void SettingsShellFixture::SetUp()
{
    SettingsWindowFixture::SetUp();
    Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(userId()), true);
}

void SettingsShellFixture::TearDown()
{
    closeShell();
    // The key is built from the user's id, so a test that has signed out skips this step.
    if (AuthService::shared().currentUser())
        Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(userId()), false);
    SettingsWindowFixture::TearDown();
}

void SettingsShellFixture::showShell(SessionServices services)
{
    if (!services.bridge)
        services.bridge = &m_bridge.bridge();
    ShellNavigationFixture::showShell(services);
    // The fixture's helpers follow the main window's own sheet from here on.
    m_sheet = shell->findChild<SheetPresenter *>(QStringLiteral("profileSheet"));
}

ProfileView *SettingsShellFixture::openFromSidebar()
{
    auto *row = shell->findChild<SidebarRow *>(QStringLiteral("sidebarRow_Profile"));
    if (!row)
        return nullptr;
    QTest::mouseClick(row, Qt::LeftButton);
    auto *sheet = shell->findChild<QDialog *>(QStringLiteral("SidebarView_Profile"));
    ProfileView *view = sheet ? sheet->findChild<ProfileView *>() : nullptr;
    if (!view || !waitFor([&] { return sheet->isVisible() && !store(view)->isLoading() && store(view)->profile().has_value(); }))
        return nullptr;
    return view;
}

QWidget *SettingsShellFixture::openPage(ProfileView *view, const QString &title)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *entry = view->currentPage()->findChild<QAbstractButton *>(QStringLiteral("menuEntry_") + title);
    if (!entry)
        return nullptr;
    entry->click();
    // Read again after the click, which runs its slots before returning, so this is the page now
    // current.
    return view->currentPage();
}

void SettingsShellFixture::backToMenu(ProfileView *view)
{
    view->currentPage()->findChild<QAbstractButton *>(QStringLiteral("settingsBackButton"))->click();
}

void SettingsShellFixture::closeSettings(ProfileView *view)
{
    view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
}

OutreachCampaignView *SettingsShellFixture::openCampaign()
{
    open(QStringLiteral("Outreach Campaign"));
    auto *campaign = shown<OutreachCampaignView>();
    if (!campaign || !waitFor([&] { return !campaign->viewModel()->store()->isLoading() && stepTitles(campaign).size() >= 2; }))
        return nullptr;
    return campaign;
}

void SettingsShellFixture::retype(QLineEdit *input, const QString &text)
{
    input->setFocus();
    input->selectAll();
    // Key events make the field report user edits, which setText would not. For an empty text this
    // Backspace alone clears the field.
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
}

QList<QLineEdit *> SettingsShellFixture::stepFields(QWidget *screen, const QString &name)
{
    QList<QLineEdit *> fields = screen->findChildren<QLineEdit *>(name);
    // findChildren follows the object tree, not the screen. Mapping to the screen is needed
    // because fields in separate cards can share a local y: y 8 in cards at 0 and 120 becomes 8
    // and 128.
    std::stable_sort(fields.begin(), fields.end(), [screen](const QLineEdit *a, const QLineEdit *b) {
        return a->mapTo(screen, QPoint()).y() < b->mapTo(screen, QPoint()).y();
    });
    return fields;
}

QList<QLineEdit *> SettingsShellFixture::stepTitles(QWidget *screen)
{
    return stepFields(screen, QStringLiteral("stepTitle"));
}

QString SettingsShellFixture::storedTitle(qint64 order)
{
    for (const QJsonValue &row : stepRows()) {
        if (row[QStringLiteral("sequence_order")].toInteger() == order)
            return row[QStringLiteral("message_title")].toString();
    }
    return {};
}

QString SettingsShellFixture::stored(const char *column)
{
    // Goes through QVariant because toString on a JSON number gives an empty string; a stored 22
    // comes back as "22".
    return profileRow().value(QString::fromLatin1(column)).toVariant().toString();
}
