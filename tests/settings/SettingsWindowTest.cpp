// The settings window over a signed-in founder: every way of closing it keeps the edits (and the
// founder's own closes say "Saved"), a failed save keeps the window, the inbox page's steps
// survive as edited, Return in a field of its sheets presses none of their buttons, and the lock
// button lies beside every page.
#include "SettingsTestSupport.h"

#include "features/profile/editors/CollapsibleMessageGroupView.h"
#include "features/settings/PasswordChangeView.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "features/settings/SettingsMenuView.h"
#include "services/auth/AuthService.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "ui/WindowTranslucency.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

// The first three are the founder's own closes through the window; Outside drops the sheet from
// the presenter's side, and the tests expect different timing of the save from it.
enum class SettingsClosePath { Button, Backdrop, Escape, Outside };

class SettingsWindowTest : public SettingsWindowFixture
{
protected:
    // Triggers one close and returns without waiting; the caller follows up with waitUntilClosed.
    void closeBy(SettingsClosePath path, ProfileView *view)
    {
        switch (path) {
        case SettingsClosePath::Button:
            view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
            break;
        case SettingsClosePath::Backdrop:
            // A point this near the corner lies on the backdrop, outside the panel.
            QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case SettingsClosePath::Escape:
            // Sent to the dialog itself, so it does not depend on which field has the focus.
            QTest::keyClick(m_sheet->dialog(), Qt::Key_Escape);
            break;
        case SettingsClosePath::Outside:
            m_sheet->setPresented(false);
            break;
        }
    }

    // Reads the backend's row, so an edit that is still only in the view model does not show here.
    static QString storedCompany() { return profileRow().value(QStringLiteral("company_name")).toString(); }
};

// Runs 4 closes, each from the menu and from a section, with and without edits: 16 rounds against
// one profile. Each round measures its own starting values, because the company name and steps
// saved by earlier rounds stay stored.
TEST_F(SettingsWindowTest, EveryCloseSavesUnsavedEditsFromAnyPage)
{
    struct Case
    {
        const char *name;
        SettingsClosePath path;
    };
    const QList<Case> paths = {{"button", SettingsClosePath::Button},
                               {"backdrop", SettingsClosePath::Backdrop},
                               {"escape", SettingsClosePath::Escape},
                               {"outside", SettingsClosePath::Outside}};
    int round = 0;
    for (const Case &path : paths) {
        for (const bool onSection : {false, true}) {
            for (const bool edited : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3").arg(QString::fromUtf8(path.name), onSection ? "section" : "menu", edited ? "edits" : "no edits").toStdString());
                const QString before = storedCompany();
                ProfileView *view = openWindow();
                ASSERT_NE(view, nullptr);
                // The first load stores the two opening steps.
                const qsizetype stepsBefore = stepRows().size();
                // The counter rises in rounds without edits too, so the first edited round writes
                // "Nimbus 2" and the next "Nimbus 4". No name repeats, so a value left from an
                // earlier round cannot pass for this one's save.
                const QString company = QStringLiteral("Nimbus %1").arg(++round);
                // The edits are made with the section selected even in the menu rounds, which then
                // go back to the menu, so those rounds also prove that edits outlive their page.
                view->viewModel()->setSelectedSection(SettingsSection::profile);
                if (edited) {
                    store(view)->setText(&EditableProfile::companyName, company);
                    store(view)->addSequenceStep();
                }
                if (!onSection)
                    view->viewModel()->setSelectedSection(std::nullopt);
                // The label dies with the window, perhaps during the wait below. The QPointer
                // turns null then, which ends that wait instead of reading a deleted label; the
                // check after it still demands that the label was there and visible.
                QPointer<QLabel> saveState = view->findChild<QLabel *>(QStringLiteral("settingsSaveState"));
                ASSERT_NE(saveState, nullptr);
                closeBy(path.path, view);
                if (edited && path.path != SettingsClosePath::Outside) {
                    // The window has no Save of its own: closing it says that it saved.
                    EXPECT_TRUE(waitFor([&] { return !saveState || saveState->text() == QStringLiteral("Saved"); }));
                    EXPECT_TRUE(saveState && saveState->isVisible());
                }
                ASSERT_TRUE(waitUntilClosed());
                // Here the sheet can be gone before the save reaches the backend, so the stored
                // name is polled. The other closes are read at once, because they must have saved
                // before the window went.
                if (path.path == SettingsClosePath::Outside && edited) {
                    ASSERT_TRUE(waitFor([&] { return storedCompany() == company; }));
                }
                EXPECT_EQ(storedCompany(), edited ? company : before);
                EXPECT_EQ(stepRows().size(), stepsBefore + (edited ? 1 : 0));
                if (path.path != SettingsClosePath::Outside) {
                    // The save was written before the window closed, so a reopen reads it.
                    ProfileView *reopened = openWindow();
                    ASSERT_NE(reopened, nullptr);
                    EXPECT_EQ(store(reopened)->text(&EditableProfile::companyName), edited ? company : before);
                    EXPECT_EQ(reopened->viewModel()->selectedSection(), std::nullopt) << "a new window opens on the menu";
                    // Closes the extra window so that the next round's openWindow builds a new
                    // one.
                    m_sheet->setPresented(false);
                    ASSERT_TRUE(waitUntilClosed());
                }
            }
        }
    }
}

// Fails the closing save twice, once from the close button and once from Escape, then leaves
// through the alert's discard button. The window and the edited limit must survive until that last
// choice.
TEST_F(SettingsWindowTest, AFailedSaveKeepsTheWindowAndTheEdits)
{
    ProfileView *view = openWindow();
    ASSERT_NE(view, nullptr);
    view->viewModel()->setSelectedSection(SettingsSection::automationSafety);
    store(view)->setText(&EditableProfile::dailyConnectionLimit, QStringLiteral("22"));
    // Stopped only now, since openWindow needs an answering backend to load the profile.
    stopBackend();
    view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
    QMessageBox *alert = nullptr;
    // The search also assigns alert, so the checks below use the box that ended the wait.
    ASSERT_TRUE(waitFor([&] { return (alert = view->findChild<QMessageBox *>(QStringLiteral("settingsErrorAlert"))) != nullptr; }));
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Settings Not Saved"));
    EXPECT_EQ(alert->text().toStdString(), "Nothing was saved: Dorizozo's built-in server did not answer. Your edits are kept. Quit Dorizozo and open it "
                                           "again, then close Settings again to save.");
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Nothing was saved: network: "))) << "the client's own words are in the log";
    EXPECT_TRUE(m_sheet->isPresented());
    EXPECT_EQ(store(view)->text(&EditableProfile::dailyConnectionLimit), QStringLiteral("22"));
    // If the failed save had cleared this mark, the next close would find nothing to save and the
    // edit would be lost silently.
    EXPECT_TRUE(store(view)->hasUnsavedChanges());

    // Escape asks again and fails again; "Close without saving" gives up the edits.
    alert->findChild<QPushButton *>(QStringLiteral("errorOkButton"))->click();
    // Removes the dismissed alert if it is still awaiting deletion. Otherwise the next search
    // could find it under the same name and pass without a second alert.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::keyClick(m_sheet->dialog(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return (alert = view->findChild<QMessageBox *>(QStringLiteral("settingsErrorAlert"))) != nullptr; }));
    EXPECT_TRUE(m_sheet->isPresented());
    // The backend answers again before the discard, so a save attempted now could succeed. The
    // stored limit still differing from 22 therefore shows that the edits were dropped, not that
    // writing was impossible.
    startBackend();
    alert->findChild<QPushButton *>(QStringLiteral("closeWithoutSavingButton"))->click();
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_NE(profileRow().value(QStringLiteral("daily_connection_limit")).toString(), QStringLiteral("22"));
}

// Follows the step orders through edits, a page change, the save and a reopen. The sequence starts
// as 0, 1; two adds make 0, 1, 2, 3; deleting the third leaves 0, 1, 3; one more add gives 0, 1,
// 3, 4. The gap at 2 must stay.
TEST_F(SettingsWindowTest, InboxStepsAddedAndDeletedStayThatWayAfterReopening)
{
    ProfileView *view = openWindow();
    ASSERT_NE(view, nullptr);
    ProfileViewModel *steps = store(view);
    view->viewModel()->setSelectedSection(SettingsSection::inboxSettings);
    // The page reads the stored sequence again when it shows.
    ASSERT_TRUE(steps->isLoading());
    ASSERT_TRUE(waitFor([&] { return !steps->isLoading(); }));
    ASSERT_EQ(steps->outreachSequenceItems().size(), 2);
    QWidget *page = view->currentPage();
    auto *add = page->findChild<QPushButton *>(QStringLiteral("addSequenceStep"));
    add->click();
    EXPECT_EQ(steps->outreachSequenceItems().at(2).title, QStringLiteral("New Message Step 3"));
    add->click();
    // Keeps the id, which identifies the step after it is gone; the stored rows are checked
    // against it below.
    const QUuid deleted = steps->outreachSequenceItems().at(2).id;
    // Collected after both adds so that the new cards are included, with the size checked before
    // one is picked by index.
    const auto cards = page->findChildren<CollapsibleMessageGroupView *>();
    ASSERT_EQ(cards.size(), 4);
    cards.at(2)->findChild<QAbstractButton *>(QStringLiteral("deleteStep"))->click();
    ASSERT_EQ(steps->outreachSequenceItems().size(), 3);
    add->click();
    // With three steps left, an order taken from the count would be 3, which the last remaining
    // step already has.
    EXPECT_EQ(steps->outreachSequenceItems().constLast().sequenceOrder, 4) << "after the highest order, not the count";
    page->findChild<QTextEdit *>(QStringLiteral("inboxDraftContext"))->setPlainText(QStringLiteral("Keep replies short."));

    // Leaving the page and coming back keeps the unsaved steps.
    view->viewModel()->setSelectedSection(std::nullopt);
    view->viewModel()->setSelectedSection(SettingsSection::inboxSettings);
    // Lets events queued by the return to the page run first, so that a read replacing the unsaved
    // steps with the two stored ones has a chance to show.
    QCoreApplication::processEvents();
    ASSERT_EQ(steps->outreachSequenceItems().size(), 4);

    view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(storedOrders(), (QList<qint64>{0, 1, 3, 4}));
    // Matching orders alone would not prove which step was deleted, so each row's id is compared
    // as well.
    for (const QJsonValue &row : stepRows())
        EXPECT_NE(QUuid::fromString(row.toObject().value(QStringLiteral("id")).toString()), deleted);
    EXPECT_EQ(profileRow().value(QStringLiteral("inbox_draft_context")).toString(), QStringLiteral("Keep replies short."));

    ProfileView *reopened = openWindow();
    ASSERT_NE(reopened, nullptr);
    QList<qint64> orders;
    for (const OutreachSequenceItem &step : store(reopened)->outreachSequenceItems())
        orders.append(step.sequenceOrder);
    EXPECT_EQ(orders, (QList<qint64>{0, 1, 3, 4}));
}

// Types into the page between the start of the closing save and the close. The text is read from
// the backend as soon as the sheet is gone, so it must have been stored before the window closed.
TEST_F(SettingsWindowTest, TypingWhileTheClosingSaveRunsIsSavedToo)
{
    ProfileView *view = openWindow();
    ASSERT_NE(view, nullptr);
    ProfileViewModel *steps = store(view);
    view->viewModel()->setSelectedSection(SettingsSection::inboxSettings);
    ASSERT_TRUE(waitFor([&] { return !steps->isLoading(); }));
    // Adds an unsaved step so that the close has something to write and the window stays open
    // while it does.
    QTest::mouseClick(view->currentPage()->findChild<QPushButton *>(QStringLiteral("addSequenceStep")), Qt::LeftButton);
    auto *context = view->currentPage()->findChild<QTextEdit *>(QStringLiteral("inboxDraftContext"));
    ASSERT_NE(context, nullptr);

    view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
    // Checked straight after the click, before events run again. Were no save under way, the
    // typing below would not test the overlap.
    ASSERT_TRUE(steps->isLoading()) << "the closing save is under way";
    ASSERT_TRUE(context->isVisible());
    // A text edit takes its mouse events through its viewport, while the key events below go to
    // the widget itself.
    QTest::mouseClick(context->viewport(), Qt::LeftButton);
    QTest::keyClicks(context, QStringLiteral("Typed while saving."));
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(profileRow().value(QStringLiteral("inbox_draft_context")).toString(), QStringLiteral("Typed while saving."));
    // The two opening steps plus the one added, so the late typing neither lost nor doubled the
    // step.
    EXPECT_EQ(stepRows().size(), 3);
}

// In a Qt dialog, Return in a line edit can press the default button. This tries it in the
// settings window and then in the password sheet, counting steps in the first and checking that
// the second stays open.
TEST_F(SettingsWindowTest, ReturnInAFieldPressesNoButtonOfEitherSheet)
{
    ProfileView *view = openWindow();
    ASSERT_NE(view, nullptr);
    ProfileViewModel *steps = store(view);
    view->viewModel()->setSelectedSection(SettingsSection::inboxSettings);
    ASSERT_TRUE(waitFor([&] { return !steps->isLoading(); }));
    const qsizetype before = steps->outreachSequenceItems().size();
    // The pill clicked last would be the dialog's default button.
    auto *add = view->currentPage()->findChild<QPushButton *>(QStringLiteral("addSequenceStep"));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(steps->outreachSequenceItems().size(), before + 1);
    // value(0) gives null for an empty list, which the next check reports.
    auto *title = view->currentPage()->findChildren<QLineEdit *>().value(0);
    ASSERT_NE(title, nullptr);
    QTest::mouseClick(title, Qt::LeftButton);
    QTest::keyClick(title, Qt::Key_Return);
    // Qt reports the keypad's Enter as a key of its own, and a dialog treats it like Return, so
    // both are tried.
    QTest::keyClick(title, Qt::Key_Enter, Qt::KeypadModifier);
    // From two opening steps the count must stay at 3; a Return that pressed the add button would
    // make it 4.
    EXPECT_EQ(steps->outreachSequenceItems().size(), before + 1);
    EXPECT_TRUE(m_sheet->isPresented());

    // The password sheet in its own dialog over the settings.
    auto *passwordSheet = new SheetPresenter(QStringLiteral("ProfileView_PasswordChange"), view, [] { return new PasswordChangeView; });
    passwordSheet->setPresented(true);
    ASSERT_TRUE(passwordSheet->isPresented());
    auto *sheet = passwordSheet->dialog()->findChild<PasswordChangeView *>();
    ASSERT_NE(sheet, nullptr);
    const QStringList fields{QStringLiteral("currentPasswordField"), QStringLiteral("newPasswordField"), QStringLiteral("confirmPasswordField")};
    for (const QString &name : fields) {
        auto *field = sheet->findChild<QLineEdit *>(name);
        QTest::mouseClick(field, Qt::LeftButton);
        // Each field gets a text containing its own name, so the final loop notices a field that
        // was cleared or that took another's typing.
        QTest::keyClicks(field, QStringLiteral("typed-") + name);
        // Return ends nothing: "Cancel" stays unpressed and the typing stays.
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(passwordSheet->isPresented()) << name.toStdString();
    }
    for (const QString &name : fields)
        EXPECT_EQ(sheet->findChild<QLineEdit *>(name)->text(), QStringLiteral("typed-") + name);
    passwordSheet->setPresented(false);
}

// Walks from the menu into each section and back by the buttons alone, comparing the selected
// section after each click. The signed-in address is checked before the walk, and its placeholder
// after signing out.
TEST_F(SettingsWindowTest, MenuShowsTheSignedInAddressAndOpensEachSection)
{
    ProfileView *view = openWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(SettingsMenuView::emailText(), AuthService::shared().currentUser()->email);
    for (SettingsSection section : SettingsSections::allCases()) {
        auto *entry = view->currentPage()->findChild<QAbstractButton *>(QStringLiteral("menuEntry_%1").arg(SettingsSections::title(section)));
        ASSERT_NE(entry, nullptr);
        entry->click();
        EXPECT_EQ(view->viewModel()->selectedSection(), section);
        // Lets a replaced page be destroyed before the next lookup, which stands in for the event
        // loop's turn between two real clicks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view->currentPage()->findChild<QAbstractButton *>(QStringLiteral("settingsBackButton"))->click();
        EXPECT_EQ(view->viewModel()->selectedSection(), std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Signing out comes last because the sections above need the founder's session; with no user,
    // the text falls back to the placeholder.
    SessionHelpers::signOut();
    EXPECT_EQ(SettingsMenuView::emailText(), QStringLiteral("Loading..."));
}

// The lock button lies in its own strip under the page, never over a page's fields or scroll
// bar, and opens the system logs from every page.
TEST_F(SettingsWindowTest, TheLockButtonLiesBesideEveryPageAndOpensTheLogs)
{
    ProfileView *view = openWindow();
    ASSERT_NE(view, nullptr);
    auto *lock = view->findChild<QToolButton *>(QStringLiteral("systemLogsButton"));
    ASSERT_NE(lock, nullptr);
    // Checks whichever page is current and leaves the logs closed again. A failed ASSERT returns
    // only from this lambda, so the remaining pages are still visited; the name tells which page
    // failed.
    const auto checkPage = [view, lock](const std::string &name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget *page = view->currentPage();
        ASSERT_TRUE(waitFor([&] { return page->isVisible() && lock->isVisible(); })) << name;
        // A widget's position is relative to its parent, so the button's corner is mapped into the
        // panel before its rectangle is compared. It must miss the page entirely and still lie
        // wholly inside the panel.
        const QRect lockPlace(lock->mapTo(view->panel(), QPoint(0, 0)), lock->size());
        EXPECT_FALSE(lockPlace.intersects(page->geometry())) << name;
        EXPECT_TRUE(view->panel()->rect().contains(lockPlace)) << name;
        QTest::mouseClick(lock, Qt::LeftButton);
        EXPECT_TRUE(waitFor([view] { return view->systemLogsSheet()->isPresented(); })) << name;
        view->systemLogsSheet()->setPresented(false);
        // Waits for the view model's flag as well as asking the sheet to close, so the next page's
        // click starts with the logs marked as closed.
        ASSERT_TRUE(waitFor([view] { return !view->viewModel()->showingSystemLogsPopup(); })) << name;
    };
    checkPage("menu");
    for (SettingsSection section : SettingsSections::allCases()) {
        const QString title = SettingsSections::title(section);
        view->currentPage()->findChild<QAbstractButton *>(QStringLiteral("menuEntry_%1").arg(title))->click();
        checkPage(title.toStdString());
        view->currentPage()->findChild<QAbstractButton *>(QStringLiteral("settingsBackButton"))->click();
    }
}

// Without a compositor the sheet paints a picture of the window under its dimmed backdrop; the
// picture is the sheet's alone, so the panel's pages (whose scroll areas fill their content)
// show none of it, neither on the menu nor on a section's page.
TEST_F(SettingsWindowTest, WithoutACompositorNoPageShowsThePictureOfTheWindow)
{
    // One flat, known colour lets pixels of the window's picture be recognised by exact
    // comparison.
    const QColor windowColor(20, 160, 60);
    m_host->setAutoFillBackground(true);
    QPalette palette = m_host->palette();
    palette.setColor(QPalette::Window, windowColor);
    m_host->setPalette(palette);
    // The override is needed only while the sheet opens. It is removed before the ASSERT below, so
    // a failed opening cannot leave it set for later tests.
    WindowTranslucency::assumeForTesting(false);
    ProfileView *view = openWindow();
    WindowTranslucency::assumeForTesting(std::nullopt);
    ASSERT_NE(view, nullptr);
    // Counts pixels with exactly the host's colour. Dimmed pixels have other values and do not
    // count, so a result above 0 means that the picture shows through undimmed somewhere, such as
    // in a page.
    const auto undimmedWindowPixels = [this, windowColor] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QImage shot = m_sheet->dialog()->grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += shot.pixelColor(x, y).rgb() == windowColor.rgb() ? 1 : 0;
        return count;
    };
    const QImage menu = m_sheet->dialog()->grab().toImage();
    EXPECT_NE(menu.pixelColor(5, 5).rgb(), windowColor.rgb()) << "the backdrop dims the window";
    // The expected green is 160 * 0.6 = 96, with 94 to 98 accepted to allow for rounding. This
    // also proves that the picture is really painted; without it, a count of 0 would say nothing
    // about the pages.
    EXPECT_NEAR(menu.pixelColor(5, 5).green(), windowColor.green() * 0.6, 2) << "the window shows dimmed around the panel";
    EXPECT_EQ(undimmedWindowPixels(), 0) << "menu";
    for (SettingsSection section : {SettingsSection::profile, SettingsSection::automationSafety}) {
        const QString title = SettingsSections::title(section);
        view->currentPage()->findChild<QAbstractButton *>(QStringLiteral("menuEntry_%1").arg(title))->click();
        // The counter flushes deferred deletions before it grabs, so a page that was just replaced
        // and awaits deletion is not in the shot.
        EXPECT_EQ(undimmedWindowPixels(), 0) << title.toStdString();
        view->currentPage()->findChild<QAbstractButton *>(QStringLiteral("settingsBackButton"))->click();
    }
}

} // namespace
