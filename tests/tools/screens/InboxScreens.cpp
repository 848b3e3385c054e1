// The LinkedIn inbox: the set-up wizard over the screen and each of its steps; the list with
// reminders and marked conversations beside a conversation holding incoming, outgoing, draft,
// scheduled and task lines; the screen while busy; its reminder editor; bulk mode; the
// card-by-card review; the popup that asks for the founder's profile link; and a reply typed before
// the inbox was left, there again in a new inbox screen. Rows are written
// for the signed-in user first.
#include "ScreenGallery.h"

#include "app/MainWindow.h"
#include "features/inbox/ConversationPane.h"
#include "features/inbox/InboxPlaceholders.h"
#include "features/inbox/InboxTypingPlaces.h"
#include "features/inbox/LinkedInInboxOnboardingView.h"
#include "features/inbox/LinkedInInboxView.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "features/inbox/LinkedInURLInputPopupView.h"
#include "features/inbox/ReminderButton.h"
#include "features/inbox/StapleCardView.h"
#include "features/inbox/StapleView.h"
#include "models/DateText.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "ui/ArrowPopover.h"
#include "support/TestProfileTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <iostream>

namespace {

// The rows' time columns are all filled through this one helper, so reminders and created_at
// values reach the backend in the same text form.
QString inboxScreensStamp(const QDateTime &time)
{
    return DateText::formatWholeSeconds(time);
}

// Appends rows to one table and waits for the backend's answer; true means the query succeeded,
// and no row comes back. The parameters are taken by value because a coroutine can outlive its
// caller's temporaries: the table name and array must live in the coroutine's own frame across the
// co_await.
QCoro::Task<bool> insertInboxRows(QString table, QJsonArray rows)
{
    BackendQuery query = AuthService::shared().supabase()->from(table);
    query.insert(rows).returningNothing();
    const auto stored = co_await query.execute();
    co_return bool(stored);
}

// Four conversations of the signed-in founder; the first holds every kind of line.
bool writeInboxRows(const QString &userId)
{
    // One reading of the clock serves all rows, so their distances are exact. In screens-chat-1
    // the lines fall one day, 7200 s and 5400 s before now, in the same order as sequence numbers
    // 1, 2 and 3.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Partner
    {
        const char *id;
        const char *name;
        int daysAgo;
        QJsonValue reminder;
        QJsonValue task;
    };
    // The reminders cover the different cases: an hour overdue with a task text, due in four days,
    // none at all, and three days overdue. A default QJsonValue is JSON null, so those columns are
    // sent as null rather than as empty text.
    const Partner partners[] = {
        {"screens-chat-1", "Maya Lindqvist", 1, inboxScreensStamp(now.addSecs(-3600)), QStringLiteral("Send her the updated deck")},
        {"screens-chat-2", "Tomás Herrera", 2, inboxScreensStamp(now.addDays(4)), QJsonValue()},
        {"screens-chat-3", "Priya Raman", 3, QJsonValue(), QJsonValue()},
        {"screens-chat-4", "Jonas Berg", 5, inboxScreensStamp(now.addDays(-3)), QJsonValue()},
    };
    QJsonArray threads;
    QJsonArray people;
    QJsonArray messages;
    for (const Partner &partner : partners) {
        const QString chatId = QString::fromLatin1(partner.id);
        // Names are read as UTF-8 because "Tomás" is not plain ASCII; the ids are ASCII, so
        // Latin-1 is enough for them.
        const QString name = QString::fromUtf8(partner.name);
        threads.append(QJsonObject{{"id", chatId}, {"user_id", userId}, {"created_at", inboxScreensStamp(now.addDays(-partner.daysAgo))},
                                   {"reminder_due_date", partner.reminder}, {"reminder_task_text", partner.task}});
        // toLower() returns a copy, so the replace changes only the link: "Maya Lindqvist" gives
        // .../in/maya-lindqvist while profile_name keeps its capitals and space.
        people.append(QJsonObject{{"chat_id", chatId}, {"user_id", userId}, {"profile_name", name},
                                  {"profile_link", "https://www.linkedin.com/in/" + name.toLower().replace(' ', '-')}});
        messages.append(QJsonObject{{"chat_id", chatId}, {"user_id", userId}, {"sequence_number", 1}, {"sender_side", "left"},
                                    {"created_at", inboxScreensStamp(now.addDays(-partner.daysAgo))},
                                    {"text", QStringLiteral("Hi! Thanks for reaching out about your round - happy to learn more.")}});
    }
    // These two lines go to the first conversation only, which then has three messages; the others
    // keep the single incoming one from the loop.
    messages.append(QJsonObject{{"chat_id", "screens-chat-1"}, {"user_id", userId}, {"sequence_number", 2}, {"sender_side", "right"},
                                {"created_at", inboxScreensStamp(now.addSecs(-7200))},
                                {"text", QStringLiteral("Great to hear from you, Maya. We are raising a 2M seed for instant-payout insurance.")}});
    messages.append(QJsonObject{{"chat_id", "screens-chat-1"}, {"user_id", userId}, {"sequence_number", 3}, {"sender_side", "left"},
                                {"created_at", inboxScreensStamp(now.addSecs(-5400))},
                                {"text", QStringLiteral("Interesting. What does your loss ratio look like so far?")}});
    // Drafts go to conversations 1 and 3, scheduled messages to 1 and 2, and conversation 4 gets
    // neither, so the list holds different mixtures of waiting work.
    const QJsonArray drafts{QJsonObject{{"chat_id", "screens-chat-1"}, {"user_id", userId}, {"created_by", "AI"},
                                        {"draft_text", QStringLiteral("Our loss ratio is 41% over the first 9 months. Would Thursday work for a quick call?")}},
                            QJsonObject{{"chat_id", "screens-chat-3"}, {"user_id", userId}, {"created_by", "AI"}, {"draft_text", QStringLiteral("Thanks Priya!")}}};
    const QJsonArray scheduled{QJsonObject{{"chat_id", "screens-chat-1"}, {"user_id", userId}, {"created_by", "User"}, {"is_sent", false},
                                           {"draft_text", QStringLiteral("Attaching our one-pager as promised.")}},
                               QJsonObject{{"chat_id", "screens-chat-2"}, {"user_id", userId}, {"created_by", "User"}, {"is_sent", false},
                                           {"draft_text", QStringLiteral("Looking forward to it.")}}};
    // The tables are written one after another, threads first, and the && chain stops at the first
    // failure. A false result can therefore leave the earlier tables filled.
    return screens::awaited(insertInboxRows(QStringLiteral("chat_threads"), threads)) && screens::awaited(insertInboxRows(QStringLiteral("chat_participants"), people))
           && screens::awaited(insertInboxRows(QStringLiteral("messages"), messages)) && screens::awaited(insertInboxRows(QStringLiteral("message_drafts"), drafts))
           && screens::awaited(insertInboxRows(QStringLiteral("scheduled_messages"), scheduled));
}

// Writes one row, or updates the row that already has the same value in the conflict column. The
// set-up flag needs this: renderInbox writes it twice for the same user, first false and then
// true, and a plain insert would not change the stored flag the second time.
QCoro::Task<bool> upsertInboxRow(QString table, QJsonObject row, QString conflict)
{
    BackendQuery query = TestProfileTables::from(AuthService::shared().supabase(), table);
    query.upsert(row, conflict).returningNothing();
    const auto stored = co_await query.execute();
    co_return bool(stored);
}

// The founder's inbox set-up flag, on a row of its own when there is none yet.
bool markInboxSetUp(const QString &userId, bool completed)
{
    return screens::awaited(upsertInboxRow(QStringLiteral("onboarding_profiles"), QJsonObject{{"user_id", userId}, {"linkedin_onboarding_completed", completed}},
                                         QStringLiteral("user_id")));
}

// Runs the event loop until the condition holds or 15 seconds have passed. Backend answers arrive
// as events, so a plain sleep would never see them. The condition is asked once more at the end,
// so one that came true during the last turn still counts as success.
bool waitForInbox(const std::function<bool()> &ready)
{
    QElapsedTimer waited;
    waited.start();
    while (!ready() && !waited.hasExpired(15000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ready();
}

// The window as it is now: no events run first, so a state that lasts only until the next
// answer of the backend is drawn.
bool saveBusyInbox(screens::Context &context)
{
    const QString path = context.folder.filePath(QStringLiteral("inbox-agent-busy.png"));
    if (!context.window.grab().save(path, "PNG"))
        return false;
    std::cout << path.toStdString() << std::endl;
    return true;
}

bool renderInbox(screens::Context &context)
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    // The user id is lower-cased here and in both calls of markInboxSetUp, so the conversations
    // and the set-up flag are stored under the same spelling.
    if (!user || !writeInboxRows(user->id.toLower()))
        return false;
    // The flag must be false before the view is made, since the wizard is drawn first and belongs
    // to an inbox not yet set up.
    if (!markInboxSetUp(user->id.toLower(), false))
        return false;
    auto *inbox = new LinkedInInboxView;
    context.window.setRoot(inbox);
    LinkedInInboxViewModel *model = inbox->viewModel();
    // Four threads are the four partners written above. The size alone is not enough, because
    // loading may still be going on when the list is already filled.
    if (!waitForInbox([model] { return model->chatThreads().size() == 4 && !model->isLoading(); }))
        return false;
    // The wizard opens on the stored settings before the founder may go on.
    if (!waitForInbox([inbox] { return inbox->wizard() != nullptr && inbox->wizard()->viewModel()->hasOpenedStoredSettings(); }))
        return false;
    bool saved = screens::save(&context.window, context.folder, QStringLiteral("inbox-setup-wizard.png"));
    // Indexed by step and used only for file names: step 0 gives inbox-wizard-1-welcome.png. The
    // array has to hold at least stepCount names in the wizard's own order, so a new or moved step
    // needs a change here too.
    const char *const stepNames[] = {"welcome", "linkedin", "inbox-depth", "sequence", "context", "knowledge-base", "completion"};
    LinkedInInboxOnboardingView *wizard = inbox->wizard();
    for (int step = 0; step < LinkedInInboxOnboardingViewModel::stepCount; ++step) {
        // The save stands before "&& saved" so that it still runs after an earlier picture failed;
        // the other way round, one failure would skip the rest.
        saved = screens::save(wizard, context.folder, QStringLiteral("inbox-wizard-%1-%2.png").arg(step + 1).arg(QLatin1String(stepNames[step]))) && saved;
        wizard->viewModel()->nextStep();
    }
    if (!markInboxSetUp(user->id.toLower(), true))
        return false;
    // The stored flag has changed behind the view model's back, so it is told to check the status
    // again before a conversation is opened.
    screens::awaited(model->checkLinkedInOnboardingStatus());
    screens::settle(400);
    model->setSelectedChatID(QStringLiteral("screens-chat-1"));
    // Six lines are the three messages, the AI draft, the scheduled message and the reminder's
    // task text. Changing the rows of screens-chat-1 means changing this number, or the wait runs
    // into its 15-second limit.
    if (!waitForInbox([model] { return model->messages().size() == 6 && !model->isLoading(); }))
        return false;
    saved = screens::save(&context.window, context.folder, QStringLiteral("inbox-conversation.png")) && saved;

    // Busy: drawn at once, before the sync that makes the screen busy has its answers.
    model->manualSync();
    // Delivers only the layout requests already posted, so the busy state is laid out for the
    // picture. Running the whole event loop here could let the sync's answers in and end that
    // state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    saved = saveBusyInbox(context) && saved;
    // The sync has to finish before the next pictures, which would otherwise show the busy screen
    // as well.
    if (!waitForInbox([model] { return !model->isLoading(); }))
        return false;

    ReminderButton *bell = inbox->pane()->reminderButton();
    bell->click();
    if (!bell->popover())
        return false;
    saved = screens::save(bell->popover(), context.folder, QStringLiteral("inbox-reminder-popover.png")) && saved;
    bell->popover()->close();

    model->toggleBulkSelectionMode();
    saved = screens::save(&context.window, context.folder, QStringLiteral("inbox-bulk-mode.png")) && saved;
    // The second toggle leaves bulk mode again, so the review pictures that follow start from the
    // ordinary list.
    model->toggleBulkSelectionMode();

    model->activateStapleView();
    StapleView *deck = inbox->pane()->stapleView();
    // The deck can exist before its card, and the card before its messages, so all three are
    // checked; otherwise the picture could show a card still loading.
    if (!deck || !waitForInbox([deck] { return deck->card() && !deck->card()->isLoadingMessages(); }))
        return false;
    saved = screens::save(&context.window, context.folder, QStringLiteral("inbox-staple-card.png")) && saved;
    model->deactivateStapleView();

    // No profile link on file: starting an agent asks for it.
    screens::awaited(model->runAgent(InboxAgentType::Draft, true));
    screens::settle(400);
    saved = screens::save(&context.window, context.folder, QStringLiteral("inbox-profile-link-popup.png")) && saved;
    // An address off linkedin.com: the popup says what is wrong.
    if (LinkedInURLInputPopupView *popup = inbox->linkPopup()) {
        popup->field()->setText(QStringLiteral("https://example.com/in/ada"));
        // The model is handed the field's text directly, because setText() does not emit
        // textEdited, the signal of a user's own typing. handleSave() then has the same address in
        // the field and in the model.
        model->setLinkedInURLInput(popup->field()->text());
        popup->handleSave();
        screens::settle(200);
        saved = screens::save(&context.window, context.folder, QStringLiteral("inbox-profile-link-error.png")) && saved;
    }
    model->cancelLinkedInURLInput();

    // A reply typed before the inbox was left, shown again in a new inbox screen.
    UnsavedWork &home = SessionServices::currentUnsavedWork();
    // The place is built from the chat id and the partner's name. Both match the row of
    // screens-chat-2, the conversation selected further down, where the held text is to appear.
    const UnsavedWork::Place reply = InboxTypingPlaces::reply(QStringLiteral("screens-chat-2"), QStringLiteral("Tomás Herrera"));
    home.hold(reply, QStringLiteral("Thanks Tomás, Thursday at 10 works for me. I will bring the updated deck."));
    // The reply is held before this second view exists, so the text can only come from the unsaved
    // work and not from anything typed into the view. The first view and its model are not used
    // from here on.
    auto *again = new LinkedInInboxView;
    context.window.setRoot(again);
    LinkedInInboxViewModel *shownAgain = again->viewModel();
    if (!waitForInbox([shownAgain] { return shownAgain->chatThreads().size() == 4 && !shownAgain->isLoading(); }))
        return false;
    shownAgain->setSelectedChatID(QStringLiteral("screens-chat-2"));
    if (!waitForInbox([shownAgain] { return !shownAgain->isLoading(); }))
        return false;
    screens::settle(200);
    saved = screens::save(&context.window, context.folder, QStringLiteral("inbox-kept-reply.png")) && saved;
    // Lets go of the held reply once its picture is taken, so it does not turn up in a later
    // screen.
    home.release(reply.key);

    // The placeholder of a first draft still being written, as the pane's last row shows it.
    QWidget draftRow;
    draftRow.setStyleSheet(QStringLiteral("background: white;"));
    draftRow.resize(820, 300);
    auto *draftLayout = new QVBoxLayout(&draftRow);
    draftLayout->addWidget(InboxPlaceholders::skeletonNewDraft(&draftRow));
    draftLayout->addStretch(1);
    saved = screens::save(&draftRow, context.folder, QStringLiteral("inbox-new-draft-placeholder.png")) && saved;
    return saved;
}

// Constructing this object at program start is what makes the screen known to the gallery; nothing
// else in this file calls renderInbox.
const screens::Registration inbox(150, "linkedin-inbox", renderInbox);

} // namespace
