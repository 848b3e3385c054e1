// The inbox end to end: the application's account session over its embedded backend, the
// repository's inbox scripts reading a demo LinkedIn source folder, and the fake AI service
// writing the drafts. Stopping a run is tested with a script that waits to be stopped.
#include "InboxTestSupport.h"

#include "fakes/FakeAiService.h"
#include "models/OnboardingProfile.h"
#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"

#include <QFile>
#include <QFileInfo>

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

    // The founder's profile row, named as the demo account is, without a LinkedIn link yet.
    void writeFounderRow()
    {
        OnboardingProfile profile = OnboardingProfile::emptyProfile();
        profile.userId = user;
        profile.firstName = QStringLiteral("Demo");
        profile.lastName = QStringLiteral("Founder");
        BackendQuery upsert = client()->from(QStringLiteral("onboarding_profiles"));
        upsert.upsert(profile.toUpsertJson(), QStringLiteral("user_id")).returningNothing();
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

    QString user;
    QTemporaryDir scratch;
};

TEST_F(InboxEndToEnd, DraftApproveSendAndSync)
{
    BackendQuery investorsQuery = client()->from(QStringLiteral("angel_investors"));
    investorsQuery.select(QStringLiteral("*")).order(QStringLiteral("name")).limit(3);
    const auto investors = runTask(investorsQuery.execute());
    ASSERT_TRUE(investors && investors->ok() && investors->value().rows().size() == 3);
    const QString source = scratch.filePath(QStringLiteral("linkedin"));
    ASSERT_TRUE(writeDemoSource(investors->value().rows(), source, scratch));
    writeFounderRow();

    FakeAiService ai;
    for (int n = 0; n < 6; ++n)
        ai.enqueue(FakeAiService::chatText(QStringLiteral("Thanks for writing - shall we talk on Thursday?")));
    ScopedSettings settings;
    settings.set(AppSettings::LinkedInSource, source);
    settings.set(AppSettings::OpenAiApiKey, QString::fromLatin1(FakeAiService::testApiKey));
    settings.set(AppSettings::OpenAiBaseUrl, ai.baseUrl());
    BridgeFixture fixture;
    fixture.useAccountSession = true;
    ASSERT_TRUE(fixture.useRealScripts());
    ASSERT_TRUE(fixture.setUp());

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
    QFile sent(source + QStringLiteral("/sent/messages.jsonl"));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = sent.readAll().trimmed().split('\n');
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records.first().contains(draft.content.toUtf8()));
    EXPECT_EQ(model.selectedChatID(), chatId);
    ASSERT_FALSE(model.messages().isEmpty());
    EXPECT_EQ(model.messages().last().content, draft.content);
    EXPECT_EQ(model.messages().last().status, MessageStatus::None);
    EXPECT_FALSE(model.messages().last().isIncoming);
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
