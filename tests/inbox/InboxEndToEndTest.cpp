// The inbox end to end: the application's account session over its embedded backend, the
// repository's inbox scripts reading a demo LinkedIn source folder, and the fake AI service
// writing the drafts. Stopping a run is tested with a script that waits to be stopped.
#include "InboxTestSupport.h"

#include "fakes/FakeAiService.h"
#include "features/inbox/ConversationListColumn.h"
#include "features/inbox/ConversationListModel.h"
#include "features/inbox/ConversationPane.h"
#include "features/inbox/InboxAgentControls.h"
#include "features/inbox/LinkedInInboxOnboardingView.h"
#include "features/inbox/LinkedInInboxOnboardingViewModel.h"
#include "features/inbox/LinkedInInboxView.h"
#include "features/inbox/LinkedInURLInputPopupView.h"
#include "features/inbox/MessageBubbleView.h"
#include "features/inbox/MessageComposer.h"
#include "features/inbox/StapleCardView.h"
#include "features/inbox/StapleView.h"
#include "models/DateText.h"
#include "models/OnboardingProfile.h"
#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"
#include "ui/LoadingIndicators.h"
#include "ui/OverlayHost.h"
#include "support/TestProfileTables.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace automation_test;
using namespace inbox_test;
using namespace std::chrono_literals;

namespace {

const QString founderLink = QStringLiteral("https://www.linkedin.com/in/demo-founder");

bool endToEndLogged(const QString &text)
{
    const QList<LogEntry> entries = SystemLog::shared().entries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) { return entry.message.contains(text); });
}

class InboxEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(realScriptsFolder() + QStringLiteral("/inbox_send_agent.py")))
            GTEST_SKIP() << "the automation scripts are not in this tree";
        DelayScale::setFactor(0.01);
        SystemLog::shared().clear();
        ASSERT_TRUE(signInFounder());
        user = AuthService::shared().currentUser()->id;
        clearFounderInbox();
    }

    void TearDown() override
    {
        endInboxRuns();
        DelayScale::setFactor(1.0);
    }

    BackendClient *client() const { return AuthService::shared().supabase(); }

    QJsonArray select(const QString &table, const QString &columns = QStringLiteral("*"))
    {
        BackendQuery query = client()->from(table);
        query.select(columns).eq(QStringLiteral("user_id"), user.toLower());
        const auto answer = runTask(query.selectAll());
        EXPECT_TRUE(answer && answer->ok());
        return answer && answer->ok() ? answer->value() : QJsonArray();
    }

    // The tests share one founder account: each starts without conversations of an earlier one.
    void clearFounderInbox()
    {
        for (const char *table : {"messages", "message_drafts", "scheduled_messages", "chat_participants", "chat_threads"}) {
            BackendQuery remove = client()->from(QString::fromLatin1(table));
            remove.deleteRows().eq(QStringLiteral("user_id"), user.toLower()).returningNothing();
            const auto answer = runTask(remove.execute());
            ASSERT_TRUE(answer && answer->ok()) << table;
        }
    }

    // The founder's profile row, named as the demo account is, without a LinkedIn link yet and
    // with the inbox set-up not done.
    void writeFounderRow()
    {
        OnboardingProfile profile = OnboardingProfile::emptyProfile();
        profile.userId = user;
        profile.firstName = QStringLiteral("Demo");
        profile.lastName = QStringLiteral("Founder");
        QJsonObject row = profile.toUpsertJson();
        row.insert(QStringLiteral("linkedin_profile_url"), QJsonValue::Null);
        BackendQuery upsert = TestProfileTables::from(client(), QStringLiteral("onboarding_profiles"));
        upsert.upsert(row, QStringLiteral("user_id")).returningNothing();
        const auto answer = runTask(upsert.execute());
        ASSERT_TRUE(answer && answer->ok()) << (answer ? answer->error().description().toStdString() : "timed out");
        runVoidTask(AuthService::shared().refreshProfile());
    }

    // Waits until the model has ended its run and synchronised.
    ::testing::AssertionResult runEndedAndSynced(LinkedInInboxViewModel &model)
    {
        if (waitFor([&] { return !model.currentAgentType() && model.statusMessage() == QStringLiteral("Your conversations are up to date."); }, 90s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "status: " << model.statusMessage().toStdString()
                                             << ", error: " << model.lastError().value_or(QString()).toStdString();
    }

    // The demo source folder of three investors, the founder's row without a link, the fake AI
    // service and the bridge over the repository's scripts, set up.
    ::testing::AssertionResult prepareDemoAccount(int aiReplies = 6)
    {
        BackendQuery investorsQuery = client()->from(QStringLiteral("angel_investors"));
        investorsQuery.select(QStringLiteral("*")).order(QStringLiteral("name")).limit(3);
        const auto investors = runTask(investorsQuery.execute());
        if (!investors || !investors->ok() || investors->value().rows().size() != 3)
            return ::testing::AssertionFailure() << "the demo investors are not in the backend";
        source = scratch.filePath(QStringLiteral("linkedin"));
        if (!writeDemoSource(investors->value().rows(), source, scratch))
            return ::testing::AssertionFailure() << "the demo source folder was not written";
        writeFounderRow();
        for (int n = 0; n < aiReplies; ++n)
            ai.enqueue(FakeAiService::chatText(QStringLiteral("Thanks for writing - shall we talk on Thursday?")));
        settings.set(AppSettings::LinkedInSource, source);
        settings.set(AppSettings::OpenAiApiKey, QString::fromLatin1(FakeAiService::testApiKey));
        settings.set(AppSettings::OpenAiBaseUrl, ai.baseUrl());
        fixture.useAccountSession = true;
        if (!fixture.useRealScripts() || !fixture.setUp())
            return ::testing::AssertionFailure() << "the scripts' environment could not be set up";
        return ::testing::AssertionSuccess();
    }

    QList<QByteArray> sentRecords() const
    {
        QFile sent(source + QStringLiteral("/sent/messages.jsonl"));
        if (!sent.open(QIODevice::ReadOnly))
            return {};
        return sent.readAll().trimmed().split('\n');
    }

    void writeFounderLink()
    {
        BackendQuery link = TestProfileTables::from(client(), QStringLiteral("onboarding_profiles"));
        link.update(QJsonObject{{"linkedin_profile_url", founderLink}}).eq(QStringLiteral("user_id"), user.toLower());
        const auto answer = runTask(link.execute());
        ASSERT_TRUE(answer && answer->ok());
    }

    // The demo account with its link on file and the inbox set up, for the draft run of
    // pullFirstDrafts to draft every conversation with the fake AI service's replies.
    ::testing::AssertionResult prepareSetUpDemoAccount()
    {
        const ::testing::AssertionResult prepared = prepareDemoAccount(demoDrafts);
        if (!prepared)
            return prepared;
        BackendQuery update = TestProfileTables::from(client(), QStringLiteral("onboarding_profiles"));
        update.update(QJsonObject{{"linkedin_profile_url", founderLink}, {"linkedin_onboarding_completed", true}}).eq(QStringLiteral("user_id"), user.toLower());
        const auto answer = runTask(update.execute());
        if (!answer || !answer->ok())
            return ::testing::AssertionFailure() << "the founder's row was not updated";
        return ::testing::AssertionSuccess();
    }

    // A view model of the founder's inbox over the test's bridge.
    std::unique_ptr<LinkedInInboxViewModel> inboxModel()
    {
        return std::make_unique<LinkedInInboxViewModel>(std::make_unique<AuthInboxAccount>(AuthService::shared()), fixture.bridge());
    }

    // The inbox screen in a window of its own, shown.
    std::unique_ptr<LinkedInInboxView> shownScreen()
    {
        auto screen = std::make_unique<LinkedInInboxView>(inboxModel().release());
        screen->resize(1200, 800);
        screen->show();
        return screen;
    }

    // Waits until the model's first sync on appearing is done.
    static ::testing::AssertionResult firstSyncDone(LinkedInInboxViewModel &model)
    {
        if (waitFor([&] { return model.statusMessage() == QStringLiteral("Your conversations are up to date."); }, 30s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "status: " << model.statusMessage().toStdString();
    }

    // After the first sync, the first draft run: the conversations whose last message is the
    // investor's have an AI draft, and the fake AI service has no reply left.
    ::testing::AssertionResult pullFirstDrafts(LinkedInInboxViewModel &model)
    {
        if (const ::testing::AssertionResult synced = firstSyncDone(model); !synced)
            return synced;
        awaitedVoid(model.runAgent(InboxAgentType::Draft, true));
        if (const ::testing::AssertionResult synced = runEndedAndSynced(model); !synced)
            return synced;
        if (model.chatThreads().size() != demoConversations || model.draftChatIDs().size() != demoDrafts || ai.pendingReplies() != 0)
            return ::testing::AssertionFailure() << model.chatThreads().size() << " conversations, " << model.draftChatIDs().size() << " drafts, "
                                                 << ai.pendingReplies() << " replies left";
        return ::testing::AssertionSuccess();
    }

    QJsonObject threadRow(const QString &chatId)
    {
        for (const QJsonValue &row : select(QStringLiteral("chat_threads")))
            if (row[QStringLiteral("id")].toString() == chatId)
                return row.toObject();
        return {};
    }

    // The demo source's three conversations; the second ends with the founder's line.
    static constexpr int demoConversations = 3;
    static constexpr int demoDrafts = 2;
    QString user;
    QTemporaryDir scratch;
    QString source;
    FakeAiService ai;
    ScopedSettings settings;
    BridgeFixture fixture;
};

TEST_F(InboxEndToEnd, DraftApproveSendAndSync)
{
    // The first draft waits until the poll has seen the messages the run collected before it,
    // whatever the machine's speed; five more replies write the other drafts.
    ai.enqueue(FakeAiService::hang());
    ASSERT_TRUE(prepareDemoAccount(5));

    const std::unique_ptr<LinkedInInboxViewModel> model = inboxModel();
    model->onAppear();
    ASSERT_TRUE(firstSyncDone(*model));
    ASSERT_TRUE(model->chatThreads().isEmpty());

    // No link on file: the popup asks for it, and saving it starts the run.
    awaitedVoid(model->runAgent(InboxAgentType::Draft, true));
    ASSERT_TRUE(model->showingLinkedInURLPopup());
    model->setLinkedInURLInput(QStringLiteral("  ") + founderLink + QStringLiteral("  "));
    model->saveLinkedInURLAndRunAgent();
    EXPECT_FALSE(model->showingLinkedInURLPopup());
    EXPECT_TRUE(waitFor([&] { return endToEndLogged(QStringLiteral("[Polling] Found")); }, 60s)) << "the poll saw the collected messages during the run";
    ASSERT_TRUE(waitFor([&] { return ai.hangingRequests() == 1; }, 60s));
    ASSERT_TRUE(ai.answerHanging(FakeAiService::chatText(QStringLiteral("Thanks for writing - shall we talk on Thursday?"))));
    ASSERT_TRUE(runEndedAndSynced(*model));
    EXPECT_EQ(select(QStringLiteral("onboarding_profiles"), QStringLiteral("linkedin_profile_url")).at(0)[QStringLiteral("linkedin_profile_url")].toString(), founderLink);
    ASSERT_FALSE(model->chatThreads().isEmpty());
    EXPECT_EQ(model->chatThreads().size(), select(QStringLiteral("chat_threads"), QStringLiteral("id")).size());
    EXPECT_FALSE(model->isPolling());
    for (const ChatThreadInfo &thread : model->chatThreads())
        EXPECT_FALSE(thread.partnerName.contains(QStringLiteral("Demo Founder"))) << thread.partnerName.toStdString();
    ASSERT_FALSE(model->draftChatIDs().isEmpty());

    // Approve one draft.
    const QString chatId = *model->draftChatIDs().cbegin();
    model->setSelectedChatID(chatId);
    ASSERT_TRUE(waitFor([&] { return !model->isLoading() && !model->messages().isEmpty() && model->messages().last().status == MessageStatus::Draft; }));
    const LinkedInMessage draft = model->messages().last();
    EXPECT_EQ(draft.content, QStringLiteral("Thanks for writing - shall we talk on Thursday?"));
    ASSERT_TRUE(awaited(model->scheduleSingleMessage(draft)));

    // The send run sends it once, records it and the sync shows it as the newest line.
    awaitedVoid(model->runAgent(InboxAgentType::Send));
    ASSERT_TRUE(runEndedAndSynced(*model));
    const QList<QByteArray> records = sentRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records.first().contains(draft.content.toUtf8()));
    const QJsonArray scheduled = select(QStringLiteral("scheduled_messages"), QStringLiteral("draft_text, is_sent"));
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_TRUE(scheduled.at(0)[QStringLiteral("is_sent")].toBool()) << "the send run marks the row sent";
    EXPECT_EQ(model->selectedChatID(), chatId);
    ASSERT_FALSE(model->messages().isEmpty());
    EXPECT_EQ(model->messages().last().content, draft.content);
    EXPECT_EQ(model->messages().last().status, MessageStatus::None);
    EXPECT_FALSE(model->messages().last().isIncoming);
}

// The founder's whole road through the screen's widgets: the set-up wizard, the profile link
// popup, a draft run, editing and approving a draft in the pane, a send run.
TEST_F(InboxEndToEnd, SetUpDraftEditApproveAndSendThroughTheScreen)
{
    ASSERT_TRUE(prepareDemoAccount());
    const std::unique_ptr<LinkedInInboxView> shown = shownScreen();
    LinkedInInboxView &screen = *shown;
    LinkedInInboxViewModel *model = screen.viewModel();

    // The set-up wizard covers the screen until its last step saves.
    ASSERT_TRUE(waitFor([&] { return screen.wizard() && screen.wizardHost()->isPresented(); }, 30s));
    LinkedInInboxOnboardingView *wizard = screen.wizard();
    QPushButton *next = wizard->continueButton();
    // Continue waits until the wizard has opened on the stored settings.
    ASSERT_TRUE(waitFor([&] { return wizard->viewModel()->hasOpenedStoredSettings() && next->isEnabled(); }, 30s));
    next->click();
    wizard->findChild<QPushButton *>(QStringLiteral("wizardSignInButton"))->click();
    ASSERT_TRUE(waitFor([&] { return next->isEnabled(); }, 30s));
    for (int step = 0; step < 5; ++step)
        next->click();
    ASSERT_EQ(wizard->viewModel()->currentStep(), LinkedInInboxOnboardingStep::Completion);
    next->click();
    ASSERT_TRUE(waitFor([&] { return model->inboxSetupState() == LinkedInInboxViewModel::InboxSetupState::Completed; }, 30s));
    EXPECT_TRUE(select(QStringLiteral("onboarding_profiles"), QStringLiteral("linkedin_onboarding_completed")).at(0)[QStringLiteral("linkedin_onboarding_completed")].toBool());

    // Finishing the wizard starts the first pull, a "Draft Responses" run: without a profile
    // link on file it asks for it first; saving it starts the run, shown in the header.
    ASSERT_TRUE(waitFor([&] { return screen.linkPopupHost()->isPresented(); }, 30s));
    EXPECT_EQ(model->pendingAgentType(), InboxAgentType::Draft);
    EXPECT_EQ(model->lastError(), std::nullopt);
    InboxAgentControls *controls = screen.agentControls();
    QTest::keyClicks(screen.linkPopup()->field(), founderLink);
    screen.linkPopup()->findChild<QPushButton *>(QStringLiteral("linkedInURLSave"))->click();
    ASSERT_TRUE(waitFor([&] { return model->currentAgentType() == InboxAgentType::Draft; }, 30s));
    EXPECT_EQ(controls->runButton()->text(), QStringLiteral("Stop Processing"));
    ASSERT_TRUE(runEndedAndSynced(*model));
    EXPECT_EQ(controls->runButton()->text(), QStringLiteral("Draft Responses"));
    EXPECT_EQ(select(QStringLiteral("onboarding_profiles"), QStringLiteral("linkedin_profile_url")).at(0)[QStringLiteral("linkedin_profile_url")].toString(), founderLink);

    // The list shows the collected conversations; open one with an AI draft.
    ConversationListColumn *list = screen.listColumn();
    EXPECT_EQ(list->displayState(), QStringLiteral("rows"));
    EXPECT_EQ(list->model()->rowCount(), model->chatThreads().size());
    ASSERT_FALSE(model->draftChatIDs().isEmpty());
    const QString chatId = *model->draftChatIDs().cbegin();
    list->clickRow(list->model()->index(list->model()->rowOf(chatId)));
    ConversationPane *pane = screen.pane();
    const auto lastLine = [&]() -> std::optional<LinkedInMessage> {
        const QList<MessageBubbleView *> bubbles = pane->bubbles();
        return bubbles.isEmpty() ? std::nullopt : std::optional<LinkedInMessage>(bubbles.last()->line());
    };
    ASSERT_TRUE(waitFor([&] { return !model->isLoading() && lastLine() && lastLine()->status == MessageStatus::Draft; }, 30s));
    EXPECT_EQ(lastLine()->content, QStringLiteral("Thanks for writing - shall we talk on Thursday?"));

    // The pencil puts the draft into the composer; Return saves the edited text.
    const QString edited = QStringLiteral("Thanks for writing - would Thursday at ten suit you?");
    // Clicks on a draft's buttons are log lines, never written to the terminal without --verbose.
    ::testing::internal::CaptureStderr();
    pane->bubbles().last()->findChild<QPushButton *>(QStringLiteral("editDraftButton"))->click();
    EXPECT_FALSE(QString::fromStdString(::testing::internal::GetCapturedStderr()).contains(QStringLiteral("tapped")));
    MessageComposer *composer = pane->composer();
    composer->field()->selectAll();
    QTest::keyClicks(composer->field(), edited);
    QTest::keyClick(composer->field(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !model->draftMessageBeingEdited() && !model->isLoading() && lastLine() && lastLine()->content == edited; }, 30s));

    // The checkmark approves it.
    ::testing::internal::CaptureStderr();
    pane->bubbles().last()->findChild<QPushButton *>(QStringLiteral("approveButton"))->click();
    EXPECT_FALSE(QString::fromStdString(::testing::internal::GetCapturedStderr()).contains(QStringLiteral("tapped")));
    ASSERT_TRUE(waitFor([&] { return !model->isLoading() && lastLine() && lastLine()->status == MessageStatus::Scheduled; }, 30s));

    // "Send Drafts" sends it once; the sync shows it as a sent line.
    screen.findChild<QPushButton *>(QStringLiteral("sendAgentTab"))->click();
    EXPECT_EQ(controls->runButton()->text(), QStringLiteral("Send Drafts"));
    controls->runButton()->click();
    ASSERT_TRUE(runEndedAndSynced(*model));
    const QList<QByteArray> records = sentRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records.first().contains(edited.toUtf8()));
    EXPECT_EQ(model->selectedChatID(), chatId);
    ASSERT_TRUE(waitFor([&] { return lastLine() && lastLine()->content == edited && lastLine()->status == MessageStatus::None; }, 30s));
    EXPECT_FALSE(lastLine()->isIncoming);
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("inboxStatusLine"))->text(), QStringLiteral("Your conversations are up to date."));
}

TEST_F(InboxEndToEnd, StoppingDuringSetUpAndWhileRunning)
{
    writeFounderRow();
    writeFounderLink();

    fixture.useAccountSession = true;
    fixture.installScript(QStringLiteral("waiting_agent.py"), QStringLiteral("inbox_draft_agent"));
    const std::unique_ptr<LinkedInInboxViewModel> model = inboxModel();

    // The environment is not set up yet: the run waits for it, and a stop withdraws the wait
    // and ends the run at once, as nothing runs yet.
    awaitedVoid(model->runAgent(InboxAgentType::Draft));
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Getting the automation ready on this computer..."));
    model->stopAgent();
    ASSERT_TRUE(waitFor([&] { return fixture.bridge().environmentSetupDone(); }, 120s));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->currentAgentType(), std::nullopt);
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Agent stopped."));
    EXPECT_EQ(fixture.bridge().currentPythonProcess(), nullptr);

    // Running: the stop ends the script, the poll and the run, without a failure.
    awaitedVoid(model->runAgent(InboxAgentType::Draft));
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Draft Responses running..."); }, 20s));
    EXPECT_TRUE(model->isPolling());
    model->stopAgent();
    EXPECT_FALSE(model->isPolling());
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Agent stopped."); }, 20s));
    EXPECT_EQ(model->lastError(), std::nullopt);
    EXPECT_EQ(model->currentPythonProcess(), nullptr);
}

// The staple card's Regenerate, with the draft creator script: the button is busy, with its
// spinner, while the script writes, and the card then shows the new draft in place of the old.
TEST_F(InboxEndToEnd, TheStapleCardsRegenerateShowsTheNewDraftInTheCard)
{
    ASSERT_TRUE(prepareSetUpDemoAccount());
    const std::unique_ptr<LinkedInInboxView> screen = shownScreen();
    LinkedInInboxViewModel *model = screen->viewModel();
    ASSERT_TRUE(pullFirstDrafts(*model));
    model->activateStapleView();
    StapleView staple(model, [](const QUrl &) { return true; });
    staple.resize(800, 800);
    staple.show();
    ASSERT_TRUE(waitFor([&] { return staple.card() && !staple.card()->isLoadingMessages(); }, 30s));
    StapleCardView *card = staple.card();
    const auto draftText = [card]() -> QString {
        for (const LinkedInMessage &line : card->stapleMessages())
            if (line.status == MessageStatus::Draft)
                return line.content;
        return QString();
    };
    const QString before = draftText();
    ASSERT_FALSE(before.isEmpty()) << "the card's conversation has a draft";
    auto *regenerate = card->findChild<QPushButton *>(QStringLiteral("stapleRegenerateButton"));
    auto *spinner = regenerate->findChild<Spinner *>();

    const QString regenerated = QStringLiteral("Glad you asked - shall we talk on Thursday?");
    ai.enqueue(FakeAiService::chatText(regenerated));
    QTest::mouseClick(regenerate, Qt::LeftButton);
    EXPECT_FALSE(regenerate->isEnabled()) << "a second click would start a second script";
    EXPECT_TRUE(spinner->isVisible());
    ASSERT_TRUE(waitFor([&] { return draftText() == regenerated; }, 60s)) << draftText().toStdString();
    ASSERT_TRUE(waitFor([&] { return regenerate->isEnabled(); }, 30s));
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(model->lastError(), std::nullopt);
    int drafts = 0;
    for (const LinkedInMessage &line : card->stapleMessages())
        drafts += line.status == MessageStatus::Draft;
    EXPECT_EQ(drafts, 1) << "the new draft replaced the old one";
}

// "Regenerate AI Response" and "Generate AI Response" in the pane, with the draft creator
// script: the markers and the placeholder while it runs, the reload after it, and a failure
// that clears the markers and keeps the draft.
TEST_F(InboxEndToEnd, GeneratingAndRegeneratingAResponseWithTheDraftCreator)
{
    ASSERT_TRUE(prepareSetUpDemoAccount());
    const std::unique_ptr<LinkedInInboxView> screen = shownScreen();
    LinkedInInboxViewModel *model = screen->viewModel();
    ASSERT_TRUE(pullFirstDrafts(*model));
    ConversationPane *pane = screen->pane();
    auto *aiButton = pane->findChild<QPushButton *>(QStringLiteral("aiResponseButton"));
    auto *newDraftPlaceholder = pane->findChild<QWidget *>(QStringLiteral("skeleton-new-draft"));
    const QString chatId = *model->draftChatIDs().cbegin();
    QString undrafted;
    for (const ChatThreadInfo &thread : model->chatThreads())
        if (!model->draftChatIDs().contains(thread.id))
            undrafted = thread.id;
    ASSERT_FALSE(undrafted.isEmpty());
    model->setSelectedChatID(chatId);
    const auto draftLine = [&]() -> std::optional<LinkedInMessage> {
        for (const LinkedInMessage &line : model->messages())
            if (line.status == MessageStatus::Draft)
                return line;
        return std::nullopt;
    };
    ASSERT_TRUE(waitFor([&] { return !model->isLoading() && draftLine(); }, 30s));
    const LinkedInMessage firstDraft = *draftLine();

    // Regenerate: the draft's own line carries the marker until the new text is loaded.
    const QString regenerated = QStringLiteral("Happy to - does Friday morning work?");
    ai.enqueue(FakeAiService::chatText(regenerated));
    EXPECT_EQ(aiButton->text(), QStringLiteral("Regenerate AI Response"));
    QTest::mouseClick(aiButton, Qt::LeftButton);
    EXPECT_EQ(model->regeneratingMessageId(), firstDraft.id);
    EXPECT_TRUE(newDraftPlaceholder->isHidden()) << "a draft is there: its own line shows the work";
    ASSERT_TRUE(waitFor([&] { return draftLine() && draftLine()->content == regenerated; }, 60s));
    ASSERT_TRUE(waitFor([&] { return !model->regeneratingMessageId(); }, 30s));
    EXPECT_EQ(model->isGeneratingDraftForChatId(), std::nullopt);
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Your reply draft is ready."));
    EXPECT_EQ(model->lastError(), std::nullopt);

    // A failing script: the markers clear, the error shows and the draft stays as it was.
    ai.enqueue(FakeAiService::error(500, R"({"error":{"message":"overloaded"}})"));
    QTest::mouseClick(aiButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("No reply could be written. Try again."); }, 60s));
    EXPECT_EQ(model->regeneratingMessageId(), std::nullopt);
    EXPECT_EQ(model->isGeneratingDraftForChatId(), std::nullopt);
    EXPECT_EQ(draftLine()->content, regenerated);

    // The conversation that ends with the founder's line has no draft: "Generate AI Response"
    // shows the new-draft placeholder until the draft the script wrote is loaded.
    model->setSelectedChatID(undrafted);
    ASSERT_TRUE(waitFor([&] { return !model->isLoading() && !model->messages().isEmpty() && !draftLine(); }, 30s));
    EXPECT_EQ(aiButton->text(), QStringLiteral("Generate AI Response"));
    const QString generated = QStringLiteral("Thank you - I will send the deck today.");
    ai.enqueue(FakeAiService::chatText(generated));
    bool placeholderShown = false;
    const auto notePlaceholder = [&] { placeholderShown = placeholderShown || !newDraftPlaceholder->isHidden(); };
    QObject::connect(model, &LinkedInInboxViewModel::isGeneratingDraftForChatIdChanged, pane, notePlaceholder);
    QObject::connect(model, &LinkedInInboxViewModel::regeneratingMessageIdChanged, pane, notePlaceholder);
    QTest::mouseClick(aiButton, Qt::LeftButton);
    ASSERT_TRUE(model->regeneratingMessageId());
    EXPECT_TRUE(placeholderShown);
    ASSERT_TRUE(waitFor([&] { return draftLine() && draftLine()->content == generated; }, 60s));
    ASSERT_TRUE(waitFor([&] { return !model->regeneratingMessageId(); }, 30s));
    EXPECT_TRUE(newDraftPlaceholder->isHidden());
    EXPECT_EQ(aiButton->text(), QStringLiteral("Regenerate AI Response"));
}

// Before a send run, a scheduled conversation with a repeating reminder has its reminder moved
// one interval forward from now; others keep theirs.
TEST_F(InboxEndToEnd, ASendRunMovesRepeatingRemindersOfScheduledConversationsForward)
{
    ASSERT_TRUE(prepareSetUpDemoAccount());
    const std::unique_ptr<LinkedInInboxViewModel> model = inboxModel();
    model->onAppear();
    ASSERT_TRUE(pullFirstDrafts(*model));
    const QList<QString> drafted(model->draftChatIDs().cbegin(), model->draftChatIDs().cend());
    const QString repeating = drafted.at(0);
    const QString once = drafted.at(1);
    QString unscheduled;
    for (const ChatThreadInfo &thread : model->chatThreads())
        if (!drafted.contains(thread.id))
            unscheduled = thread.id;
    ASSERT_FALSE(unscheduled.isEmpty());
    ASSERT_TRUE(awaited(model->setReminder(repeating, 3, true, QStringLiteral("Ask about the term sheet"))));
    ASSERT_TRUE(awaited(model->setReminder(once, 2, false, std::nullopt)));
    ASSERT_TRUE(awaited(model->setReminder(unscheduled, 4, true, std::nullopt)));
    for (const QString &chatId : {repeating, once}) {
        model->setSelectedChatID(chatId);
        ASSERT_TRUE(waitFor([&] { return !model->isLoading() && !model->messages().isEmpty() && model->messages().last().status == MessageStatus::Draft; }, 30s));
        ASSERT_TRUE(awaited(model->scheduleSingleMessage(model->messages().last())));
    }
    // The reminders fell due a week ago; the list reads them so.
    const QString weekAgo = DateText::format(QDateTime::currentDateTimeUtc().addDays(-7));
    for (const QString &chatId : {repeating, once, unscheduled}) {
        BackendQuery due = client()->from(QStringLiteral("chat_threads"));
        due.update(QJsonObject{{"reminder_due_date", weekAgo}}).eq(QStringLiteral("id"), chatId).eq(QStringLiteral("user_id"), user.toLower()).returningNothing();
        ASSERT_TRUE(runTask(due.execute())->ok());
    }
    model->manualSync();
    ASSERT_TRUE(waitFor([&] { return model->statusMessage() == QStringLiteral("Your conversations are up to date."); }, 30s));

    const QDateTime before = QDateTime::currentDateTimeUtc();
    awaitedVoid(model->runAgent(InboxAgentType::Send));
    ASSERT_TRUE(runEndedAndSynced(*model));
    const auto dueOf = [&](const QString &chatId) {
        return DateText::parseInternetDateTime(threadRow(chatId)[QStringLiteral("reminder_due_date")].toString(), DateText::Fraction::Optional);
    };
    const std::optional<QDateTime> moved = dueOf(repeating);
    ASSERT_TRUE(moved);
    EXPECT_GE(*moved, before.addDays(3).addSecs(-60));
    EXPECT_LE(*moved, QDateTime::currentDateTimeUtc().addDays(3).addSecs(60));
    const QJsonObject repeatingRow = threadRow(repeating);
    EXPECT_TRUE(repeatingRow[QStringLiteral("reminder_repeat")].toBool());
    EXPECT_EQ(repeatingRow[QStringLiteral("reminder_interval_days")].toInt(), 3);
    EXPECT_EQ(repeatingRow[QStringLiteral("reminder_task_text")].toString(), QStringLiteral("Ask about the term sheet"));
    for (const QString &chatId : {once, unscheduled})
        EXPECT_LT(dueOf(chatId).value_or(QDateTime::currentDateTimeUtc()), before) << chatId.toStdString() << ": not moved";
    EXPECT_EQ(sentRecords().size(), 2);
}

} // namespace
