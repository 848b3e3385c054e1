// The inbox's typing through the application's shell, as a founder meets it: typed in a place of
// the inbox (a reply, a draft's changes, a reminder, the card review's editor, the set-up wizard,
// the profile-link card), it is there again after another screen was shown; with the inbox gone,
// the quit's and the sign-out's question names it, Cancel keeps it and Discard drops it, so the
// field is empty when the inbox shows again; two conversations keep two replies, and a sent
// reply is no longer held.
#include "InboxTestSupport.h"

#include "ShellNavigationFixture.h"
#include "app/UnsavedEditsPrompt.h"
#include "features/inbox/ConversationListModel.h"
#include "features/inbox/ConversationPane.h"
#include "features/inbox/LinkedInInboxOnboardingView.h"
#include "features/inbox/LinkedInInboxView.h"
#include "features/inbox/MessageBubbleView.h"
#include "features/inbox/MessageComposer.h"
#include "features/inbox/StapleCardView.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "services/session/UnsavedWork.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "support/TestProfileTables.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Titles of the rows the tests open in the shell. The second one only has to lead to a screen
// other than the inbox.
const QString inboxRow = QStringLiteral("LinkedIn Inbox");
const QString awayRow = QStringLiteral("Investor Database");

// Works on the application's shared session and not on a client of its own. The helpers read the
// current user without a check, so they can be called only while someone is signed in.
class InboxTypingShell : public ::testing::Test, protected ShellNavigationFixture
{
protected:
    void SetUp() override
    {
        // Shortens the application's scaled delays to a hundredth. The factor is shared by the
        // process, so TearDown sets it back to 1.
        DelayScale::setFactor(0.01);
        ASSERT_TRUE(SessionHelpers::signUpFresh());
        ASSERT_TRUE(SessionHelpers::writeOnboardedProfile());
        // Kept because the current user is gone after a sign-out, and one test signs in to the
        // same account again.
        m_email = AuthService::shared().currentUser()->email;
        // An ASSERT inside a helper returns only from that helper. The wrapper here and in the
        // tests below makes the caller stop too.
        ASSERT_NO_FATAL_FAILURE(setProfile(true, true));
    }

    void TearDown() override
    {
        // The shell goes first, so no screen is left over the session when the run is stopped and
        // the user signed out.
        closeShell();
        inbox_test::endInboxRuns();
        SessionHelpers::signOut();
        DelayScale::setFactor(1.0);
    }

    // A new id at each call, so conversations of different tests cannot clash on the backend.
    static QString unique() { return QStringLiteral("chat-") + UuidText::lower(QUuid::createUuid()); }
    static QString user() { return AuthService::shared().currentUser()->id.toLower(); }

    static void write(const QString &table, const QJsonObject &row)
    {
        // The caller's row is const, so the owner is added to a copy.
        QJsonObject owned = row;
        owned.insert(QStringLiteral("user_id"), user());
        BackendQuery query = AuthService::shared().supabase()->from(table);
        query.insert(owned).returningNothing();
        const auto result = runTask(query.execute());
        ASSERT_TRUE(result && result->ok()) << table.toStdString();
    }

    // The founder's inbox set-up done or not, and the own profile link on file or not.
    static void setProfile(bool setUp, bool linked)
    {
        BackendQuery query = TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"));
        // Without a link an explicit null is written. Leaving the key out would keep the link that
        // an earlier call stored.
        query.update(QJsonObject{{QStringLiteral("linkedin_onboarding_completed"), setUp},
                                 {QStringLiteral("linkedin_profile_url"), linked ? QJsonValue(QStringLiteral("https://www.linkedin.com/in/ada-quill")) : QJsonValue()}})
            .eq(QStringLiteral("user_id"), user())
            .returningNothing();
        const auto result = runTask(query.execute());
        ASSERT_TRUE(result && result->ok());
    }

    // A conversation with this partner, newest first by `daysAgo`, and an AI draft when given.
    static void addConversation(const QString &chatId, const QString &partner, int daysAgo, const QString &draft = {})
    {
        // A larger daysAgo means an older conversation: 1 lists before 2. The thread is written
        // before the rows that name it by chat_id.
        ASSERT_NO_FATAL_FAILURE(write(QStringLiteral("chat_threads"),
                                      QJsonObject{{"id", chatId}, {"created_at", inbox_test::stamp(QDateTime::currentDateTimeUtc().addDays(-daysAgo))}}));
        ASSERT_NO_FATAL_FAILURE(write(QStringLiteral("chat_participants"), QJsonObject{{"chat_id", chatId}, {"profile_name", partner}}));
        // An empty text means no draft row. Such a conversation has no lines at all, and
        // openInbox() waits for at least one bubble, so the tests here pass a draft each time.
        if (!draft.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(write(QStringLiteral("message_drafts"),
                                          QJsonObject{{"id", UuidText::lower(QUuid::createUuid())}, {"chat_id", chatId}, {"draft_text", draft}, {"created_by", "AI"}}));
        }
    }

    // Hands the shell the test's own bridge for its automation.
    void showInboxShell() { showShell({.bridge = &m_bridge.bridge()}); }

    // Opens the inbox and waits until its conversations and the open one's lines are in.
    LinkedInInboxView *openInbox(bool setUp = true)
    {
        // Gives null when the inbox is not the screen shown. On a timeout the failure is recorded
        // and the view still returned, so callers check only for null.
        open(inboxRow);
        auto *inbox = shown<LinkedInInboxView>();
        if (!inbox)
            return nullptr;
        const LinkedInInboxViewModel *model = inbox->viewModel();
        // With the set-up still to do, the wizard takes the place of the conversations, so there
        // are no bubbles to wait for. Otherwise an idle model is not enough: the status text and a
        // bubble in the pane show that the list and the open conversation have both arrived.
        const auto ready = [&] {
            if (!setUp)
                return model->inboxSetupState() == LinkedInInboxViewModel::InboxSetupState::Pending && inbox->wizard() != nullptr;
            return model->inboxSetupState() == LinkedInInboxViewModel::InboxSetupState::Completed && !model->isLoading()
                   && model->statusMessage() == QStringLiteral("Your conversations are up to date.") && !inbox->pane()->bubbles().isEmpty();
        };
        EXPECT_TRUE(waitFor(ready)) << model->statusMessage().toStdString();
        return inbox;
    }

    // A null pointer or another kind of widget gives a marker text, so a field that was not found
    // makes a comparison fail instead of crashing the test.
    static QString textOf(QWidget *field)
    {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            return line->text();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
            return plain->toPlainText();
        return QStringLiteral("<no field>");
    }

    // Ctrl+End moves to the end of the whole text, also in an editor with several lines. Without
    // it the keys would land wherever the cursor happens to be, and the result would not be the
    // old text plus the new.
    static void typeAtEnd(QWidget *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }

    // The question opens from a running coroutine or a click, so it is polled for. The result is
    // null when no such box turned up under the shell before the wait ran out.
    QMessageBox *waitForPrompt()
    {
        QMessageBox *box = nullptr;
        waitFor([&] { return (box = shell->findChild<QMessageBox *>(QStringLiteral("unsavedEditsPrompt"))) != nullptr && box->isVisible(); });
        return box;
    }

    // Asks the question before this action (the quit's or the sign-out's), checks what it names
    // and answers it with this button; the answer: true when the action may go on.
    std::optional<bool> askAndAnswer(const QString &action, const QString &caption, const char *button)
    {
        // The sign-out is the shell's own button; the quit asks as the application's Quit does.
        std::optional<bool> settled;
        // The coroutine reaches `settled` and `action` through this lambda, so the lambda is a
        // named variable that lives until the function returns. A temporary one would be destroyed
        // while the coroutine is still suspended at the question.
        const auto settle = [&]() -> QCoro::Task<> { settled = co_await UnsavedEditsPrompt::settle(shell.get(), action); };
        if (action == QStringLiteral("Sign Out")) {
            QTest::mouseClick(shell->findChild<QToolButton *>(QStringLiteral("signOutButton")), Qt::LeftButton);
            // A click on the shell's button returns no answer, so false is filled in here. For a
            // sign-out the returned value therefore says nothing about the choice made; callers
            // look at the session instead.
            settled = false;
        } else {
            // Started without awaiting it: it runs up to the question, and the event loop inside
            // the waits below carries it on after the answer.
            settle();
        }
        // The guarded pointer turns null when the box is deleted, which the last wait uses as the
        // sign that the question is closed.
        QPointer<QMessageBox> prompt = waitForPrompt();
        EXPECT_NE(prompt, nullptr) << action.toStdString();
        if (!prompt)
            return std::nullopt;
        EXPECT_EQ(prompt->windowTitle(), action);
        // The whole text is compared, so a second held entry would fail here as well as a wrong
        // caption.
        EXPECT_EQ(prompt->text().toStdString(), (QStringLiteral("Not saved yet:\n• ") + caption).toStdString());
        QTest::mouseClick(prompt->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        // For the quit this waits for the coroutine's answer as well as for the box to go. For the
        // sign-out only the box matters, because `settled` already has a value.
        EXPECT_TRUE(waitFor([&] { return settled.has_value() && prompt.isNull(); }));
        return settled;
    }

    QString m_email;
    automation_test::BridgeFixture m_bridge;
};

// One place of the inbox that holds typing: how the founder reaches its field on a shown inbox.
struct TypingPlace
{
    // Shown with a failure, to tell which round of the loop it came from.
    const char *label;
    // Goes to setProfile() and also tells openInbox() whether to wait for the wizard or for the
    // conversations.
    bool setUp;
    bool linked;
    // The exact words by which the question and the list of unsaved work name this typing.
    QString caption;
    // Called three times in a round, each time on an inbox just opened, with and without typing
    // held for it. It must therefore cope with an editor that is already open, and it may return
    // null when the field does not appear.
    std::function<QWidget *(LinkedInInboxView *)> reach;
};

QWidget *composerOf(LinkedInInboxView *inbox)
{
    return inbox->pane()->composer()->field();
}

QWidget *draftInComposer(LinkedInInboxView *inbox)
{
    // When the inbox is shown again the draft may already be under edit, and then the click is
    // left out. The last bubble is the draft, since the test's conversation holds nothing else.
    if (!inbox->viewModel()->draftMessageBeingEdited()) {
        QTest::mouseClick(inbox->pane()->bubbles().last()->findChild<QPushButton *>(QStringLiteral("editDraftButton")), Qt::LeftButton);
    }
    return composerOf(inbox);
}

QWidget *reminderNote(LinkedInInboxView *inbox)
{
    QTest::mouseClick(inbox->findChild<QAbstractButton *>(QStringLiteral("reminderButton")), Qt::LeftButton);
    QPlainTextEdit *note = nullptr;
    // Looked up from the window and not from the inbox, so the field is found even if it lies
    // outside the inbox's own widgets.
    waitFor([&] { return (note = inbox->window()->findChild<QPlainTextEdit *>(QStringLiteral("reminderNoteField"))) && note->isVisible(); });
    return note;
}

QWidget *cardEditor(LinkedInInboxView *inbox)
{
    // The same button also leaves the review, so this expects an inbox that is not in it yet.
    QTest::mouseClick(inbox->findChild<QPushButton *>(QStringLiteral("stapleButton")), Qt::LeftButton);
    StapleCardView *card = nullptr;
    // The edit button sits on a bubble, so the card alone is not enough: its messages must have
    // loaded too.
    waitFor([&] { return (card = inbox->findChild<StapleCardView *>()) && !card->isLoadingMessages() && !card->bubbles().isEmpty(); });
    if (!card)
        return nullptr;
    // A card that comes back with its editor open is left as it is, so the restored text is what
    // gets read.
    if (!card->isEditingMessage()) {
        QTest::mouseClick(card->bubbles().last()->findChild<QPushButton *>(QStringLiteral("editDraftButton")), Qt::LeftButton);
    }
    return card->editor();
}

QWidget *wizardDays(LinkedInInboxView *inbox)
{
    LinkedInInboxOnboardingView *wizard = inbox->wizard();
    QPushButton *next = wizard->continueButton();
    // The stored settings must be in before the first step is left, and the button must be
    // enabled, as click() does nothing on a disabled one.
    waitFor([&] { return wizard->viewModel()->hasOpenedStoredSettings() && next->isEnabled(); });
    next->click();
    wizard->findChild<QPushButton *>(QStringLiteral("wizardSignInButton"))->click();
    // The second step lets the wizard go on only after the sign-in button has done its work, so
    // the continue button is waited for again.
    waitFor([&] { return next->isEnabled(); });
    next->click();
    return wizard->findChild<QLineEdit *>(QStringLiteral("wizardDaysField"));
}

QWidget *profileLinkField(LinkedInInboxView *inbox)
{
    // With no profile link on file, the button for the agent run brings up the card that asks for
    // one. This is why this place is set up with `linked` false.
    QTest::mouseClick(inbox->findChild<QPushButton *>(QStringLiteral("agentRunButton")), Qt::LeftButton);
    QLineEdit *field = nullptr;
    waitFor([&] { return (field = inbox->findChild<QLineEdit *>(QStringLiteral("linkedInURLField"))) && field->isVisible(); });
    return field;
}

// Each place: typed, another screen shown and the inbox again, the typing is back; with the inbox
// gone the sign-out's and the quit's question name it and Cancel keeps it; the quit's Discard
// drops it, and the inbox shows the field without it.
TEST_F(InboxTypingShell, TypingInEachPlaceOutlivesTheInboxAndTheQuestionsNameIt)
{
    // One conversation serves all the places. Its draft is what two of them edit, and it also
    // gives openInbox() the bubble it waits for.
    ASSERT_NO_FATAL_FAILURE(addConversation(unique(), QStringLiteral("Jane Doe"), 1, QStringLiteral("Thanks Jane")));
    // Only the wizard needs an unfinished set-up, and only the link card a missing link. The
    // composer and the card review share a caption because both change the same draft.
    const QList<TypingPlace> places{
        {"the reply composer", true, true, QStringLiteral("your reply to Jane Doe in the LinkedIn inbox"), composerOf},
        {"a draft's changes in the composer", true, true, QStringLiteral("your changes to the draft reply to Jane Doe in the LinkedIn inbox"),
         draftInComposer},
        {"the reminder note", true, true, QStringLiteral("your reminder for Jane Doe in the LinkedIn inbox"), reminderNote},
        {"the card review's draft editor", true, true, QStringLiteral("your changes to the draft reply to Jane Doe in the LinkedIn inbox"), cardEditor},
        {"the set-up wizard's days", false, true, QStringLiteral("your answers in the LinkedIn inbox set-up"), wizardDays},
        {"the profile-link card", true, false, QStringLiteral("your LinkedIn profile link in the LinkedIn inbox"), profileLinkField},
    };
    for (const TypingPlace &place : places) {
        SCOPED_TRACE(place.label);
        // Written before the shell is shown, so the inbox finds this place's profile when it
        // opens.
        ASSERT_NO_FATAL_FAILURE(setProfile(place.setUp, place.linked));
        showInboxShell();
        LinkedInInboxView *inbox = openInbox(place.setUp);
        ASSERT_NE(inbox, nullptr);
        QWidget *field = place.reach(inbox);
        ASSERT_NE(field, nullptr);
        const QString before = textOf(field);
        // Digits suit the days field as well as the free texts. In the draft's editors "Thanks
        // Jane" becomes "Thanks Jane42", while an empty reply becomes "42".
        typeAtEnd(field, QStringLiteral("42"));
        const QString typed = textOf(field);
        // Makes sure the field took both keys; otherwise the later comparisons would prove
        // nothing.
        ASSERT_EQ(typed, before + QStringLiteral("42"));

        ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(awayRow, inboxRow));
        // The inbox and its field are fetched anew, as the earlier pointers may belong to widgets
        // that went with the old screen.
        inbox = openInbox(place.setUp);
        ASSERT_NE(inbox, nullptr);
        field = place.reach(inbox);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(textOf(field), typed) << "the typing is back with its screen";

        // From here the inbox is not shown, so the question has to get its caption from typing
        // held outside the screen.
        ASSERT_NO_FATAL_FAILURE(open(awayRow));
        EXPECT_EQ(askAndAnswer(QStringLiteral("Sign Out"), place.caption, "unsavedCancelButton"), false);
        // This is the real check of the cancelled sign-out, since askAndAnswer() returns false for
        // it in any case.
        EXPECT_TRUE(AuthService::shared().isAuthenticated());
        EXPECT_EQ(askAndAnswer(QStringLiteral("Quit"), place.caption, "unsavedCancelButton"), false);
        // Joining the captions makes an extra entry show up too: two would read as "a|b".
        EXPECT_EQ(SessionServices::currentUnsavedWork().captions().join(u'|').toStdString(), place.caption.toStdString()) << "Cancel keeps it";
        // True means that the quit may go on. Only the question is asked here, so the application
        // keeps running and the test can open the inbox again.
        EXPECT_EQ(askAndAnswer(QStringLiteral("Quit"), place.caption, "unsavedDiscardButton"), true);
        EXPECT_TRUE(SessionServices::currentUnsavedWork().isEmpty());

        inbox = openInbox(place.setUp);
        ASSERT_NE(inbox, nullptr);
        field = place.reach(inbox);
        ASSERT_NE(field, nullptr);
        // For a draft this is the stored text and not an empty field: "Thanks Jane" again, without
        // the "42".
        EXPECT_EQ(textOf(field), before) << "the discard dropped it";
        // Reaching the field has opened an editor once more, and an editor without typing must not
        // count as unsaved work.
        EXPECT_TRUE(SessionServices::currentUnsavedWork().isEmpty());
        // The next place changes the profile, so it starts with a shell of its own.
        closeShell();
    }
}

// A discard while the inbox shows the typing clears the field at once, and a sign-out's Discard
// drops it with the session.
TEST_F(InboxTypingShell, ADiscardClearsTheReplyOnTheShownInboxAndTheSignOutDropsIt)
{
    ASSERT_NO_FATAL_FAILURE(addConversation(unique(), QStringLiteral("Jane Doe"), 1, QStringLiteral("Thanks Jane")));
    showInboxShell();
    LinkedInInboxView *inbox = openInbox();
    ASSERT_NE(inbox, nullptr);
    // The same pointer is used on both sides of the question, because the inbox stays on screen
    // and its field has to be emptied in place.
    QWidget *composer = composerOf(inbox);
    typeAtEnd(composer, QStringLiteral("Happy to talk"));
    const QString caption = QStringLiteral("your reply to Jane Doe in the LinkedIn inbox");
    EXPECT_EQ(askAndAnswer(QStringLiteral("Quit"), caption, "unsavedDiscardButton"), true);
    // Read without a wait: the field must already be empty when the question has been settled.
    EXPECT_EQ(textOf(composer), QString());

    // The field has to take and hold new typing after a discard, which gives the sign-out
    // something to ask about.
    typeAtEnd(composer, QStringLiteral("Thursday works"));
    ASSERT_NO_FATAL_FAILURE(open(awayRow));
    // Done by hand because here the sign-out goes through, and askAndAnswer() would report false
    // for it all the same.
    QTest::mouseClick(shell->findChild<QToolButton *>(QStringLiteral("signOutButton")), Qt::LeftButton);
    QPointer<QMessageBox> prompt = waitForPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), QStringLiteral("Not saved yet:\n• ") + caption);
    QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("unsavedDiscardButton")), Qt::LeftButton);
    // The sign-out finishes some time after the click, so the shell is closed only once the
    // session has ended.
    ASSERT_TRUE(waitFor([] { return !AuthService::shared().isAuthenticated(); }));
    closeShell();
    // The same account signs in again. With a new one, an empty list would not show that the reply
    // was dropped.
    ASSERT_TRUE(SessionHelpers::signIn(m_email));
    EXPECT_TRUE(SessionServices::currentUnsavedWork().isEmpty()) << "nothing comes back at the next sign-in";
}

// Two conversations keep two replies, each shown with its own conversation, also after another
// screen; the quit names both; a sent reply is held no more.
TEST_F(InboxTypingShell, TwoConversationsKeepTwoRepliesAndASentOneIsNoLongerHeld)
{
    const QString jane = unique();
    const QString bob = unique();
    // The conversations are a day apart, so their order in the list is fixed, with Jane's as the
    // newer one.
    ASSERT_NO_FATAL_FAILURE(addConversation(jane, QStringLiteral("Jane Doe"), 1, QStringLiteral("Thanks Jane")));
    ASSERT_NO_FATAL_FAILURE(addConversation(bob, QStringLiteral("Bob Ray"), 2, QStringLiteral("Thanks Bob")));
    showInboxShell();
    LinkedInInboxView *inbox = openInbox();
    ASSERT_NE(inbox, nullptr);
    // Picks the row by its conversation id and clicks its middle, as a founder would. `inbox` is
    // captured by reference, so the helper also works on the view fetched after the change of
    // screens. When no row has the id nothing is clicked, and the wait reports it unless that
    // conversation is already open.
    const auto select = [&](const QString &chatId) {
        auto *list = inbox->findChild<QAbstractItemView *>(QStringLiteral("conversationList"));
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(ConversationListModel::ThreadIdRole).toString() == chatId) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                break;
            }
        }
        // The selection can change before the lines have loaded, so both are waited for before the
        // composer is used.
        EXPECT_TRUE(waitFor([&] { return inbox->viewModel()->selectedChatID() == chatId && !inbox->viewModel()->isLoading(); }));
    };
    select(jane);
    typeAtEnd(composerOf(inbox), QStringLiteral("See you Monday"));
    select(bob);
    // An empty field here shows that the reply belongs to its conversation and is not carried
    // along by the composer.
    EXPECT_EQ(textOf(composerOf(inbox)), QString()) << "Bob's composer holds nothing of Jane's";
    typeAtEnd(composerOf(inbox), QStringLiteral("See you Tuesday"));
    select(jane);
    EXPECT_EQ(textOf(composerOf(inbox)), QStringLiteral("See you Monday"));

    ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(awayRow, inboxRow));
    // The old view may be gone after the change of screens, so the pointer is replaced before the
    // next select().
    inbox = openInbox();
    ASSERT_NE(inbox, nullptr);
    select(jane);
    EXPECT_EQ(textOf(composerOf(inbox)), QStringLiteral("See you Monday"));
    select(bob);
    EXPECT_EQ(textOf(composerOf(inbox)), QStringLiteral("See you Tuesday"));
    // The lists are compared with their order, so Jane's reply has to be named before Bob's.
    EXPECT_EQ(SessionServices::currentUnsavedWork().captions(),
              (QStringList{QStringLiteral("your reply to Jane Doe in the LinkedIn inbox"), QStringLiteral("your reply to Bob Ray in the LinkedIn inbox")}));

    // Reads the text of Bob's first scheduled message. A failed read and a missing row both give
    // an empty text, which lets the wait below poll until the row is there.
    const auto scheduled = [&bob] {
        BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("scheduled_messages"));
        query.select(QStringLiteral("draft_text")).eq(QStringLiteral("user_id"), user()).eq(QStringLiteral("chat_id"), bob);
        const auto rows = runTask(query.execute());
        return rows && rows->ok() && !rows->value().rows().isEmpty() ? rows->value().rows().first()[QStringLiteral("draft_text")].toString() : QString();
    };
    // Bob's conversation was selected last, so his reply is the one sent. The click would have no
    // effect on a disabled button, hence the check.
    ASSERT_TRUE(inbox->pane()->composer()->sendButton()->isEnabled());
    QTest::mouseClick(inbox->pane()->composer()->sendButton(), Qt::LeftButton);
    // Sending stores the reply as a scheduled message. The wait asks for the stored row as well as
    // an idle model, so what follows is checked after the send has really ended.
    ASSERT_TRUE(waitFor([&] { return !inbox->viewModel()->isLoading() && scheduled() == QStringLiteral("See you Tuesday"); }))
        << inbox->viewModel()->statusMessage().toStdString();
    // Only the sent reply is let go; Jane's was not part of it and stays held.
    EXPECT_EQ(SessionServices::currentUnsavedWork().captions(), QStringList{QStringLiteral("your reply to Jane Doe in the LinkedIn inbox")});
    EXPECT_EQ(textOf(composerOf(inbox)), QString());
    // Going back to Jane shows that the send has cleared Bob's field without touching the text
    // kept for her.
    select(jane);
    EXPECT_EQ(textOf(composerOf(inbox)), QStringLiteral("See you Monday"));
}

} // namespace
