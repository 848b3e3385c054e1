// Messages moving between message_drafts and scheduled_messages: the send button, approving,
// unscheduling, bulk actions and the card review, on the embedded backend.
#include "InboxTestSupport.h"

#include "features/inbox/InboxAgentControls.h"
#include "models/UuidText.h"
#include "platform/SystemLog.h"

#include "services/runs/RunCenter.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <functional>

using namespace inbox_test;
using namespace std::chrono_literals;

namespace {

// Each test drives the view model through its public calls, waits until it settles, then compares
// two pictures: the lines the model shows and the rows the backend holds. A move counts as right
// only when both agree. The fixture supplies three conversations, lineOf for the model's side and
// count for the backend's side.
class InboxMoves : public InboxFixture
{
protected:
    // Conversation ids are unique across the suite's backend.
    const QString c1 = unique(QStringLiteral("c1"));
    const QString c2 = unique(QStringLiteral("c2"));
    const QString c3 = unique(QStringLiteral("c3"));

    void SetUp() override
    {
        InboxFixture::SetUp();
        // One instant is read once and shared, so the conversations lie exactly one, two and three
        // days back and c1 carries the latest time.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        addConversation(c1, QStringLiteral("Jane Doe"), now.addDays(-1));
        addConversation(c2, QStringLiteral("Bob Ray"), now.addDays(-2));
        addConversation(c3, QStringLiteral("Cy Twombly"), now.addDays(-3));
    }

    // The selected conversation's line of this status, once loaded.
    std::optional<LinkedInMessage> lineOf(LinkedInInboxViewModel &model, const QString &chatId, MessageStatus status)
    {
        // The conversation stays selected after the helper returns, and later checks on
        // model.messages() in the tests rely on that.
        model.setSelectedChatID(chatId);
        // Not loading alone is not enough, since the line may not have arrived yet, so both
        // conditions are awaited together. The result is ignored on purpose: if the wait fails,
        // the loop below finds nothing and the caller's ASSERT_TRUE on the optional reports it.
        waitFor([&] { return !model.isLoading() && std::any_of(model.messages().cbegin(), model.messages().cend(), [&](const LinkedInMessage &l) { return l.status == status; }); });
        for (const LinkedInMessage &line : model.messages()) {
            if (line.status == status)
                return line;
        }
        // The first match is returned as a copy, so a test can keep using the draft as it was
        // loaded even after the model's own line has changed status or id.
        return std::nullopt;
    }

    // Counts the conversation's rows in one table. Without sent every row counts; with it, just
    // those whose is_sent equals the given value. A row without that field reads as false, so
    // passing false would also count rows of a table that has no such column.
    int count(const QString &table, const QString &chatId, std::optional<bool> sent = std::nullopt)
    {
        int n = 0;
        for (const QJsonValue &row : rows(table, chatId)) {
            if (!sent || row.toObject().value(QStringLiteral("is_sent")).toBool() == *sent)
                ++n;
        }
        return n;
    }
};

// The send button's guard: a second press during a send must neither write a second row nor
// disturb the first.
TEST_F(InboxMoves, ASecondSendWhileTheFirstIsInFlightIsRefused)
{
    const auto model = this->model();
    model->setSelectedChatID(c2);
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    model->setMessageInput(QStringLiteral("Hello Bob"));
    model->sendOrUpdateMessage();
    // These two checks run without any waiting in between, so the busy state and the emptied input
    // must be set before sendOrUpdateMessage returns. A later change that sets them only once the
    // backend answers would open a gap for a double send.
    EXPECT_TRUE(model->isLoading());
    EXPECT_EQ(model->messageInput(), QString());
    // The text is typed again so that the second press has something to send; with an empty input
    // the refusal could come from the missing text instead of the loading state.
    model->setMessageInput(QStringLiteral("Hello Bob"));
    model->sendOrUpdateMessage();
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Cannot send while loading."));
    // The refusal text is still in the status line here, so an empty status together with not
    // loading shows that the first send has ended and cleared it.
    ASSERT_TRUE(waitFor([&] { return model->statusMessage().isEmpty() && !model->isLoading(); }));
    EXPECT_EQ(count(QStringLiteral("scheduled_messages"), c2), 1);
    EXPECT_EQ(model->messages().last().content, QStringLiteral("Hello Bob"));
    EXPECT_EQ(model->messages().last().status, MessageStatus::Scheduled);
}

// Follows one draft through a full round: two approvals at once, one scheduled row, then back to a
// draft. The created_by value must survive both moves.
TEST_F(InboxMoves, ApprovingTwiceSchedulesOnceAndTheLineTakesTheNewRowsId)
{
    addDraft(c1, QStringLiteral("Thanks Jane"), QStringLiteral("AI"));
    const auto model = this->model();
    const std::optional<LinkedInMessage> draft = lineOf(*model, c1, MessageStatus::Draft);
    ASSERT_TRUE(draft);
    // Both approvals are begun before either is awaited, so the second meets a conversation the
    // first has already claimed. Awaited one after the other, the second would instead be looking
    // for a draft that has already moved.
    auto first = model->scheduleSingleMessage(*draft);
    auto second = model->scheduleSingleMessage(*draft);
    // The refused call is awaited first because both outcomes share one status line: the first
    // approval's success text would replace the refusal before it could be checked.
    EXPECT_FALSE(awaited(std::move(second)));
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Another change of this conversation is in progress."));
    EXPECT_TRUE(awaited(std::move(first)));
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Message scheduled successfully."));

    const QJsonArray scheduled = rows(QStringLiteral("scheduled_messages"), c1);
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_EQ(scheduled.at(0)[QStringLiteral("created_by")].toString(), QStringLiteral("AI"));
    EXPECT_EQ(count(QStringLiteral("message_drafts"), c1), 0);
    const LinkedInMessage &line = model->messages().last();
    EXPECT_EQ(line.status, MessageStatus::Scheduled);
    // The row carries its id as text and the line as a QUuid, so the line's id is brought to the
    // lower-case text form before comparing. A line that kept the draft's old id could not be used
    // to unschedule the new row.
    EXPECT_EQ(UuidText::lower(line.id), scheduled.at(0)[QStringLiteral("id")].toString());

    // Unscheduling the line moves exactly that row back, with its id.
    EXPECT_TRUE(awaited(model->unscheduleSingleMessage(line)));
    EXPECT_EQ(count(QStringLiteral("scheduled_messages"), c1), 0);
    const QJsonArray drafts = rows(QStringLiteral("message_drafts"), c1);
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts.at(0)[QStringLiteral("id")].toString(), UuidText::lower(line.id));
    EXPECT_EQ(drafts.at(0)[QStringLiteral("created_by")].toString(), QStringLiteral("AI"));
}

// The draft held by the screen is stale here: its row is deleted behind the model's back and a
// sent row with the same text takes its place. Approving it must not queue the message a second
// time.
TEST_F(InboxMoves, ApprovingADraftThatWasAlreadySentInsertsNothing)
{
    addDraft(c1, QStringLiteral("Thanks Jane"));
    const auto model = this->model();
    const std::optional<LinkedInMessage> draft = lineOf(*model, c1, MessageStatus::Draft);
    ASSERT_TRUE(draft);
    // Approved elsewhere and sent by the send agent meanwhile.
    BackendQuery remove = m_client->from(QStringLiteral("message_drafts"));
    // The delete names both the row and its owner, so it touches no other draft in the backend the
    // suite shares.
    remove.deleteRows().eq(QStringLiteral("id"), draft->id).eq(QStringLiteral("user_id"), lowerUser());
    ASSERT_TRUE(runTask(remove.execute())->ok());
    addScheduled(c1, draft->content, true);

    EXPECT_FALSE(awaited(model->scheduleSingleMessage(*draft)));
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Message not found or already sent."));
    // Only unsent rows are counted, because the sent row added above is in the same table. Zero
    // unsent rows means the approval inserted nothing, while a plain count would give one.
    EXPECT_EQ(count(QStringLiteral("scheduled_messages"), c1, false), 0);
    EXPECT_FALSE(model->isLoading());
}

// Incomplete lines are refused in both directions. The lastError text tells which direction
// failed, while the status line uses the same sentence for all three cases.
TEST_F(InboxMoves, ALineMissingWhatItsMoveNeedsIsRefusedWithWordsForItsDirection)
{
    struct RefusedMove
    {
        // Shown through SCOPED_TRACE, so a failing check inside the loop says which case it
        // belongs to.
        const char *name;
        // An absent chat is std::nullopt, which is a different thing from an empty text in
        // content; the cases leave out one or the other, never both.
        std::optional<QString> chatId;
        QString content;
        MessageStatus status;
        QString error;
        QString statusText;
    };
    const QList<RefusedMove> cases{
        {"draft without text", c1, QString(), MessageStatus::Draft, QStringLiteral("Draft data incomplete."), QStringLiteral("This message is incomplete, so it cannot be changed.")},
        {"draft without chat", std::nullopt, QStringLiteral("Hi"), MessageStatus::Draft, QStringLiteral("Draft data incomplete."),
         QStringLiteral("This message is incomplete, so it cannot be changed.")},
        {"scheduled without chat", std::nullopt, QStringLiteral("Hi"), MessageStatus::Scheduled,
         QStringLiteral("Message data incomplete for unschedule."), QStringLiteral("This message is incomplete, so it cannot be changed.")},
    };
    const auto model = this->model();
    for (const RefusedMove &refused : cases) {
        SCOPED_TRACE(refused.name);
        LinkedInMessage line;
        // The line is built by hand with a fresh id rather than loaded, since the point is what
        // the move does with a line that lacks its chat or its text.
        line.id = QUuid::createUuid();
        line.chatId = refused.chatId;
        line.content = refused.content;
        line.status = refused.status;
        // The line's status picks the direction: a draft goes through scheduling, anything else in
        // the table through unscheduling.
        const bool moved = refused.status == MessageStatus::Draft ? awaited(model->scheduleSingleMessage(line))
                                                                  : awaited(model->unscheduleSingleMessage(line));
        EXPECT_FALSE(moved);
        EXPECT_EQ(model->lastError(), refused.error);
        EXPECT_EQ(model->statusMessage(), refused.statusText);
    }
    EXPECT_EQ(count(QStringLiteral("scheduled_messages"), c1), 0);
    // The refused moves claimed no conversation: the next one goes ahead.
    addDraft(c1, QStringLiteral("Thanks Jane"));
    const std::optional<LinkedInMessage> draft = lineOf(*model, c1, MessageStatus::Draft);
    ASSERT_TRUE(draft);
    EXPECT_TRUE(awaited(model->scheduleSingleMessage(*draft)));
}

// Two scheduled rows in the same conversation make the id decisive: a move that picked its row by
// conversation alone could take back the wrong message.
TEST_F(InboxMoves, UnschedulingTheSecondOfTwoRowsMovesThatRow)
{
    const QString first = addScheduled(c3, QStringLiteral("first"));
    const QString second = addScheduled(c3, QStringLiteral("second"));
    const auto model = this->model();
    model->setSelectedChatID(c3);
    ASSERT_TRUE(waitFor([&] { return model->messages().size() == 2 && !model->isLoading(); }));
    // Searches the model's current lines at every call, so the same helper works before and after
    // the move. If no line has the id it returns a default line, and the content check below then
    // fails instead of a wrong line being used.
    auto lineWithId = [&](const QString &id) {
        for (const LinkedInMessage &line : model->messages()) {
            if (UuidText::lower(line.id) == id)
                return line;
        }
        return LinkedInMessage();
    };
    const LinkedInMessage line = lineWithId(second);
    ASSERT_EQ(line.content, QStringLiteral("second"));

    model->toggleScheduleStatus(line);
    // The toggle is not awaited as a task here; its success text in the status line marks the end
    // of the move, and only then are the tables read.
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Message unscheduled."); }));
    const QJsonArray left = rows(QStringLiteral("scheduled_messages"), c3);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0)[QStringLiteral("id")].toString(), first);
    const QJsonArray drafts = rows(QStringLiteral("message_drafts"), c3);
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts.at(0)[QStringLiteral("id")].toString(), second);
    // Unscheduling keeps the row's id, so the same id still finds the line, now as a draft, while
    // its neighbour stays scheduled.
    EXPECT_EQ(lineWithId(second).status, MessageStatus::Draft);
    EXPECT_EQ(lineWithId(first).status, MessageStatus::Scheduled);

    // A row the send agent has sent meanwhile is not taken back.
    const QString sent = addScheduled(c2, QStringLiteral("gone"), true);
    // A copy of the moved line is pointed at the sent row's id and conversation, which gives an
    // otherwise complete line. The refusal therefore comes from the row being sent and not from
    // missing data.
    LinkedInMessage gone = line;
    gone.id = QUuid::fromString(sent);
    gone.chatId = c2;
    EXPECT_FALSE(awaited(model->unscheduleSingleMessage(gone)));
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Message not found or already sent."));
    EXPECT_EQ(count(QStringLiteral("message_drafts"), c2), 0);
}

// Bulk approval must skip a conversation that already has a message waiting, even when it is
// selected by hand, and the same action must turn round once the selection has no drafts left.
TEST_F(InboxMoves, BulkApproveFollowsTheSelectionAndLeavesOutWaitingConversations)
{
    addDraft(c1, QStringLiteral("to Jane"), QStringLiteral("AI"));
    addDraft(c2, QStringLiteral("to Bob"), QStringLiteral("AI"));
    addScheduled(c3, QStringLiteral("waiting for Cy"));
    addDraft(c3, QStringLiteral("second to Cy"), QStringLiteral("AI"));
    const auto model = this->model();
    // Opens Jane's conversation so that its lines are loaded during the bulk action; the checks on
    // the open conversation's last line further down depend on it.
    ASSERT_TRUE(lineOf(*model, c1, MessageStatus::Draft));

    model->toggleBulkSelectionMode();
    // Entering the mode preselects conversations that can be approved. All three have a draft, but
    // c3 also has a scheduled message waiting, so only c1 and c2 are chosen.
    EXPECT_EQ(model->selectedContactIDs(), QSet<QString>({c1, c2}));
    // A mixed selection approves: one selected conversation has a draft.
    model->setSelectedContactIDs({c1, c2, c3});
    // The list reloads after the action, so its outcome is one status among those shown.
    QStringList statuses;
    QObject::connect(model.get(), &LinkedInInboxViewModel::statusMessageChanged, model.get(), [&] { statuses.append(model->statusMessage()); });
    model->performBulkAction();
    // Three conversations are selected but two messages are expected: c1 and c2 give one draft
    // each, and c3 is left out because of its waiting message. The two counts for c3 below confirm
    // that both of its rows stayed where they were.
    ASSERT_TRUE(waitFor([&] { return statuses.contains(QStringLiteral("2 messages scheduled successfully.")) && !model->isLoading(); }))
        << statuses.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(model->isContactSelectionModeActive());
    EXPECT_TRUE(model->selectedContactIDs().isEmpty());
    EXPECT_EQ(count(QStringLiteral("scheduled_messages"), c3), 1);
    EXPECT_EQ(count(QStringLiteral("message_drafts"), c3), 1);
    EXPECT_EQ(count(QStringLiteral("message_drafts"), c1), 0);
    const QJsonArray janes = rows(QStringLiteral("scheduled_messages"), c1);
    ASSERT_EQ(janes.size(), 1);
    EXPECT_EQ(janes.at(0)[QStringLiteral("created_by")].toString(), QStringLiteral("AI"));
    // The open conversation's draft line now stands for the new scheduled row.
    const LinkedInMessage &line = model->messages().last();
    EXPECT_EQ(line.status, MessageStatus::Scheduled);
    EXPECT_EQ(UuidText::lower(line.id), janes.at(0)[QStringLiteral("id")].toString());
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    // c3 belongs to the set through the message that was waiting from the start, c1 and c2 through
    // the rows just written.
    EXPECT_EQ(model->scheduledChatIDs(), QSet<QString>({c1, c2, c3}));

    // Nothing has a draft now: the bulk action takes the selected messages back.
    model->toggleBulkSelectionMode();
    // c3 still has its draft but is not selected, so this also shows that the direction follows
    // the selected conversations and not the whole list.
    model->setSelectedContactIDs({c1, c2});
    statuses.clear();
    model->performBulkAction();
    ASSERT_TRUE(waitFor([&] { return statuses.contains(QStringLiteral("2 messages moved back to drafts.")) && !model->isLoading(); }))
        << statuses.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(statuses.contains(QStringLiteral("Unscheduling the messages of 2 conversations..."))) << statuses.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(count(QStringLiteral("message_drafts"), c1), 1);
    EXPECT_EQ(count(QStringLiteral("scheduled_messages"), c2), 0);
    EXPECT_EQ(count(QStringLiteral("scheduled_messages"), c3), 1);
}

// Walks the card queue from end to end. Archiving takes a card out of the queue, approving leaves
// it in and marks it, and a failed approval changes nothing; each step checks which card is
// current afterwards.
TEST_F(InboxMoves, CardReviewApprovesArchivesAndShowsTheCardThatFollowed)
{
    addDraft(c1, QStringLiteral("to Jane"));
    addDraft(c2, QStringLiteral("to Bob"));
    addDraft(c3, QStringLiteral("to Cy"));
    const auto model = this->model();
    model->activateStapleView();
    // Without message times the cards follow the partners' names: Bob, Cy, Jane.
    ASSERT_EQ(model->stapleQueue().size(), 3);
    EXPECT_EQ(model->statusMessage(), QStringLiteral("3 conversations to go through, one card at a time."));
    EXPECT_EQ(model->currentStapleChat()->id, c2);

    // Archiving the first card shows the one that followed it; a second press meanwhile is refused.
    model->archiveStapleCard();
    model->archiveStapleCard();
    ASSERT_TRUE(waitFor([&] { return !model->cardActionInProgress(); }));
    // The queue goes from Bob, Cy, Jane to Cy, Jane. Had the second press also counted, one card
    // would be left and Jane's would be current.
    EXPECT_EQ(model->stapleQueue().size(), 2);
    EXPECT_EQ(model->currentStapleChat()->id, c3);
    EXPECT_EQ(model->chatThreads().size(), 2);

    model->approveStapleCard();
    ASSERT_TRUE(waitFor([&] { return !model->cardActionInProgress(); }));
    // The approved card keeps its place at index 0 and changes only its status, so the current
    // position has to move on by one, to Jane's card. After an archive the position stays, because
    // the next card slides into it.
    EXPECT_EQ(model->stapleQueue().at(0).status, MessageStatus::Scheduled);
    EXPECT_EQ(count(QStringLiteral("scheduled_messages"), c3), 1);
    EXPECT_EQ(model->currentStapleChat()->id, c1);

    // A card whose draft is gone stays current and unmarked.
    BackendQuery remove = m_client->from(QStringLiteral("message_drafts"));
    remove.deleteRows().eq(QStringLiteral("chat_id"), c1).eq(QStringLiteral("user_id"), lowerUser());
    ASSERT_TRUE(runTask(remove.execute())->ok());
    model->approveStapleCard();
    ASSERT_TRUE(waitFor([&] { return !model->cardActionInProgress(); }));
    // The approval finds no draft row, so the position must not move on and the card must not be
    // marked scheduled; otherwise the founder would take the message for approved.
    EXPECT_EQ(model->currentStapleChat()->id, c1);
    EXPECT_EQ(model->currentStapleChat()->status, MessageStatus::Draft);

    model->archiveStapleCard();
    ASSERT_TRUE(waitFor([&] { return !model->cardActionInProgress(); }));
    // Jane's card was the last one. With it gone only Cy's approved card remains, and it lies
    // before the current position, so there is no current card although the queue is not empty.
    EXPECT_EQ(model->currentStapleChat(), std::nullopt);
    model->deactivateStapleView();
    // Leaving the review selects Cy's conversation, the only one of the three that was not
    // archived.
    EXPECT_EQ(model->selectedChatID(), c3);
    EXPECT_EQ(model->statusMessage(), QString());
}

// A reminder is checked twice over: in the model's own thread list after the write, and in the
// chat_threads row.
TEST_F(InboxMoves, RemindersAreWrittenMirroredAndCleared)
{
    const auto model = this->model();
    // An interval of zero days is refused.
    EXPECT_FALSE(awaited(model->setReminder(c1, 0, false, std::nullopt)));
    EXPECT_TRUE(awaited(model->setReminder(c1, 7, true, QStringLiteral("Call back"))));
    const ChatThreadInfo *thread = nullptr;
    for (const ChatThreadInfo &t : model->chatThreads())
        thread = t.id == c1 ? &t : thread;
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->reminderIntervalDays, 7);
    EXPECT_EQ(thread->reminderTaskText, QStringLiteral("Call back"));
    // The due time is turned into local time before its date is taken, because the expected day is
    // counted from the local calendar. Comparing a UTC date could be off by one day near midnight.
    EXPECT_EQ(thread->reminderDueDate->toLocalTime().date(), QDate::currentDate().addDays(7));

    EXPECT_TRUE(awaited(model->setReminder(c1, 2, false, std::nullopt)));
    BackendQuery read = m_client->from(QStringLiteral("chat_threads"));
    read.select(QStringLiteral("*")).eq(QStringLiteral("id"), c1).eq(QStringLiteral("user_id"), lowerUser());
    QJsonObject row = runTask(read.execute())->value().rows().at(0).toObject();
    // The second reminder does not repeat and has no text, so the interval of 7 and the text
    // written before must be cleared to null and not left behind.
    EXPECT_TRUE(row.value(QStringLiteral("reminder_interval_days")).isNull());
    EXPECT_TRUE(row.value(QStringLiteral("reminder_task_text")).isNull());

    EXPECT_TRUE(awaited(model->clearReminder(c1)));
    row = runTask(read.execute())->value().rows().at(0).toObject();
    EXPECT_TRUE(row.value(QStringLiteral("reminder_due_date")).isNull());
    // toBool reads both false and null as false, so this accepts either form of a cleared repeat
    // flag.
    EXPECT_FALSE(row.value(QStringLiteral("reminder_repeat")).toBool());
}

} // namespace

namespace {

// Approving while the draft agent collects messages is the normal way to work: the run keeps
// its busy state, and the header its Stop button, until the run's process ends.
TEST_F(InboxMoves, ShortActionsDuringAnAgentRunLeaveTheRunsBusyStateAlone)
{
    addDraft(c1, QStringLiteral("to Jane"), QStringLiteral("AI"));
    addDraft(c2, QStringLiteral("to Bob"), QStringLiteral("AI"));
    // The waiting script is installed under the draft agent's name, so starting the draft agent
    // runs it and the run lasts until the test stops it.
    m_bridge.installScript(QStringLiteral("waiting_agent.py"), QStringLiteral("inbox_draft_agent"));
    ASSERT_TRUE(m_bridge.setUp());
    const auto model = this->model();
    const std::optional<LinkedInMessage> draft = lineOf(*model, c1, MessageStatus::Draft);
    ASSERT_TRUE(draft);
    InboxAgentControls header(model.get());

    awaitedVoid(model->executeAgentRun(InboxAgentType::Draft, false));
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Draft Responses running..."); }, 20s));
    // A QPointer turns null when the process object is deleted, so the later checks can test it
    // before asking for its state.
    QPointer<QProcess> agent = model->currentPythonProcess();
    ASSERT_TRUE(agent);
    // Pending events are handled first so that the header has taken in the latest model signals.
    // The model, the header and the process itself are then checked together, with the last
    // action's name in the failure text.
    const auto runStillShown = [&](const char *after) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(model->isAgentRunBusy()) << after;
        EXPECT_TRUE(model->isLoading()) << after;
        EXPECT_EQ(header.runButton()->text(), QStringLiteral("Stop Processing")) << after;
        EXPECT_FALSE(header.shimmer()->isHidden()) << after;
        EXPECT_TRUE(agent && agent->state() != QProcess::NotRunning) << after;
    };

    ASSERT_TRUE(awaited(model->scheduleSingleMessage(*draft)));
    runStillShown("an approval");
    // The scheduled line is put together from the draft and the new row's id. lineOf would not do
    // here: it waits for the model to stop loading, and the model keeps loading for as long as the
    // run lives.
    LinkedInMessage scheduled = *draft;
    scheduled.id = QUuid::fromString(rows(QStringLiteral("scheduled_messages"), c1).at(0)[QStringLiteral("id")].toString());
    scheduled.status = MessageStatus::Scheduled;
    ASSERT_TRUE(awaited(model->unscheduleSingleMessage(scheduled)));
    runStillShown("an unschedule");
    // With no conversation selected, generateDraft fails at once. That gives an error that writes
    // to the status line in the middle of the run.
    model->setSelectedChatID(std::nullopt);
    model->generateDraft();
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Choose a conversation to write a reply for."); }));
    runStillShown("a failure mirrored into the status");
    model->toggleBulkSelectionMode();
    model->setSelectedContactIDs({c2});
    model->performBulkAction();
    // The end of the bulk approval is read from the backend row and the closed selection mode,
    // since isLoading stays true because of the run and cannot mark it.
    ASSERT_TRUE(waitFor([&] { return count(QStringLiteral("scheduled_messages"), c2) == 1 && !model->isContactSelectionModeActive(); }));
    runStillShown("a bulk approval");

    // A second start is refused while the run lives; it does not end the run in progress.
    awaitedVoid(model->executeAgentRun(InboxAgentType::Send));
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Wait until the run or the refresh under way has finished."));
    runStillShown("a refused second start");

    model->stopAgent();
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Agent stopped."); }, 20s));
    EXPECT_FALSE(model->isAgentRunBusy());
    EXPECT_EQ(header.runButton()->text(), QStringLiteral("Draft Responses"));
    EXPECT_TRUE(header.shimmer()->isHidden());
}

// The screen going away in the middle of a run leaves the run going: the next inbox screen
// shows it busy with its Stop, polls for its messages, and its Stop ends the script as a stop.
TEST_F(InboxMoves, ARunOutlivesItsScreenAndTheNextScreenShowsAndStopsIt)
{
    m_bridge.installScript(QStringLiteral("waiting_agent.py"), QStringLiteral("inbox_draft_agent"));
    ASSERT_TRUE(m_bridge.setUp());
    auto model = this->model();
    awaitedVoid(model->executeAgentRun(InboxAgentType::Draft, false));
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Draft Responses running..."); }, 20s));
    QPointer<QProcess> agent = model->currentPythonProcess();
    ASSERT_TRUE(agent);
    // Cleared after the start, so the log check at the end of the test sees only what leaving,
    // returning and stopping wrote.
    SystemLog::shared().clear();

    model.reset();
    QCoreApplication::processEvents();
    ASSERT_TRUE(agent && agent->state() != QProcess::NotRunning) << "leaving the inbox ended the run";
    EXPECT_EQ(m_bridge.bridge().currentPythonProcess(), agent.data());

    // The second screen shares the bridge and the client with the first but has its own view
    // model, so whatever it knows about the run comes from outside the first one. The busy checks
    // come before onAppear and must hold straight after construction.
    LinkedInInboxViewModel next(std::make_unique<TestInboxAccount>(m_client.get(), m_user), m_bridge.bridge());
    EXPECT_TRUE(next.isAgentRunBusy()) << "busy from its first picture";
    EXPECT_EQ(next.currentAgentType(), InboxAgentType::Draft);
    EXPECT_EQ(next.currentPythonProcess(), agent.data());
    next.onAppear();
    ASSERT_TRUE(waitFor([&] { return next.statusMessage() == QStringLiteral("Draft Responses running..."); }, 20s))
        << "the sync of the screen shown again gives the status line back to the run: " << next.statusMessage().toStdString();
    EXPECT_TRUE(next.isPolling());

    next.stopAgent();
    ASSERT_TRUE(waitFor([&] { return next.statusMessage() == QStringLiteral("Agent stopped."); }, 20s));
    EXPECT_FALSE(next.isAgentRunBusy());
    EXPECT_FALSE(next.isPolling());
    // A stop asked for by the user is not an error: the ended process must leave no lastError and
    // no failure entry in the log.
    EXPECT_EQ(next.lastError(), std::nullopt);
    EXPECT_TRUE(!agent || agent->state() == QProcess::NotRunning);
    for (const LogEntry &entry : SystemLog::shared().entries())
        EXPECT_FALSE(entry.level >= LogLevel::Error && entry.message.contains(QStringLiteral("failed"))) << entry.message.toStdString();
}

// A run that cannot launch its script, and one whose script dies, end their record as failed
// and say so in the status line; the screen is free for the next run.
TEST_F(InboxMoves, AFailedLaunchAndACrashedScriptEndTheRunAsFailed)
{
    struct FailureCase
    {
        const char *name;
        // Brings about one kind of failure on the given model. The cases run in order, and the
        // missing script has to come last because it deletes the installed file, which is not put
        // back.
        std::function<void(LinkedInInboxViewModel &)> fail;
        QString status;
    };
    const QList<FailureCase> cases = {
        {"the script is killed",
         [](LinkedInInboxViewModel &model) {
             awaitedVoid(model.executeAgentRun(InboxAgentType::Draft, false));
             // The process must exist before it can be killed, so the lambda waits for it; killing
             // it ends the script without a stop request, which is what sets this case apart from
             // a stop.
             ASSERT_TRUE(waitFor([&] { return model.currentPythonProcess() != nullptr; }, 20s));
             model.currentPythonProcess()->kill();
         },
         QStringLiteral("Draft Responses stopped before it finished: the automation on this computer failed. Start it once more; if it "
                        "fails again, quit Dorizozo and open it again.")},
        {"the script is missing",
         [this](LinkedInInboxViewModel &model) {
             ASSERT_TRUE(QFile::remove(m_bridge.bridge().scriptsFolder() + QStringLiteral("/inbox_draft_agent.py")));
             awaitedVoid(model.executeAgentRun(InboxAgentType::Draft, false));
         },
         QStringLiteral("Draft Responses could not start: a part of Dorizozo is missing on this computer. Quit Dorizozo, open it again "
                        "and start it once more; if this comes back, install Dorizozo again.")},
    };
    m_bridge.installScript(QStringLiteral("waiting_agent.py"), QStringLiteral("inbox_draft_agent"));
    ASSERT_TRUE(m_bridge.setUp());
    for (const FailureCase &failure : cases) {
        SCOPED_TRACE(failure.name);
        const auto model = this->model();
        // An ASSERT inside the lambda only returns from the lambda. This wrapper ends the test as
        // well, so it does not go on to wait for a status that cannot come.
        ASSERT_NO_FATAL_FAILURE(failure.fail(*model));
        ASSERT_TRUE(waitFor([&] { return model->statusMessage() == failure.status; }, 20s)) << model->statusMessage().toStdString();
        EXPECT_EQ(RunCenter::shared().runOf(RunKind::InboxAgents), nullptr);
        EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::Inbox)) << "the shown screen took the end";
        EXPECT_FALSE(model->isAgentRunBusy());
    }
}

// A reply whose script cannot start says why, and the conversation is free for the next try.
TEST_F(InboxMoves, AReplyThatCannotStartSaysWhy)
{
    ASSERT_TRUE(m_bridge.setUp());
    const QString script = m_bridge.bridge().scriptsFolder() + QStringLiteral("/inbox_draft_message_creator.py");
    // The result is ignored because the file may not be there to begin with; the assertion on the
    // next line checks what matters, that it is absent.
    QFile::remove(script);
    ASSERT_FALSE(QFile::exists(script));
    const auto model = this->model();
    model->setSelectedChatID(c1);
    model->generateDraft();
    ASSERT_TRUE(waitFor([&] { return model->lastError().has_value(); }, 20s));
    EXPECT_EQ(model->lastError()->toStdString(),
              "The reply could not start: a part of Dorizozo is missing on this computer. Quit Dorizozo, open it again and start it "
              "once more; if this comes back, install Dorizozo again.");
    // The failed start must release the conversation, or it would go on counting as having a reply
    // written and block the next try.
    EXPECT_EQ(model->isGeneratingDraftForChatId(), std::nullopt);
}

// Another founder signs in on the same client while a bulk approve goes on: the approve goes on
// for the founder who began it, and nothing is written as the founder signed in now.
TEST_F(InboxMoves, ABulkApproveGoesOnForTheFounderWhoBeganItAfterAnotherSignsIn)
{
    addDraft(c1, QStringLiteral("to Jane"), QStringLiteral("AI"));
    addDraft(c2, QStringLiteral("to Bob"), QStringLiteral("AI"));
    const std::unique_ptr<BackendClient> other = signedInClient();
    const Session otherSession = *other->storedSession();
    const Session founderSession = *m_client->storedSession();
    const auto model = this->model();
    ASSERT_TRUE(lineOf(*model, c1, MessageStatus::Draft));
    QStringList statuses;
    // Statuses are collected as they come, because a later one may replace the success text before
    // the wait below ends.
    QObject::connect(model.get(), &LinkedInInboxViewModel::statusMessageChanged, model.get(), [&] { statuses.append(model->statusMessage()); });

    model->toggleBulkSelectionMode();
    model->setSelectedContactIDs({c1, c2});
    model->performBulkAction();
    // The session changes right after the bulk action is begun, with nothing awaited in between,
    // so its remaining work happens while the client belongs to the other founder.
    m_client->useSession(otherSession);

    ASSERT_TRUE(waitFor([&] { return RunCenter::shared().runOf(RunKind::InboxAgents) == nullptr; }, 30s));
    EXPECT_TRUE(statuses.contains(QStringLiteral("2 messages scheduled successfully."))) << statuses.join(QStringLiteral(" | ")).toStdString();
    // Read through the other founder's own client, so the rows are looked up under that sign-in.
    // An empty result shows that the approval did not pick up the new session halfway.
    BackendQuery otherRows = other->from(QStringLiteral("scheduled_messages"));
    otherRows.select(QStringLiteral("id"));
    const auto written = runTask(otherRows.selectAll());
    ASSERT_TRUE(written && written->ok());
    EXPECT_TRUE(written->value().isEmpty()) << "nothing was written as the founder signed in now";
    // The first founder's session is put back before that founder's rows are counted.
    m_client->useSession(founderSession);
    EXPECT_EQ(count(QStringLiteral("scheduled_messages"), c1), 1);
    EXPECT_EQ(count(QStringLiteral("scheduled_messages"), c2), 1);
    EXPECT_EQ(count(QStringLiteral("message_drafts"), c1), 0) << "the founder's drafts moved";
    EXPECT_EQ(count(QStringLiteral("message_drafts"), c2), 0);
}

} // namespace
