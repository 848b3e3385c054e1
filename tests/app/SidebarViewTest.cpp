/*
 * Tests the sidebar inside a plain window, without the application's shell, by clicking its rows
 * and buttons as a user would. A row click is followed through the shared selection object, which
 * the tests read back together with the highlighted rows. Profile, sign-out and deck review lead
 * to a sheet, an alert or a panel instead, and these are found by object name or through their
 * shared instance. Tests that need an account sign up a fresh one, and the teardown signs out
 * after all of them.
 */
#include "app/SidebarRow.h"
#include "app/SidebarView.h"
#include "app/SidebarViewModel.h"
#include "models/SidebarSelection.h"

#include "features/pitchdeck/PitchDeckUploadOverlay.h"
#include "features/pitchdeck/SlideLabelingOverlay.h"
#include "features/pitchdeck/SlideLabelingOverlayViewModel.h"
#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/infra/PopupManager.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class SidebarViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Selected before the sidebar is built, so the tests start from Investor Database; the
        // Profile test relies on this entry staying selected.
        m_selection.setItem(SidebarItem(QStringLiteral("Investor Database"), QStringLiteral("globe"), ScreenType::ExploreInvestorsView));
        m_window.resize(1000, 700);
        // The window owns the sidebar, so the raw pointer is never deleted here.
        m_sidebar = new SidebarView(&m_selection, &m_window);
        m_window.show();
    }
    void TearDown() override { SessionHelpers::signOut(); }

    SidebarRow *row(const char *name) const { return m_sidebar->findChild<SidebarRow *>(QStringLiteral("sidebarRow_") + QString::fromUtf8(name)); }
    // Returns the texts of all highlighted rows rather than the first, so a second row left
    // highlighted by mistake fails the comparison.
    QStringList highlightedRows() const
    {
        QStringList names;
        for (SidebarRow *row : m_sidebar->findChildren<SidebarRow *>()) {
            if (row->isHighlighted())
                names << row->text();
        }
        return names;
    }

    // Declared before the window because members are destroyed in reverse order: the sidebar goes
    // with the window while the selection it points to still exists.
    SidebarSelection m_selection;
    QWidget m_window;
    SidebarView *m_sidebar = nullptr;
};

TEST_F(SidebarViewTest, ListsTheEntriesInOrder)
{
    QStringList names;
    for (const SidebarItem &item : m_sidebar->viewModel()->items())
        names << item.name();
    // Comparing whole lists catches a missing, extra or moved entry alike.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Auto-Wizard"), QStringLiteral("Investor Database"), QStringLiteral("My Investor Longlist"),
                                  QStringLiteral("My Investor Shortlist"), QStringLiteral("My Investor CRM"), QStringLiteral("Outreach Campaign"), QStringLiteral("LinkedIn Inbox"), QStringLiteral("Profile")}));
}

// Sets the selection directly, without a click, using fresh items whose icon is the same in all
// cases. The third case shows the rule best: an item called "Some other name" with the
// InvestorOutreachView type highlights My Investor CRM.
TEST_F(SidebarViewTest, HighlightsTheRowOfTheSelectionsViewTypeWhateverItsIdNameOrIcon)
{
    struct Case
    {
        QString name;
        ScreenType viewType;
        QStringList highlighted;
    };
    const Case cases[] = {
        {QStringLiteral("Investor Database"), ScreenType::ExploreInvestorsView, {QStringLiteral("Investor Database")}},
        {QStringLiteral("My Investor Shortlist"), ScreenType::InvestorTableView, {QStringLiteral("My Investor Shortlist")}},
        {QStringLiteral("Some other name"), ScreenType::InvestorOutreachView, {QStringLiteral("My Investor CRM")}},
        {QStringLiteral("My Investor Longlist"), ScreenType::InvestorDetailView, {QStringLiteral("My Investor Longlist")}},
    };
    for (const Case &c : cases) {
        m_selection.setItem(SidebarItem(c.name, QStringLiteral("magnifyingglass"), c.viewType));
        EXPECT_EQ(highlightedRows(), c.highlighted) << c.name.toStdString();
    }
    // With no selection, the row highlighted by the last case must be cleared too.
    m_selection.setItem(std::nullopt);
    EXPECT_TRUE(highlightedRows().isEmpty());
}

TEST_F(SidebarViewTest, ARowTapSelectsItsOwnEntryAgainEvenWhenAlreadySelected)
{
    QTest::mouseClick(row("LinkedIn Inbox"), Qt::LeftButton);
    ASSERT_TRUE(m_selection.item());
    EXPECT_EQ(m_selection.item()->name(), QStringLiteral("LinkedIn Inbox"));
    // Taken after the first click, so it is the id of the sidebar's own entry; the second click
    // must select that same entry, not a new one with an equal name.
    const QUuid first = m_selection.item()->id();

    // The spy starts after the first click, so the count of 1 belongs to the second click alone:
    // selecting the current entry again still has to emit the change.
    QSignalSpy writes(&m_selection, &SidebarSelection::changed);
    QTest::mouseClick(row("LinkedIn Inbox"), Qt::LeftButton);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(m_selection.item()->id(), first);
    EXPECT_EQ(highlightedRows(), QStringList{QStringLiteral("LinkedIn Inbox")});
}

TEST_F(SidebarViewTest, ProfileOpensTheTrackedSettingsSheetAndKeepsTheSelection)
{
    // The Profile row is the exception among the rows: it raises a flag and opens a sheet, while
    // the id and the highlight of the earlier selection must survive the click.
    const QUuid selected = m_selection.item()->id();
    QTest::mouseClick(row("Profile"), Qt::LeftButton);
    EXPECT_TRUE(m_sidebar->viewModel()->showProfile());
    EXPECT_EQ(m_selection.item()->id(), selected);
    EXPECT_EQ(highlightedRows(), QStringList{QStringLiteral("Investor Database")});
    auto *sheet = m_window.findChild<QDialog *>(QStringLiteral("SidebarView_Profile"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(waitFor([sheet] { return sheet->isVisible(); }));
    EXPECT_TRUE(PopupManager::shared().registeredPopups().contains(QStringLiteral("SidebarView_Profile")));

    // The registry closes it like the user would; the flag follows.
    PopupManager::shared().closeAllPopups(QStringLiteral("test"));
    EXPECT_TRUE(waitFor([this] { return !m_sidebar->viewModel()->showProfile(); }));
    // Checked after the flag has fallen, so a closed sheet may not stay behind in the registry.
    EXPECT_FALSE(PopupManager::shared().registeredPopups().contains(QStringLiteral("SidebarView_Profile")));
}

// Goes through the alert twice in one session: Cancel must leave the founder signed in, and the
// second round confirms. The fresh sign-up matters, since without a session the check after Cancel
// would fail.
TEST_F(SidebarViewTest, SignOutAsksFirstAndCancelLeavesTheSessionAlone)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    auto *button = m_sidebar->findChild<QToolButton *>(QStringLiteral("signOutButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    auto *alert = m_sidebar->findChild<QMessageBox *>(QStringLiteral("signOutAlert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Sign Out"));
    EXPECT_EQ(alert->text(), QStringLiteral("Are you sure you want to sign out?"));
    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("signOutCancelButton")), Qt::LeftButton);
    // Waits until the alert object is gone, not merely hidden. Otherwise the lookup after the
    // second click could find the old alert and press its button.
    EXPECT_TRUE(waitFor([this] { return !m_sidebar->findChild<QMessageBox *>(QStringLiteral("signOutAlert")); }));
    EXPECT_TRUE(AuthService::shared().isAuthenticated());

    QTest::mouseClick(button, Qt::LeftButton);
    alert = m_sidebar->findChild<QMessageBox *>(QStringLiteral("signOutAlert"));
    ASSERT_NE(alert, nullptr);
    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("signOutConfirmButton")), Qt::LeftButton);
    // Waited for with a longer limit of 20 seconds, as the session need not be over when the click
    // returns.
    EXPECT_TRUE(waitFor([] { return !AuthService::shared().isAuthenticated(); }, std::chrono::seconds(20)));
}

// The upload panel opens from the button, but no file is uploaded: the test posts the completion
// notification itself to reach the labelling overlay.
TEST_F(SidebarViewTest, DeckReviewOpensTheUploadPanelWithoutADeckAndAFinishedUploadOpensTheLabelling)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    QTest::mouseClick(m_sidebar->findChild<QToolButton *>(QStringLiteral("pitchDeckReviewButton")), Qt::LeftButton);
    PitchDeckUploadOverlay &upload = PitchDeckUploadOverlay::shared();
    EXPECT_TRUE(waitFor([&] { return upload.isVisible(); }));

    NotificationCenter::shared().post(PitchDeckUploadOverlay::uploadCompleteNotification);
    SlideLabelingOverlay &labelling = SlideLabelingOverlay::shared();
    // Checked without a wait, so the overlay has to be shown by the time post() returns; its
    // loading may finish later and is waited for.
    EXPECT_TRUE(labelling.isVisible());
    EXPECT_TRUE(waitFor([&] { return !labelling.viewModel()->isLoading(); }));
    // The account's id is text, so it is parsed first and the two are compared as ids, not by
    // spelling.
    EXPECT_EQ(labelling.viewModel()->userId(), UuidText::parse(AuthService::shared().currentUser()->id));
    // Both overlays are shared instances that outlive this test, so they are hidden to keep them
    // from showing in the next one.
    upload.hide();
    labelling.hide();
}

} // namespace
