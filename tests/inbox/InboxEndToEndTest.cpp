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
#include "models/OnboardingProfile.h"
#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"
#include "ui/OverlayHost.h"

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

    void TearDown() override { DelayScale::setFactor(1.0); }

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
        BackendQuery upsert = client()->from(QStringLiteral("onboarding_profiles"));
        upsert.upsert(row, QStringLiteral("user_id")).returningNothing();
        const auto answer = runTask(upsert.execute());
        ASSERT_TRUE(answer && answer->ok()) << (answer ? answer->error().description().toStdString() : "timed out");
        runVoidTask(AuthService::shared().refreshProfile());
    }

    // Waits until the model has ended its run and synchronised.
    ::testing::AssertionResult runEndedAndSynced(LinkedInInboxViewModel &model)
    {
        if (waitFor([&] { return !model.currentAgentType() && model.statusMessage() == QStringLiteral("Sync complete."); }, 90s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "status: " << model.statusMessage().toStdString()
                                             << ", error: " << model.lastError().value_or(QString()).toStdString();
    }

    // The demo source folder of three investors, the founder's row without a link, the fake AI
    // service and the bridge over the repository's scripts, set up.
    ::testing::AssertionResult prepareDemoAccount(FakeAiService &ai, ScopedSettings &settings, BridgeFixture &fixture)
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
        for (int n = 0; n < 6; ++n)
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

    QString user;
    QTemporaryDir scratch;
    QString source;
};

TEST_F(InboxEndToEnd, DraftApproveSendAndSync)
{
    FakeAiService ai;
    ScopedSettings settings;
    BridgeFixture fixture;
    ASSERT_TRUE(prepareDemoAccount(ai, settings, fixture));

    LinkedInInboxViewModel model(std::make_unique<AuthInboxAccount>(AuthService::shared()), fixture.bridge());
    model.onAppear();
    ASSERT_TRUE(waitFor([&] { return model.statusMessage() == QStringLiteral("Sync complete."); }, 30s));
    ASSERT_TRUE(model.chatThreads().isEmpty());

    // No link on file: the popup asks for it, and saving it starts the run.
    awaitedVoid(model.runAgent(InboxAgentType::Draft, true));
    ASSERT_TRUE(model.showingLinkedInURLPopup());
    model.setLinkedInURLInput(QStringLiteral("  ") + founderLink + QStringLiteral("  "));
    model.saveLinkedInURLAndRunAgent();
    EXPECT_FALSE(model.showingLinkedInURLPopup());
    ASSERT_TRUE(runEndedAndSynced(model));
    EXPECT_EQ(select(QStringLiteral("onboarding_profiles"), QStringLiteral("linkedin_profile_url")).at(0)[QStringLiteral("linkedin_profile_url")].toString(), founderLink);
    EXPECT_TRUE(endToEndLogged(QStringLiteral("[Polling] Found"))) << "the poll saw the collected messages during the run";
    ASSERT_FALSE(model.chatThreads().isEmpty());
    EXPECT_EQ(model.chatThreads().size(), select(QStringLiteral("chat_threads"), QStringLiteral("id")).size());
    EXPECT_FALSE(model.isPolling());
    for (const ChatThreadInfo &thread : model.chatThreads())
        EXPECT_FALSE(thread.partnerName.contains(QStringLiteral("Demo Founder"))) << thread.partnerName.toStdString();
    ASSERT_FALSE(model.draftChatIDs().isEmpty());

    // Approve one draft.
    const QString chatId = *model.draftChatIDs().cbegin();
    model.setSelectedChatID(chatId);
    ASSERT_TRUE(waitFor([&] { return !model.isLoading() && !model.messages().isEmpty() && model.messages().last().status == MessageStatus::Draft; }));
    const LinkedInMessage draft = model.messages().last();
    EXPECT_EQ(draft.content, QStringLiteral("Thanks for writing - shall we talk on Thursday?"));
    ASSERT_TRUE(awaited(model.scheduleSingleMessage(draft)));

    // The send run sends it once, records it and the sync shows it as the newest line.
    awaitedVoid(model.runAgent(InboxAgentType::Send));
    ASSERT_TRUE(runEndedAndSynced(model));
    const QList<QByteArray> records = sentRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records.first().contains(draft.content.toUtf8()));
    const QJsonArray scheduled = select(QStringLiteral("scheduled_messages"), QStringLiteral("draft_text, is_sent"));
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_TRUE(scheduled.at(0)[QStringLiteral("is_sent")].toBool()) << "the send run marks the row sent";
    EXPECT_EQ(model.selectedChatID(), chatId);
    ASSERT_FALSE(model.messages().isEmpty());
    EXPECT_EQ(model.messages().last().content, draft.content);
    EXPECT_EQ(model.messages().last().status, MessageStatus::None);
    EXPECT_FALSE(model.messages().last().isIncoming);
}

// The founder's whole road through the screen's widgets: the set-up wizard, the profile link
// popup, a draft run, editing and approving a draft in the pane, a send run.
TEST_F(InboxEndToEnd, SetUpDraftEditApproveAndSendThroughTheScreen)
{
    FakeAiService ai;
    ScopedSettings settings;
    BridgeFixture fixture;
    ASSERT_TRUE(prepareDemoAccount(ai, settings, fixture));
    LinkedInInboxView screen(new LinkedInInboxViewModel(std::make_unique<AuthInboxAccount>(AuthService::shared()), fixture.bridge()));
    screen.resize(1200, 800);
    screen.show();
    LinkedInInboxViewModel *model = screen.viewModel();

    // The set-up wizard covers the screen until its last step saves.
    ASSERT_TRUE(waitFor([&] { return screen.wizard() && screen.wizardHost()->isPresented(); }, 30s));
    LinkedInInboxOnboardingView *wizard = screen.wizard();
    QPushButton *next = wizard->continueButton();
    next->click();
    wizard->findChild<QPushButton *>(QStringLiteral("wizardSignInButton"))->click();
    ASSERT_TRUE(waitFor([&] { return next->isEnabled(); }, 30s));
    for (int step = 0; step < 5; ++step)
        next->click();
    ASSERT_EQ(wizard->viewModel()->currentStep(), LinkedInInboxOnboardingStep::Completion);
    next->click();
    ASSERT_TRUE(waitFor([&] { return model->inboxSetupState() == LinkedInInboxViewModel::InboxSetupState::Completed; }, 30s));
    EXPECT_TRUE(select(QStringLiteral("onboarding_profiles"), QStringLiteral("linkedin_onboarding_completed")).at(0)[QStringLiteral("linkedin_onboarding_completed")].toBool());
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }, 30s));

    // "Draft Responses" asks for the profile link first; saving it starts the run.
    InboxAgentControls *controls = screen.agentControls();
    EXPECT_EQ(controls->runButton()->text(), QStringLiteral("Draft Responses"));
    controls->runButton()->click();
    ASSERT_TRUE(waitFor([&] { return screen.linkPopupHost()->isPresented(); }, 30s));
    QTest::keyClicks(screen.linkPopup()->field(), founderLink);
    screen.linkPopup()->findChild<QPushButton *>(QStringLiteral("linkedInURLSave"))->click();
    ASSERT_TRUE(runEndedAndSynced(*model));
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
    pane->bubbles().last()->findChild<QPushButton *>(QStringLiteral("editDraftButton"))->click();
    MessageComposer *composer = pane->composer();
    composer->field()->selectAll();
    QTest::keyClicks(composer->field(), edited);
    QTest::keyClick(composer->field(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !model->draftMessageBeingEdited() && !model->isLoading() && lastLine() && lastLine()->content == edited; }, 30s));

    // The checkmark approves it.
    pane->bubbles().last()->findChild<QPushButton *>(QStringLiteral("approveButton"))->click();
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
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("inboxStatusLine"))->text(), QStringLiteral("Sync complete."));
}

TEST_F(InboxEndToEnd, StoppingDuringSetUpAndWhileRunning)
{
    writeFounderRow();
    BackendQuery link = client()->from(QStringLiteral("onboarding_profiles"));
    link.update(QJsonObject{{"linkedin_profile_url", founderLink}}).eq(QStringLiteral("user_id"), user.toLower());
    ASSERT_TRUE(runTask(link.execute())->ok());

    BridgeFixture fixture;
    fixture.useAccountSession = true;
    fixture.installScript(QStringLiteral("waiting_agent.py"), QStringLiteral("inbox_draft_agent"));
    LinkedInInboxViewModel model(std::make_unique<AuthInboxAccount>(AuthService::shared()), fixture.bridge());

    // The environment is not set up yet: the run waits for it, and a stop withdraws the wait.
    awaitedVoid(model.runAgent(InboxAgentType::Draft));
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Initializing Python environment..."));
    model.stopAgent();
    ASSERT_TRUE(waitFor([&] { return fixture.bridge().environmentSetupDone(); }, 120s));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.currentAgentType(), std::nullopt);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Agent stopping..."));
    EXPECT_EQ(fixture.bridge().currentPythonProcess(), nullptr);

    // Running: the stop ends the script, the poll and the run, without a failure.
    awaitedVoid(model.runAgent(InboxAgentType::Draft));
    ASSERT_TRUE(waitFor([&] { return model.statusMessage() == QStringLiteral("Draft Responses running..."); }, 20s));
    EXPECT_TRUE(model.isPolling());
    model.stopAgent();
    EXPECT_FALSE(model.isPolling());
    ASSERT_TRUE(waitFor([&] { return model.statusMessage() == QStringLiteral("Agent stopped."); }, 20s));
    EXPECT_EQ(model.lastError(), std::nullopt);
    EXPECT_EQ(model.currentPythonProcess(), nullptr);
}

} // namespace
