// The inbox screen offscreen over a view model on the embedded backend with rows the tests
// write: the list's states and bulk bar, the pane's lines, the draft editing road through the
// composer and the profile link.
#include "InboxTestSupport.h"

#include "app/UnsavedEditsPrompt.h"
#include "features/inbox/ConversationListColumn.h"
#include "features/inbox/ConversationListModel.h"
#include "features/inbox/ConversationPane.h"
#include "features/inbox/InboxAgentControls.h"
#include "features/inbox/LinkedInInboxView.h"
#include "features/inbox/MessageBubbleView.h"
#include "features/inbox/MessageComposer.h"
#include "features/inbox/ReminderSettingsPopover.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace inbox_test;

namespace {

// Adds to the shared fixture a way to put its view model behind a real view, so that the tests can
// press the actual widgets and read the results from the view model or the stored rows.
class InboxScreen : public InboxFixture
{
protected:
    // The screen over the fixture's view model, shown and synchronised.
    std::unique_ptr<LinkedInInboxView> screen()
    {
        // The release hands the model over to the view; from here on it is reached through
        // viewModel and must not be deleted by the test.
        auto view = std::make_unique<LinkedInInboxView>(model().release());
        view->resize(1200, 800);
        view->show();
        // Not loading is also true before a load has begun, so the final status line is awaited
        // too. It is an EXPECT because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(waitFor([&] { return !view->viewModel()->isLoading() && view->viewModel()->statusMessage() == QStringLiteral("Your conversations are up to date."); }));
        return view;
    }
};

TEST_F(InboxScreen, ListShowsItsStatesAndTheBulkBarFollowsTheConversations)
{
    // This model has no signed-in founder and is never shown in a screen, so it gives the column
    // in its state before any load.
    LinkedInInboxViewModel idle(std::make_unique<TestInboxAccount>(m_client.get(), std::nullopt), m_bridge.bridge());
    ConversationListColumn before(&idle);
    EXPECT_EQ(before.displayState(), QStringLiteral("empty")) << "ready, not loading and nothing listed";
    EXPECT_EQ(before.bulkButton()->text(), QStringLiteral("No Actions Available"));
    EXPECT_FALSE(before.bulkButton()->isEnabled());

    const QString jane = unique(QStringLiteral("jane"));
    const QString bob = unique(QStringLiteral("bob"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    addConversation(jane, QStringLiteral("Jane Doe"), now.addDays(-1));
    addConversation(bob, QStringLiteral("Bob Ray"), now.addDays(-2));
    // The scheduled message is the only pending item. With no draft in the list, the bulk button
    // has to offer unscheduling.
    addScheduled(bob, QStringLiteral("Later"));
    const auto view = screen();
    ConversationListColumn *list = view->listColumn();
    EXPECT_EQ(list->displayState(), QStringLiteral("rows"));
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->bulkButton()->text(), QStringLiteral("Bulk Unschedule Messages"));
    ASSERT_TRUE(list->bulkButton()->isEnabled());

    // Bulk mode selects the scheduled one; a click toggles membership, not the open conversation.
    const std::optional<QString> open = view->viewModel()->selectedChatID();
    // Switching the mode on already selects the conversations with something pending, here Bob's
    // alone.
    list->bulkButton()->click();
    EXPECT_EQ(list->bulkButton()->text(), QStringLiteral("Move back to drafts"));
    EXPECT_EQ(view->viewModel()->selectedContactIDs(), QSet<QString>{bob});
    // The row is looked up by id, so the test does not depend on how the list is sorted.
    list->clickRow(list->model()->index(list->model()->rowOf(bob)));
    // Bob was the whole selection, so the click leaves it empty, and the button is disabled
    // although his message is still pending.
    EXPECT_TRUE(view->viewModel()->selectedContactIDs().isEmpty());
    EXPECT_FALSE(list->bulkButton()->isEnabled());
    EXPECT_EQ(view->viewModel()->selectedChatID(), open);
    view->findChild<QPushButton *>(QStringLiteral("exitBulkButton"))->click();
    EXPECT_FALSE(view->viewModel()->isContactSelectionModeActive());

    // Outside bulk mode a click opens the conversation, and the list keeps it selected.
    list->clickRow(list->model()->index(list->model()->rowOf(bob)));
    EXPECT_EQ(view->viewModel()->selectedChatID(), bob);
    // The current row of the list widget is kept apart from the view model's open conversation, so
    // both are checked after the click.
    EXPECT_EQ(list->list()->currentIndex().row(), list->model()->rowOf(bob));
}

// With the backend out of reach the status line says the conversations could not be fetched and
// what to do, not the client's words, which are in the log; opening the inbox again once the
// backend is back lists them.
TEST_F(InboxScreen, ALoadThatCannotReachTheBackendSaysSoOnTheStatusLine)
{
    const QString jane = unique(QStringLiteral("jane"));
    addConversation(jane, QStringLiteral("Jane Doe"), QDateTime::currentDateTimeUtc().addDays(-1));
    // The port is noted before the stop because the backend has to come back at the address the
    // client already uses.
    const quint16 port = backend().port();
    backend().stop();
    // Built by hand, since screen() waits for a status line that cannot appear while the backend
    // is down.
    auto view = std::make_unique<LinkedInInboxView>(model().release());
    view->resize(1200, 800);
    view->show();
    auto *status = view->findChild<QLabel *>(QStringLiteral("inboxStatusLine"));
    ASSERT_NE(status, nullptr);
    const std::string words = "Your conversations could not be loaded: Dorizozo's built-in server did not answer. Quit Dorizozo and open it "
                              "again, then press Retry.";
    // The result is stored and asserted only after the restart. A failing ASSERT leaves the test
    // at once and would otherwise leave the backend stopped for the tests that follow.
    const bool said = waitFor([&] { return status->text().toStdString() == words; });
    ASSERT_TRUE(startBackendAgain(port));
    ASSERT_TRUE(said) << status->text().toStdString();
    EXPECT_TRUE(logMentions(QStringLiteral("Failed to fetch chat threads: ")));
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Your conversations could not be loaded: network: ")));

    // Hiding and showing the view stands for opening the inbox again. The row can only come from a
    // new load, because the first one failed.
    view->hide();
    view->show();
    EXPECT_TRUE(waitFor([&] { return view->listColumn()->model()->rowCount() == 1; }));
}

// The arrow keys move through the list as a click would: the pane follows the highlight.
TEST_F(InboxScreen, ArrowKeysOpenTheHighlightedConversation)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString jane = unique(QStringLiteral("jane"));
    const QString bob = unique(QStringLiteral("bob"));
    const QString cy = unique(QStringLiteral("cy"));
    addConversation(jane, QStringLiteral("Jane Doe"), now.addDays(-1));
    addConversation(bob, QStringLiteral("Bob Ray"), now.addDays(-2));
    addConversation(cy, QStringLiteral("Cy Twombly"), now.addDays(-3));
    // The draft gives the bulk mode at the end of the test a pending conversation to select.
    addDraft(cy, QStringLiteral("to Cy"));
    const auto view = screen();
    LinkedInInboxViewModel *model = view->viewModel();
    QListView *list = view->listColumn()->list();
    // Reads the ids in the order the list shows them, so the expectations follow the displayed
    // rows and not the order in which they were added.
    const auto idAt = [&](int row) { return view->listColumn()->model()->index(row).data(ConversationListModel::ThreadIdRole).toString(); };
    // The first row is already open before any key is pressed; each step below is counted from
    // there.
    ASSERT_EQ(model->selectedChatID(), idAt(0));
    list->setFocus();

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(model->selectedChatID(), idAt(1));
    // Opening a conversation starts a load of its own, which is allowed to finish before the next
    // key changes the selection again.
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(model->selectedChatID(), idAt(2));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(model->selectedChatID(), idAt(1));
    EXPECT_EQ(list->currentIndex().row(), 1);

    // In bulk mode the keys move the highlight only; the open conversation stays.
    model->toggleBulkSelectionMode();
    // The highlight was on row 1 and moves on to row 2, while the open conversation is still that
    // of row 1.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(model->selectedChatID(), idAt(1));
}

// Follows one draft from its bubble into the composer and back to the stored row. The received
// message and the draft make two bubbles, with the draft last.
TEST_F(InboxScreen, DraftEditingThroughThePaneAndTheComposer)
{
    const QString jane = unique(QStringLiteral("jane"));
    addConversation(jane, QStringLiteral("Jane Doe"), QDateTime::currentDateTimeUtc().addDays(-1));
    insert(QStringLiteral("messages"), QJsonObject{{"chat_id", jane}, {"sequence_number", 1}, {"sender_side", "left"}, {"text", "Hello there"}});
    addDraft(jane, QStringLiteral("Thanks Jane"));
    const auto view = screen();
    ConversationPane *pane = view->pane();
    QList<QUrl> opened;
    // The opener records the address in place of starting a browser, and returns true to report
    // that the link was opened.
    pane->setLinkOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    ASSERT_EQ(view->viewModel()->selectedChatID(), jane);
    // The lines arrive after the list is ready, so the bubbles are awaited before the first and
    // the last of them are used.
    ASSERT_TRUE(waitFor([&] { return pane->bubbles().size() == 2; }));
    EXPECT_EQ(view->findChild<QPushButton *>(QStringLiteral("aiResponseButton"))->text(), QStringLiteral("Regenerate AI Response"));
    MessageBubbleView *draft = pane->bubbles().last();
    EXPECT_NE(draft->findChild<QPushButton *>(QStringLiteral("approveButton")), nullptr);
    // The received message is the counterpart: approval belongs to the draft, not to every bubble.
    EXPECT_EQ(pane->bubbles().first()->findChild<QPushButton *>(QStringLiteral("approveButton")), nullptr);
    draft->copyText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Thanks Jane"));

    // The name links to the profile, through the injected opener.
    view->findChild<QPushButton *>(QStringLiteral("partnerNameLink"))->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://www.linkedin.com/in/jane-doe")));

    // The pencil puts the draft into the composer; the send button saves it.
    MessageComposer *composer = pane->composer();
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    draft->findChild<QPushButton *>(QStringLiteral("editDraftButton"))->click();
    EXPECT_EQ(composer->field()->toPlainText(), QStringLiteral("Thanks Jane"));
    // isVisibleTo asks whether the banner would show inside the view, so the answer does not hang
    // on the state of the window itself.
    EXPECT_TRUE(view->findChild<QLabel *>(QStringLiteral("editingBanner"))->isVisibleTo(view.get()));
    // Selecting everything first makes the typed text replace the draft; without it the keys would
    // be inserted into the old text.
    composer->field()->selectAll();
    QTest::keyClicks(composer->field(), QStringLiteral("Thanks Jane see you soon"));
    // The view model follows the typing before anything is sent, and its text is what the save
    // uses.
    EXPECT_EQ(view->viewModel()->messageInput(), QStringLiteral("Thanks Jane see you soon"));
    ASSERT_TRUE(composer->sendButton()->isEnabled());
    // Return in the field has to do the same as the send button, which was just checked to be
    // enabled.
    QTest::keyClick(composer->field(), Qt::Key_Return);
    // The edit must have ended and the load after it must be over; either alone could hold while
    // the save is still under way.
    ASSERT_TRUE(waitFor([&] { return !view->viewModel()->draftMessageBeingEdited() && !view->viewModel()->isLoading(); }));
    EXPECT_EQ(composer->field()->toPlainText(), QString());
    // Asks the pane for its last bubble again, since a reload may have replaced the one that draft
    // points to.
    ASSERT_TRUE(waitFor([&] { return !pane->bubbles().isEmpty() && pane->bubbles().last()->line().content == QStringLiteral("Thanks Jane see you soon"); }));
    // Reads the row from the backend, so the new text is known to be stored and not merely shown.
    EXPECT_EQ(rows(QStringLiteral("message_drafts"), jane).at(0)[QStringLiteral("draft_text")].toString(), QStringLiteral("Thanks Jane see you soon"));
}

} // namespace

namespace {

// A reply typed in the composer and a draft changed in it are unsaved typing: the home of unsaved
// work names each while it is held, and the quit's question names it; Cancel keeps the typing,
// Discard empties the composer and ends the draft's editing.
TEST_F(InboxScreen, TypingInTheComposerIsNamedByTheQuitQuestion)
{
    // The scope makes the home reachable to the view created below. Reverse destruction removes
    // the view first, then the scope, and only then the services and the home they point to.
    UnsavedWork home;
    SessionServices services;
    services.unsaved = &home;
    const SessionServicesScope scope(services);
    const QString jane = unique(QStringLiteral("jane"));
    addConversation(jane, QStringLiteral("Jane Doe"), QDateTime::currentDateTimeUtc().addDays(-1));
    addDraft(jane, QStringLiteral("Thanks Jane"));
    const auto view = screen();
    ConversationPane *pane = view->pane();
    ASSERT_TRUE(waitFor([&] { return !pane->bubbles().isEmpty(); }));
    MessageComposer *composer = pane->composer();
    const QString reply = QStringLiteral("your reply to Jane Doe in the LinkedIn inbox");
    const QString draftEdit = QStringLiteral("your changes to the draft reply to Jane Doe in the LinkedIn inbox");

    struct Case
    {
        const char *label;
        bool editDraft;
        const char *button;
        QString caption;
    };
    // The cases share one view, so each has to leave the composer empty and no draft in editing. A
    // discard does this by itself; a cancel is cleaned up at the end of the loop. The stored draft
    // is never saved over and stays the same for all four.
    const QList<Case> cases{
        {"a reply, cancel", false, "unsavedCancelButton", reply},
        {"a reply, discard", false, "unsavedDiscardButton", reply},
        {"a changed draft, cancel", true, "unsavedCancelButton", draftEdit},
        {"a changed draft, discard", true, "unsavedDiscardButton", draftEdit},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        if (test.editDraft) {
            pane->bubbles().last()->findChild<QPushButton *>(QStringLiteral("editDraftButton"))->click();
            EXPECT_TRUE(home.isEmpty()) << "the draft as stored is nothing to lose";
            composer->field()->setFocus();
            // Control with End moves the cursor behind the existing text, so the typed words
            // follow Thanks Jane whatever the cursor's place was.
            QTest::keyClick(composer->field(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(composer->field(), QStringLiteral(" and see you soon"));
        } else {
            composer->field()->setFocus();
            QTest::keyClicks(composer->field(), QStringLiteral("Happy to talk"));
        }
        // Exactly one caption is expected: text typed while a draft is edited counts as a change
        // to the draft and not also as a new reply.
        EXPECT_EQ(home.captions(), QStringList{test.caption});
        const QString typed = composer->field()->toPlainText();

        std::optional<bool> settled;
        // The question waits for a button that this same test has to press, so the coroutine is
        // started without being awaited and leaves its answer in settled. The lambda has a name
        // because its captures must outlive the suspended coroutine.
        const auto settle = [&]() -> QCoro::Task<> { settled = co_await UnsavedEditsPrompt::settle(view.get(), QStringLiteral("Quit")); };
        settle();
        QMessageBox *prompt = nullptr;
        // The pointer is set inside the condition and kept for the clicks below. A box that exists
        // but is not yet visible does not count.
        ASSERT_TRUE(waitFor([&] { return (prompt = view->findChild<QMessageBox *>(QStringLiteral("unsavedEditsPrompt"))) && prompt->isVisible(); }));
        EXPECT_EQ(prompt->text(), QStringLiteral("Not saved yet:\n• ") + test.caption);
        QTest::mouseClick(prompt->findChild<QPushButton *>(QString::fromLatin1(test.button)), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return settled.has_value(); }));
        const bool discarded = QString::fromLatin1(test.button) == QStringLiteral("unsavedDiscardButton");
        // True lets the quit go on, false stops it. The same value then says whether the text, the
        // caption and the draft's editing should be gone.
        EXPECT_EQ(*settled, discarded);
        EXPECT_EQ(composer->field()->toPlainText(), discarded ? QString() : typed);
        EXPECT_EQ(home.isEmpty(), discarded);
        EXPECT_EQ(view->viewModel()->draftMessageBeingEdited().has_value(), test.editDraft && !discarded);
        // Cancel has kept the typing, so it is removed by hand. Clearing the text does not end the
        // editing of a draft, so that is reset as well before the next case.
        if (!discarded) {
            composer->field()->selectAll();
            QTest::keyClick(composer->field(), Qt::Key_Backspace);
            view->viewModel()->setDraftMessageBeingEdited(std::nullopt);
            EXPECT_TRUE(home.isEmpty()) << "an emptied composer holds nothing";
        }
    }
}

// Covers the input filter, the checks before a write, and the two ways a write can end: the
// popover asks to be closed after a success and stays open with a message after a failure.
TEST_F(InboxScreen, ReminderPopoverFiltersDigitsValidatesAndClosesOnlyOnSuccess)
{
    const QString jane = unique(QStringLiteral("jane"));
    addConversation(jane, QStringLiteral("Jane Doe"), QDateTime::currentDateTimeUtc().addDays(-1));
    // The local variable hides the fixture's function of the same name, so the call needs this->.
    const auto model = this->model();
    ChatThreadInfo chat = model->chatThreads().first();
    ReminderSettingsPopover editor(model.get(), chat);
    editor.show();
    QSignalSpy closed(&editor, &ReminderSettingsPopover::closeRequested);
    EXPECT_FALSE(editor.setButton()->isEnabled());
    // The last character is an Arabic-Indic three. It is a digit in Unicode, yet the field keeps
    // only 1 and 2, so the filter accepts the ASCII digits alone.
    editor.daysField()->setText(QStringLiteral("-1a2٣"));
    EXPECT_EQ(editor.daysField()->text(), QStringLiteral("12"));
    editor.daysField()->setText(QStringLiteral("0"));
    editor.submitReminder();
    EXPECT_EQ(editor.validationMessage(), QStringLiteral("Please enter a valid number of days (greater than 0)"));
    // The value is larger than a 32-bit integer can hold. It passes the digit filter, so
    // submitting has to refuse it before any date is worked out from it.
    editor.daysField()->setText(QStringLiteral("99999999999"));
    editor.submitReminder();
    EXPECT_EQ(editor.validationMessage(), QStringLiteral("Please enter a valid number of days (greater than 0)")) << "a day the calendar cannot reach";

    editor.daysField()->setText(QStringLiteral("3"));
    EXPECT_EQ(editor.validationMessage(), QString()) << "typing clears the message";
    editor.submitReminder();
    // The request to close comes only after the backend has answered, so it is awaited and not
    // expected right after the call.
    ASSERT_TRUE(waitFor([&] { return closed.count() == 1; }));
    ASSERT_TRUE(model->chatThreads().first().reminderDueDate.has_value());

    // Without a signed-in founder the write fails: the editor stays open and says so.
    LinkedInInboxViewModel signedOut(std::make_unique<TestInboxAccount>(m_client.get(), std::nullopt), m_bridge.bridge());
    // This is the copy taken before the reminder was set. It needs a due date of its own to give
    // the second popover something to clear.
    chat.reminderDueDate = QDateTime::currentDateTime();
    ReminderSettingsPopover failing(&signedOut, chat);
    QSignalSpy stayed(&failing, &ReminderSettingsPopover::closeRequested);
    failing.clearCurrentReminder();
    // Waits for the message because a failure sends no closing signal; the count of 0 is checked
    // only after the failure is known.
    ASSERT_TRUE(waitFor([&] { return !failing.validationMessage().isEmpty(); }));
    EXPECT_EQ(failing.validationMessage(), QStringLiteral("The reminder was not removed. Sign in again, then remove it again."));
    EXPECT_EQ(stayed.count(), 0);
}

TEST_F(InboxScreen, ReminderPopoverShowsTheCurrentReminderInTheMediumFormat)
{
    // The popover shows what is in the chat it is given, so no founder and no stored conversation
    // are needed.
    LinkedInInboxViewModel model(std::make_unique<TestInboxAccount>(m_client.get(), std::nullopt), m_bridge.bridge());
    ChatThreadInfo chat;
    chat.id = QStringLiteral("chat-with-reminder");
    chat.partnerName = QStringLiteral("Jane Doe");
    // Noon keeps the date well away from midnight, where a shift of a few hours would change the
    // day shown.
    chat.reminderDueDate = QDateTime(QDate(2026, 12, 18), QTime(12, 0));
    ReminderSettingsPopover editor(&model, chat);
    editor.show();
    QStringList texts;
    // Collects the text of every label in the section, so the check does not depend on which of
    // them carries the date.
    for (const QLabel *label : editor.findChild<QWidget *>(QStringLiteral("currentReminder"))->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Dec 18, 2026"))) << texts.join(QStringLiteral(" | ")).toStdString();
}

} // namespace
