// The card-by-card review offscreen: swipes against the threshold on decks of two widths,
// drags while a card action runs, refused swipes, the header past the last card, and a card
// edit whose save fails.
#include "InboxTestSupport.h"

#include "FakeHttpServer.h"
#include "features/inbox/ConversationListColumn.h"
#include "features/inbox/ConversationPane.h"
#include "features/inbox/LinkedInInboxView.h"
#include "features/inbox/MessageBubbleView.h"
#include "features/inbox/StapleCardView.h"
#include "features/inbox/StapleView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace inbox_test;

namespace {

// The event goes through sendEvent, so the card has handled it by the time this returns. `button`
// is the one that changed and `held` the ones still down afterwards: a move therefore passes
// NoButton with the left button held, and a release passes the left button with none held.
void sendStapleMouse(QWidget *card, QEvent::Type type, const QPointF &local, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, local, card->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &event);
}

// Press on the card's header, move there in two steps (a little downwards too), release.
void swipeStapleCard(QWidget *card, double dx)
{
    // Distances count from this point, so the swipe length is dx whatever the card's width.
    const QPointF start(card->width() / 2.0, 30);
    sendStapleMouse(card, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The first move covers half the way and the second the whole of it. The release repeats the
    // last position, so it adds no distance: a swipe of 281 ends at exactly 281 sideways and 5
    // down.
    sendStapleMouse(card, QEvent::MouseMove, start + QPointF(dx / 2, 2), Qt::NoButton, Qt::LeftButton);
    sendStapleMouse(card, QEvent::MouseMove, start + QPointF(dx, 5), Qt::NoButton, Qt::LeftButton);
    sendStapleMouse(card, QEvent::MouseButtonRelease, start + QPointF(dx, 5), Qt::LeftButton, Qt::NoButton);
}

class InboxStaple : public InboxFixture
{
protected:
    // The review over the model, alone, in a deck of this size.
    std::unique_ptr<StapleView> deck(LinkedInInboxViewModel &model, int width)
    {
        // The review is switched on in the model before the view exists, so the view is built over
        // a model already in staple mode.
        model.activateStapleView();
        // The link opener reports success without opening anything, which keeps the test inside
        // the process.
        auto view = std::make_unique<StapleView>(&model, [](const QUrl &) { return true; });
        view->resize(width, 800);
        view->show();
        // An empty queue has no card, so the wait can only succeed when the caller has added a
        // conversation before building the model.
        EXPECT_TRUE(waitFor([&] { return cardReady(*view); }));
        return view;
    }

    // The card is read from the view at each call because it can change or become null while a
    // wait is polling. A card that is still loading its messages does not count.
    static bool cardReady(const StapleView &view) { return view.card() && !view.card()->isLoadingMessages(); }
    // An offset of 0 alone would also hold for a deck without a card, so a visible card is
    // required as well.
    static bool centred(const StapleView &view) { return view.offset() == 0 && view.card() && view.card()->isVisible(); }
};

// Three cards go through a rejected swipe, an approval and two archivings. Approving keeps a card
// in the queue and moves the index on, while archiving takes the card out, and the counts below
// follow from that.
TEST_F(InboxStaple, SwipesPastAThirdOfAnEightHundredCardApproveOrArchive)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList chats;
    // The creation times lie a day apart. The checks compare ids read from the shown card, so they
    // do not depend on which partner comes first.
    for (int index = 0; index < 3; ++index) {
        chats.append(unique(QStringLiteral("card")));
        addConversation(chats.last(), QStringLiteral("Partner %1").arg(index), now.addDays(-index));
        // Each card gets a draft because a swipe to the right is refused without one.
        addDraft(chats.last(), QStringLiteral("Draft %1").arg(index));
    }
    const auto model = this->model();
    const auto view = deck(*model, 1000);
    // Fixes the width that the swipe distances rest on: 800 * 0.35 = 280, so 280 is on the
    // threshold and 281 is past it.
    ASSERT_DOUBLE_EQ(view->cardRect().width(), 800);
    EXPECT_EQ(view->progressLabel()->text(), QStringLiteral("1 of 3"));
    const QString first = view->card()->chatInfo().id;

    swipeStapleCard(view->card(), 280);
    EXPECT_TRUE(waitFor([&] { return centred(*view); })) << "exactly 0.35 of the width springs back";
    // Being centred again does not prove that nothing was approved, so the index and the card's id
    // are compared too.
    EXPECT_EQ(model->currentStapleIndex(), 0);
    EXPECT_EQ(view->card()->chatInfo().id, first);

    swipeStapleCard(view->card(), 281);
    // Both conditions are needed: the index may move before the next card has loaded its messages.
    ASSERT_TRUE(waitFor([&] { return model->currentStapleIndex() == 1 && cardReady(*view); }));
    EXPECT_NE(view->card()->chatInfo().id, first);
    EXPECT_TRUE(centred(*view)) << "the next card starts centred";
    EXPECT_EQ(view->progressLabel()->text(), QStringLiteral("2 of 3"));
    // The approval has turned the draft into one scheduled message of the first conversation.
    EXPECT_EQ(rows(QStringLiteral("scheduled_messages"), first).size(), 1);

    const QString second = view->card()->chatInfo().id;
    swipeStapleCard(view->card(), -281);
    // Archiving shrinks the queue from 3 to 2 while the position stays at the second place, so the
    // count goes from "2 of 3" to "2 of 2".
    ASSERT_TRUE(waitFor([&] { return model->stapleQueue().size() == 2 && cardReady(*view); }));
    EXPECT_NE(view->card()->chatInfo().id, second) << "the card that followed the archived one";
    EXPECT_EQ(view->progressLabel()->text(), QStringLiteral("2 of 2"));

    // A drag while the card's action runs moves nothing, however far it goes.
    QWidget *card = view->card();
    const QPointF start(card->width() / 2.0, 30);
    // The press comes before the action starts, so this covers a drag that is already under way
    // when the card becomes busy.
    sendStapleMouse(card, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    model->archiveStapleCard();
    // Checked without a wait: the action has to be marked as running as soon as the call returns,
    // or the move below would test an ordinary drag.
    ASSERT_TRUE(model->cardActionInProgress());
    // 400 is well past the threshold of 280, so only the running action can hold the card in
    // place.
    sendStapleMouse(card, QEvent::MouseMove, start + QPointF(400, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view->offset(), 0);
    EXPECT_FALSE(view->isSwiping());
    sendStapleMouse(card, QEvent::MouseButtonRelease, start + QPointF(400, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(waitFor([&] { return !model->cardActionInProgress(); }));
    EXPECT_EQ(view->messageLabel()->text(), QStringLiteral("All items processed!"));
    // Two queued cards less the archived one leave the approved card, hence "1 of 1" although
    // nothing is left to decide.
    EXPECT_EQ(view->progressLabel()->text(), QStringLiteral("1 of 1"));
    EXPECT_EQ(model->chatThreads().size(), 1) << "only the approved conversation is left";
}

// At a width of 570 the threshold is 570 * 0.35 = 199.5, so 199 falls short and 200 is past it.
TEST_F(InboxStaple, ARefusedSwipeOnANarrowDeckSpringsBack)
{
    const QString chat = unique(QStringLiteral("plain"));
    addConversation(chat, QStringLiteral("No Draft"), QDateTime::currentDateTimeUtc());
    const auto model = this->model();
    const auto view = deck(*model, 600);
    ASSERT_DOUBLE_EQ(view->cardRect().width(), 570);

    swipeStapleCard(view->card(), 199);
    EXPECT_TRUE(waitFor([&] { return centred(*view); }));
    // This swipe is long enough, so the card's return is due to the missing draft and not to the
    // distance.
    swipeStapleCard(view->card(), 200);
    EXPECT_TRUE(waitFor([&] { return centred(*view); })) << "a card without a draft is not approved";
    EXPECT_EQ(view->card()->chatInfo().id, chat);
    EXPECT_EQ(model->currentStapleIndex(), 0);

    // Archiving needs no draft, so the card that could not be approved can still leave the queue.
    view->findChild<QPushButton *>(QStringLiteral("stapleArchiveButton"))->click();
    ASSERT_TRUE(waitFor([&] { return !view->card(); }));
    // A queue that is empty has its own text, unlike one whose cards have all been handled.
    EXPECT_EQ(view->messageLabel()->text(), QStringLiteral("No items in the staple to process."));
    EXPECT_FALSE(view->progressLabel()->isVisible()) << "an empty queue shows no count";
}

TEST_F(InboxStaple, ThePaneShowsTheDeckInStapleModeOnly)
{
    const QString chat = unique(QStringLiteral("pane"));
    addConversation(chat, QStringLiteral("Jane Doe"), QDateTime::currentDateTimeUtc());
    addDraft(chat, QStringLiteral("Hello Jane"));
    LinkedInInboxView screen(model().release());
    screen.resize(1200, 800);
    screen.show();
    // The one button both enters and leaves the review. Its text counts the queue outside the
    // review and offers the exit inside it.
    QPushButton *staple = screen.listColumn()->stapleButton();
    EXPECT_EQ(staple->text(), QStringLiteral("Process Inbox Staple (1)"));
    staple->click();
    // There is no wait after the click, so the pane must build the deck within the click itself.
    ASSERT_NE(screen.pane()->stapleView(), nullptr);
    EXPECT_EQ(staple->text(), QStringLiteral("Exit Staple View"));
    StapleView *deck = screen.pane()->stapleView();
    ASSERT_TRUE(waitFor([&] { return cardReady(*deck); }));
    // The conversation has no sent or received messages, so its draft is the only bubble.
    ASSERT_EQ(deck->card()->bubbles().size(), 1);
    EXPECT_EQ(deck->card()->bubbles().first()->line().content, QStringLiteral("Hello Jane"));
    staple->click();
    // The deck is gone from the pane here, so the `deck` pointer must not be used after this
    // click.
    EXPECT_EQ(screen.pane()->stapleView(), nullptr);
    EXPECT_EQ(screen.viewModel()->selectedChatID(), chat);
}

// A card over a scripted server whose draft save fails.
TEST(InboxStapleCard, AFailedSaveKeepsTheEditorAndTheTypedText)
{
    const QString user = QStringLiteral("0B5E3C7A-1D2F-4A6B-8C9D-0E1F2A3B4C5D");
    // The chat_id equals the id of the card's conversation below, and the user_id is the one the
    // account reports.
    const QByteArray draft = QStringLiteral(R"([{"id":"11111111-2222-4333-8444-555555555555","chat_id":"chat-1","user_id":"%1","draft_text":"Stored text","created_by":"AI"}])")
                                 .arg(user)
                                 .toUtf8();
    // Reads succeed and every other method gets a 500, so the card can load its draft but cannot
    // store a change. Tables other than the drafts answer with an empty list.
    FakeHttpServer server([&](const FakeRequest &request) {
        if (request.method != "GET")
            return FakeResponse::json(500, R"({"message":"disk full"})");
        return FakeResponse::json(200, request.path().endsWith(QStringLiteral("message_drafts")) ? draft : QByteArray("[]"));
    });
    // Declared before the client, so the directory with the session file is removed only after the
    // client is gone.
    QTemporaryDir sessions;
    BackendClient client(server.url(), QStringLiteral("anon-key"));
    client.setSessionFilePath(sessions.filePath(QStringLiteral("session.json")));
    automation_test::BridgeFixture bridge;
    LinkedInInboxViewModel model(std::make_unique<TestInboxAccount>(&client, QUuid::fromString(user)), bridge.bridge());
    ChatThreadInfo chat;
    chat.id = QStringLiteral("chat-1");
    chat.partnerName = QStringLiteral("Jane Doe");
    chat.status = MessageStatus::Draft;
    StapleCardView card(chat, &model, [](const QUrl &) { return true; });
    card.show();
    ASSERT_TRUE(waitFor([&] { return !card.isLoadingMessages(); }));
    // Only the drafts request returns a row, so the card holds exactly the stored draft.
    ASSERT_EQ(card.stapleMessages().size(), 1);

    card.startEditing(card.stapleMessages().first());
    // The spaces at both ends show that a failed save gives back the text as typed, without
    // trimming.
    card.editor()->setPlainText(QStringLiteral("  Typed text  "));
    // The spy is attached before the save starts, so the signal cannot be missed.
    QSignalSpy finished(&card, &StapleCardView::saveFinished);
    card.saveEditing();
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    // The signal's first argument tells whether the save succeeded.
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_TRUE(card.isEditingMessage());
    EXPECT_EQ(card.editor()->toPlainText(), QStringLiteral("  Typed text  "));
    // The card may be loading again after the save, so its messages are read only once it is idle.
    ASSERT_TRUE(waitFor([&] { return !card.isLoadingMessages(); }));
    EXPECT_EQ(card.stapleMessages().first().content, QStringLiteral("Stored text")) << "the bubble shows what is stored";

    // Text made only of blanks and line breaks counts as empty, so there is nothing to save.
    card.editor()->setPlainText(QStringLiteral(" \n "));
    EXPECT_FALSE(card.findChild<QPushButton *>(QStringLiteral("stapleSaveEditButton"))->isEnabled());
}

} // namespace
