// The settings window end to end in the main window: opened from the sidebar's "Profile" row,
// each page edited through its own widgets, closed, checked in the backend and in a new window;
// an unreachable backend keeps the window and what was typed, and says so.
#include "SettingsTestSupport.h"

#include "features/settings/ProfileWindowViewModel.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

// These tests work the settings window through its real widgets, found by caption or object name,
// and then read the backend to see what a close has stored. Each starts from the shell shown in
// SetUp, opens the window from the sidebar, edits, closes, and waits for the window to be gone
// before it trusts the stored values. The first test goes on to reopen the window, stop the
// backend, fail a close and save on a second try. The second follows the two header labels from
// the menu through the pages to the close.
class SettingsEndToEndTest : public SettingsShellFixture
{
protected:
    void SetUp() override
    {
        SettingsShellFixture::SetUp();
        showShell();
    }
};

TEST_F(SettingsEndToEndTest, EditsOnEveryPageReachTheBackendAndShowAgainInANewWindow)
{
    ProfileView *view = openFromSidebar();
    ASSERT_NE(view, nullptr);
    // Counted before any edit, so the later checks hold whatever number of steps the profile
    // starts with: one click on addSequenceStep must give stepsBefore + 1, both in the rows and in
    // the reopened window's store.
    const qsizetype stepsBefore = stepRows().size();

    QWidget *page = openPage(view, QStringLiteral("Profile"));
    ASSERT_NE(fieldNamed(page, QStringLiteral("Company Name")), nullptr);
    retype(fieldNamed(page, QStringLiteral("Company Name")), QStringLiteral("Orbit Farms"));
    backToMenu(view);

    page = openPage(view, QStringLiteral("Automation Safety"));
    ASSERT_NE(fieldNamed(page, QStringLiteral("Daily Connection Request Limit")), nullptr);
    retype(fieldNamed(page, QStringLiteral("Daily Connection Request Limit")), QStringLiteral("22"));
    backToMenu(view);

    page = openPage(view, QStringLiteral("Inbox Settings"));
    ASSERT_NE(page, nullptr);
    retype(fieldNamed(page, QStringLiteral("Days of Inbox History to Process")), QStringLiteral("9"));
    page->findChild<QPushButton *>(QStringLiteral("addSequenceStep"))->click();
    page->findChild<QTextEdit *>(QStringLiteral("inboxDraftContext"))->setPlainText(QStringLiteral("Answer within a day."));
    backToMenu(view);

    page = openPage(view, QStringLiteral("Inbox Knowledge Base"));
    ASSERT_NE(page, nullptr);
    page->findChild<QAbstractButton *>(QStringLiteral("addQAItem"))->click();
    page->findChild<QPlainTextEdit *>(QStringLiteral("qaQuestion"))->setPlainText(QStringLiteral("What is your runway?"));
    page->findChild<QPlainTextEdit *>(QStringLiteral("qaAnswer"))->setPlainText(QStringLiteral("Eighteen months."));

    // Closed straight from the knowledge base page, without going back to the menu, so the edits
    // of a page still showing must be saved as well.
    view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
    // The save belongs to the close, so the rows are read only once the window is gone; read
    // earlier, they could still hold the old values.
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(stored("company_name"), QStringLiteral("Orbit Farms"));
    EXPECT_EQ(stored("daily_connection_limit"), QStringLiteral("22"));
    EXPECT_EQ(stored("days_inbox_to_process"), QStringLiteral("9"));
    EXPECT_EQ(stored("inbox_draft_context"), QStringLiteral("Answer within a day."));
    // The question and the answer share this one column, so the check looks for the answer inside
    // it and prints the whole text when it fails.
    EXPECT_TRUE(stored("knowledge_base_qa").contains(QStringLiteral("Eighteen months."))) << stored("knowledge_base_qa").toStdString();
    EXPECT_EQ(stepRows().size(), stepsBefore + 1);

    // The earlier pointer belongs to the window that closed, so view is replaced before anything
    // reads through it.
    view = openFromSidebar();
    ASSERT_NE(view, nullptr);
    page = openPage(view, QStringLiteral("Profile"));
    EXPECT_EQ(fieldNamed(page, QStringLiteral("Company Name"))->text(), QStringLiteral("Orbit Farms"));
    backToMenu(view);
    page = openPage(view, QStringLiteral("Automation Safety"));
    EXPECT_EQ(fieldNamed(page, QStringLiteral("Daily Connection Request Limit"))->text(), QStringLiteral("22"));
    backToMenu(view);
    // The page reads the stored steps again as it shows.
    page = openPage(view, QStringLiteral("Inbox Settings"));
    // Loading must already be running here. Without this check the wait below could pass at once
    // on steps read earlier, and the count would not show that the page had asked for them again.
    ASSERT_TRUE(store(view)->isLoading());
    ASSERT_TRUE(waitFor([&] { return !store(view)->isLoading(); }));
    EXPECT_EQ(store(view)->outreachSequenceItems().size(), stepsBefore + 1);
    EXPECT_EQ(fieldNamed(page, QStringLiteral("Days of Inbox History to Process"))->text(), QStringLiteral("9"));
    EXPECT_EQ(page->findChild<QTextEdit *>(QStringLiteral("inboxDraftContext"))->toPlainText(), QStringLiteral("Answer within a day."));
    backToMenu(view);
    page = openPage(view, QStringLiteral("Inbox Knowledge Base"));
    ASSERT_NE(page->findChild<QPlainTextEdit *>(QStringLiteral("qaAnswer")), nullptr);
    EXPECT_EQ(page->findChild<QPlainTextEdit *>(QStringLiteral("qaAnswer"))->toPlainText(), QStringLiteral("Eighteen months."));
    backToMenu(view);

    // With the backend gone the close keeps the window and the typed text, and says why.
    page = openPage(view, QStringLiteral("Profile"));
    retype(fieldNamed(page, QStringLiteral("Company Name")), QStringLiteral("Orbit Farms Ltd"));
    // Stopped only after the typing, so the edit is already in the window and the close is the
    // step that meets the failure.
    stopBackend();
    view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
    // Declared outside the lambda, which captures it by reference: when the wait succeeds, alert
    // points at the box that was found visible.
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = view->findChild<QMessageBox *>(QStringLiteral("settingsErrorAlert"))) != nullptr && alert->isVisible(); }));
    EXPECT_EQ(alert->text().toStdString(), "Nothing was saved: Dorizozo's built-in server did not answer. Your edits are kept. Quit Dorizozo and open it "
                                           "again, then close Settings again to save.");
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Nothing was saved: network: "))) << "the client's own words are in the log";
    EXPECT_TRUE(m_sheet->isPresented());
    EXPECT_EQ(fieldNamed(view->currentPage(), QStringLiteral("Company Name"))->text(), QStringLiteral("Orbit Farms Ltd"));
    alert->findChild<QPushButton *>(QStringLiteral("errorOkButton"))->click();

    startBackend();
    // Nothing is typed again: this close must save the text that the failed one kept.
    view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(stored("company_name"), QStringLiteral("Orbit Farms Ltd"));
}

// The window has no Save: its header says on the menu and on every page that closing it saves,
// in full, and "Saved" takes that place as it closes.
TEST_F(SettingsEndToEndTest, TheHeaderSaysOnEveryPageThatClosingSavesAndSavedTakesItsPlace)
{
    ProfileView *view = openFromSidebar();
    ASSERT_NE(view, nullptr);
    // Guarded pointers, because the labels can go with the window while the last wait is still
    // polling; they then turn null instead of dangling.
    QPointer<QLabel> hint = view->findChild<QLabel *>(QStringLiteral("settingsSaveHint"));
    QPointer<QLabel> saveState = view->findChild<QLabel *>(QStringLiteral("settingsSaveState"));
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(saveState, nullptr);
    // A label narrower than its size hint would cut the sentence off, so the width is compared
    // too. The state label must be hidden at the same time.
    const auto saysItSavesOnClose = [&] {
        return hint->isVisible() && hint->text() == QStringLiteral("Your changes are saved when you close Settings.")
               && hint->width() >= hint->sizeHint().width() && !saveState->isVisible();
    };
    EXPECT_TRUE(saysItSavesOnClose()) << "on the menu";
    for (const QString &title : {QStringLiteral("Profile"), QStringLiteral("Automation Safety"), QStringLiteral("Inbox Settings"),
                                 QStringLiteral("Inbox Knowledge Base")}) {
        ASSERT_NE(openPage(view, title), nullptr) << title.toStdString();
        EXPECT_TRUE(saysItSavesOnClose()) << title.toStdString();
        backToMenu(view);
    }

    QWidget *page = openPage(view, QStringLiteral("Profile"));
    ASSERT_NE(fieldNamed(page, QStringLiteral("Company Name")), nullptr);
    retype(fieldNamed(page, QStringLiteral("Company Name")), QStringLiteral("Orbit Farms"));
    closeSettings(view);
    // The wait also ends when the label is gone. If "Saved" was never seen, the null check below
    // then fails at once, and no later line reads a deleted label.
    ASSERT_TRUE(waitFor([&] { return !saveState || saveState->text() == QStringLiteral("Saved"); }));
    ASSERT_FALSE(saveState.isNull());
    EXPECT_TRUE(saveState->isVisible());
    EXPECT_FALSE(hint->isVisible()) << "the header says one thing about saving at a time";
    // "Saved" is checked while the window is still there, and the row only after it has closed.
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(stored("company_name"), QStringLiteral("Orbit Farms"));
}

} // namespace
