// The automation end to end: the application's account session (AuthService over its embedded
// backend), the bridge's default credentials, the repository's scripts and a LinkedIn source
// folder made by the demo generator for investors of the backend's own directory.
#include "AutomationTestSupport.h"
#include "features/profile/store/ProfileViewModel.h"

#include "fakes/FakeAiService.h"
#include "platform/AppSettings.h"
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/TestProfileTables.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

using namespace automation_test;
using namespace std::chrono_literals;

namespace {

// The scripts reach the fake AI service with its key.
void useAiService(ScopedSettings &settings, const FakeAiService &ai)
{
    // The key is the one the fake service knows, and the research test later looks for it in the
    // authorization header of each request.
    settings.set(AppSettings::OpenAiApiKey, QString::fromLatin1(FakeAiService::testApiKey));
    settings.set(AppSettings::OpenAiBaseUrl, ai.baseUrl());
}

// Tells three outcomes apart: no value means the task did not finish in time, a good result gives
// an empty text, and a failed one gives its description.
QString failureText(const std::optional<BackendResult<void>> &result)
{
    if (!result)
        return QStringLiteral("timed out");
    return result->ok() ? QString() : result->error().description();
}

// Uses EXPECT because gtest's ASSERT macros cannot return from a function that has a value to give
// back. A timeout or an error is therefore recorded as a failure and read as no rows, and the
// caller goes on.
QJsonArray selectRows(BackendQuery query)
{
    const auto answer = runTask(query.execute());
    EXPECT_TRUE(answer && answer->ok()) << (answer ? answer->error().description().toStdString() : "timed out");
    return answer && answer->ok() ? answer->value().rows() : QJsonArray();
}

// Keeps the order of arrival and any repeats, so callers can check the first and last phase and
// count the ones between.
QStringList progressPhases(const NotificationRecorder &recorder)
{
    QStringList phases;
    for (const QVariantMap &info : recorder.progress())
        phases.append(info.value(QStringLiteral("phase")).toString());
    return phases;
}

QString logsText(const NotificationRecorder &recorder)
{
    return recorder.browserLogs().join(QLatin1Char('\n'));
}

// The first browser-log line that is a JSON object holding `key`.
QJsonObject jsonLogWith(const NotificationRecorder &recorder, const QString &key)
{
    // One log entry may hold several lines, so each is parsed alone. A line that is not JSON gives
    // an empty object and is passed over; with no match at all the caller gets an empty object,
    // whose fields read as their defaults.
    for (const QString &log : recorder.browserLogs()) {
        for (const QString &line : log.split(QLatin1Char('\n'))) {
            const QJsonObject object = QJsonDocument::fromJson(line.trimmed().toUtf8()).object();
            if (object.contains(key))
                return object;
        }
    }
    return {};
}

// Shared ground for the end-to-end cases: a signed-in founder, delays scaled to nothing, and
// helpers that read the backend as that founder. The founder's rows outlive a single case, so
// tests compare with a snapshot taken first instead of expecting empty tables.
class AccountSessionEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Checked before anything else, so a tree without the scripts skips the case without
        // signing anybody in.
        if (!QFileInfo::exists(realScriptsFolder() + QStringLiteral("/generate_demo_source.py")))
            GTEST_SKIP() << "the automation scripts are not in this tree";
        // The factor is global to the process, which is why TearDown puts it back to 1.0 for the
        // suites that run after this one.
        DelayScale::setFactor(0.0);
        ASSERT_TRUE(signInFounder());
        userId = AuthService::shared().currentUser()->id;
    }

    void TearDown() override { DelayScale::setFactor(1.0); }

    BackendClient *client() const { return AuthService::shared().supabase(); }

    // The first `count` investors of the backend's directory, as the signed-in user reads them.
    QJsonArray directoryInvestors(int count)
    {
        // Sorting by name before the limit makes the choice repeatable: the same directory gives
        // the same investors in the same order.
        BackendQuery query = client()->from(QStringLiteral("angel_investors"));
        query.select(QStringLiteral("*")).order(QStringLiteral("name")).limit(count);
        return selectRows(query);
    }

    QJsonArray researchedRows()
    {
        // Rows are matched on the lower-case user id. The fixed order by profile_url lets two
        // readings be compared as whole arrays, where a different order alone would count as a
        // difference.
        BackendQuery query = client()->from(QStringLiteral("linkedin_profiles"));
        query.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), userId.toLower()).order(QStringLiteral("profile_url"));
        return selectRows(query);
    }

    // Runs the research through the bridge and waits for its script to end.
    bool runResearch(BridgeFixture &fixture, const QStringList &links)
    {
        // A successful launch only says that the script started. Its end shows when the recorded
        // process pointer turns null, which may take up to 60 seconds; false covers a launch that
        // never came, one that failed and a script that did not end.
        fixture.bridge().runLinkedInAutomation(links, fixture.recordLaunch());
        if (!fixture.waitForLaunches(1) || !fixture.launches.back().result.succeeded)
            return false;
        const bool ended = waitFor([&] { return !fixture.launches.back().process; }, 60s);
        // Lets notifications still waiting in the event loop reach the recorder, so that the last
        // log lines are there when the caller checks them.
        QCoreApplication::processEvents();
        return ended;
    }

    QTemporaryDir scratch;
    QString userId;
};

// Keeps the investors' order, which the research test relies on when it numbers the links. An
// investor without a link would give an empty string, not be left out.
QStringList linksOf(const QJsonArray &investors)
{
    QStringList links;
    for (const QJsonValue &investor : investors)
        links.append(investor.toObject().value(QStringLiteral("linkedin")).toString());
    return links;
}

// Follows three investors from the directory through the generated source folder, the script and
// the fake AI service into the founder's rows, then checks the progress messages, the stored rows
// and the requests made.
TEST_F(AccountSessionEndToEnd, ResearchWritesTheSignedInFoundersProfilesFromTheDemoSource)
{
    const QJsonArray investors = directoryInvestors(3);
    ASSERT_EQ(investors.size(), 3) << "the embedded backend ships a demo directory";
    const QStringList links = linksOf(investors);
    const QString source = scratch.filePath(QStringLiteral("linkedin"));
    ASSERT_TRUE(writeDemoSource(investors, source, scratch));

    // Each profile costs three answers: the assessment, the connection note, the cold message.
    FakeAiService ai;
    // The answers are queued in the order the script asks for them, profile by profile: with 3
    // links that makes 9, and the JSON score has to come first in each group of three.
    for (qsizetype i = 0; i < links.size(); ++i) {
        ai.enqueue({FakeAiService::chatText(QStringLiteral(R"({"score": 0.8, "reason": "Backs seed rounds in our field.", "short_reason": "Good fit"})")),
                    FakeAiService::chatText(QStringLiteral("Hi, let's connect.")),
                    FakeAiService::chatText(QStringLiteral("Hi, we are raising our seed round."))});
    }
    ScopedSettings settings;
    settings.set(AppSettings::LinkedInSource, source);
    useAiService(settings, ai);

    BridgeFixture fixture;
    fixture.useAccountSession = true;
    ASSERT_TRUE(fixture.useRealScripts());
    ASSERT_TRUE(fixture.setUp());
    NotificationRecorder recorder({PythonBridgeService::AutomationProgress, PythonBridgeService::BrowserLogUpdate});
    // Taken before the run, to prove afterwards that rows for other people did not change.
    const QJsonArray before = researchedRows();
    ASSERT_TRUE(runResearch(fixture, links)) << logsText(recorder).toStdString();

    const QStringList phases = progressPhases(recorder);
    // Has to stop the test when it fails, since first() and last() may not be called on an empty
    // list.
    ASSERT_FALSE(phases.isEmpty());
    EXPECT_EQ(phases.first(), QStringLiteral("START"));
    EXPECT_EQ(recorder.progress().first().value(QStringLiteral("total")).toLongLong(), links.size());
    EXPECT_EQ(phases.last(), QStringLiteral("FINISHED")) << phases.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(phases.count(QStringLiteral("PROFILE")), links.size());
    EXPECT_FALSE(phases.contains(QStringLiteral("ERROR"))) << logsText(recorder).toStdString();
    QStringList completed;
    for (const QVariantMap &info : recorder.progress())
        if (info.value(QStringLiteral("phase")).toString() == u"COMPLETE")
            completed.append(info.value(QStringLiteral("url")).toString());
    // Compared as lists, so this also proves that the profiles finish in the order they were
    // given, each of them once.
    EXPECT_EQ(completed, links);
    // The position counts from 1: the first of three links is logged as PROGRESS:PROFILE:1:3:
    // followed by the link.
    for (qsizetype i = 0; i < links.size(); ++i)
        EXPECT_TRUE(recorder.browserLogs().contains(QStringLiteral("PROGRESS:PROFILE:%1:%2:%3").arg(i + 1).arg(links.size()).arg(links[i])));
    const QJsonObject summary = jsonLogWith(recorder, QStringLiteral("total_processed"));
    EXPECT_EQ(summary.value(QStringLiteral("total_processed")).toInt(), links.size()) << logsText(recorder).toStdString();
    EXPECT_EQ(summary.value(QStringLiteral("total_successful")).toInt(), links.size());

    // One row per researched profile, the founder's, carrying the AI service's texts. The founder is
    // the suite's: rows another test stored for other people are there before and after, untouched.
    QHash<QString, QString> namesByLink;
    for (const QJsonValue &investor : investors)
        namesByLink.insert(investor[QStringLiteral("linkedin")].toString(), investor[QStringLiteral("name")].toString());
    // Splits the rows by whether their link belongs to this run: true picks the researched ones,
    // false the rest. The order is kept, so the rest can be compared before and after as it
    // stands.
    const auto rowsOf = [&namesByLink](const QJsonArray &all, bool researchedNow) {
        QJsonArray picked;
        for (const QJsonValue &value : all)
            if (namesByLink.contains(value[QStringLiteral("profile_url")].toString()) == researchedNow)
                picked.append(value);
        return picked;
    };
    const QJsonArray after = researchedRows();
    EXPECT_EQ(rowsOf(after, false), rowsOf(before, false));
    const QJsonArray rows = rowsOf(after, true);
    // Equal numbers mean that each link got one row and not two. The loop below then ties each row
    // to its investor by link, not by position, because the rows are sorted by profile_url and the
    // links by name.
    ASSERT_EQ(rows.size(), links.size()) << logsText(recorder).toStdString();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString link = row.value(QStringLiteral("profile_url")).toString();
        EXPECT_EQ(row.value(QStringLiteral("name")).toString(), namesByLink.value(link));
        EXPECT_EQ(row.value(QStringLiteral("user_id")).toString(), userId.toLower());
        // The 0.8 is the score of the queued assessment, so it shows that the answer was parsed
        // and stored as a number.
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("final_similarity_score")).toDouble(), 0.8);
        EXPECT_EQ(row.value(QStringLiteral("linkedin_connection_request")).toString(), QStringLiteral("Hi, let's connect."));
    }
    // An exact count: with 3 links, 9 requests. A repeated or extra call would break it even if
    // the rows came out right.
    ASSERT_EQ(ai.requests().size(), 3 * links.size());
    for (const FakeAiService::RecordedRequest &request : ai.requests()) {
        EXPECT_EQ(request.path, QStringLiteral("/v1/chat/completions"));
        EXPECT_EQ(request.header("authorization"), QByteArray("Bearer ") + FakeAiService::testApiKey);
    }
}

// The source folder setting is not set in this case, and no AI service is prepared either. The
// script still starts and ends normally for the bridge; the failure is read from its messages.
TEST_F(AccountSessionEndToEnd, ResearchWithoutASourceFolderChangesNothingAndReportsEachProfile)
{
    const QJsonArray investors = directoryInvestors(2);
    ASSERT_EQ(investors.size(), 2);
    const QStringList links = linksOf(investors);
    const QJsonArray before = researchedRows();

    BridgeFixture fixture;
    fixture.useAccountSession = true;
    ASSERT_TRUE(fixture.useRealScripts());
    ASSERT_TRUE(fixture.setUp());
    NotificationRecorder recorder({PythonBridgeService::AutomationProgress, PythonBridgeService::BrowserLogUpdate});
    ASSERT_TRUE(runResearch(fixture, links)) << logsText(recorder).toStdString();

    // Each profile fails naming the missing setting; the run as a whole ends with a failure.
    QSet<QString> failed;
    for (const QVariantMap &info : recorder.progress()) {
        const QString phase = info.value(QStringLiteral("phase")).toString();
        EXPECT_NE(phase, QStringLiteral("COMPLETE"));
        const QString url = info.value(QStringLiteral("url")).toString();
        // An error without a url concerns the whole run, so it is passed over here and only errors
        // tied to a profile are gathered.
        if (phase != u"ERROR" || url.isEmpty())
            continue;
        failed.insert(url);
        EXPECT_TRUE(info.value(QStringLiteral("message")).toString().contains(AppSettings::LinkedInSource))
            << info.value(QStringLiteral("message")).toString().toStdString();
    }
    // Compared as sets, because what counts is that each link failed, not in what order or how
    // often it was reported.
    EXPECT_EQ(failed, QSet<QString>(links.cbegin(), links.cend())) << logsText(recorder).toStdString();
    const QJsonObject summary = jsonLogWith(recorder, QStringLiteral("failed_profiles"));
    // The default of -1 keeps a missing summary from passing: without it, an absent field would
    // read as 0, the very number expected.
    EXPECT_EQ(summary.value(QStringLiteral("total_successful")).toInt(-1), 0) << logsText(recorder).toStdString();
    EXPECT_EQ(summary.value(QStringLiteral("failed_profiles")).toArray().size(), links.size());
    EXPECT_EQ(researchedRows(), before);
}

TEST_F(AccountSessionEndToEnd, InboxAgentGetsTheSessionRenewedJustBeforeItsLaunch)
{
    // Copied before the launch, so that the refresh token of that moment can be compared with the
    // one stored afterwards.
    const std::optional<Session> stored = client()->storedSession();
    ASSERT_TRUE(stored.has_value());
    BridgeFixture fixture;
    fixture.useAccountSession = true;
    // env_dump.py is installed under the agent's name, so the bridge launches it as the agent and
    // the environment it was given comes back through the browser log.
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("inbox_draft_agent"));
    ASSERT_TRUE(fixture.setUp());
    NotificationRecorder recorder({PythonBridgeService::BrowserLogUpdate});

    // The stored access token is about to expire as far as the application can tell.
    Clock::setFixedNow(QDateTime::fromSecsSinceEpoch(stored->expiresAt - 10, Qt::UTC));
    fixture.bridge().runInboxDraftAgent(userId, false, fixture.recordLaunch());
    // The outcome is kept in a variable so that the clock is released before any ASSERT can leave
    // the test; otherwise a failed launch would leave the time fixed for later tests.
    const bool launched = fixture.waitForLaunches(1);
    Clock::setFixedNow(std::nullopt);
    ASSERT_TRUE(launched);
    ASSERT_TRUE(fixture.launches[0].result.succeeded) << fixture.launches[0].result.error.description.toStdString();
    // The launch is reported before the script has printed anything, so its output has to be
    // waited for separately.
    ASSERT_TRUE(waitFor([&] { return !jsonLogWith(recorder, QStringLiteral("env")).isEmpty(); }, 20s));

    const QJsonObject environment = jsonLogWith(recorder, QStringLiteral("env")).value(QStringLiteral("env")).toObject();
    const std::optional<Session> renewed = client()->storedSession();
    ASSERT_TRUE(renewed.has_value());
    // A refresh token is used once: a new one shows that the session was renewed.
    EXPECT_NE(renewed->refreshToken, stored->refreshToken);
    // Both tokens have to be those of the renewed session. Values read before the renewal would
    // hand the script an access token about to expire and a refresh token already used.
    EXPECT_EQ(environment.value(QStringLiteral("SUPABASE_ACCESS_TOKEN")).toString(), renewed->accessToken);
    EXPECT_EQ(environment.value(QStringLiteral("SUPABASE_REFRESH_TOKEN")).toString(), renewed->refreshToken);
    EXPECT_EQ(environment.value(QStringLiteral("SUPABASE_URL")).toString(), AuthService::shared().supabaseURL());
    EXPECT_EQ(environment.value(QStringLiteral("SUPABASE_KEY")).toString(), AuthService::shared().supabaseAnonKey());
    EXPECT_EQ(environment.value(QStringLiteral("USER_ID")).toString().toLower(), userId.toLower());
}

// Ends the session while a stubborn child is running, then tries another launch without a session.
// The second script is installed so that the refusal cannot be put down to a missing script.
TEST_F(AccountSessionEndToEnd, SignOutEndsTheChildrenOfTheEndedSession)
{
    BridgeFixture fixture;
    fixture.useAccountSession = true;
    fixture.installScript(QStringLiteral("ignore_sigterm.py"), QStringLiteral("inbox_draft_agent"));
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("linkedin_automation"));
    ASSERT_TRUE(fixture.setUp());
    NotificationRecorder recorder({PythonBridgeService::BrowserLogUpdate});
    fixture.bridge().runInboxDraftAgent(userId, false, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1));
    ASSERT_TRUE(fixture.launches[0].result.succeeded) << fixture.launches[0].result.error.description.toStdString();
    // Past this line the script ignores the polite request: only the kill after the grace ends it.
    ASSERT_TRUE(waitFor([&] { return logsText(recorder).contains(QStringLiteral("ready")); }, 20s));
    // A QPointer turns null when its process object is deleted, so the wait below accepts either
    // sign of the end: no object, or one that is not running. Checking here that it runs keeps an
    // early exit from passing as the effect of signing out.
    const QPointer<QProcess> child = fixture.launches[0].process;
    ASSERT_TRUE(child && child->state() == QProcess::Running);

    const auto signedOut = runTask(AuthService::shared().signOut());
    ASSERT_TRUE(signedOut && signedOut->ok()) << failureText(signedOut).toStdString();
    EXPECT_TRUE(waitFor([&] { return !child || child->state() == QProcess::NotRunning; }, 20s));
    EXPECT_FALSE(AuthService::shared().currentUser().has_value());

    // Nobody is signed in any more: the next run is refused before anything starts.
    fixture.launches.clear();
    fixture.bridge().runLinkedInAutomation({QStringLiteral("https://www.linkedin.com/in/anyone")}, fixture.recordLaunch());
    // The earlier launch was cleared from the list, so this waits for the report of the refused
    // run. A refusal calls the same callback as a start does, with 401 as its code.
    ASSERT_TRUE(fixture.waitForLaunches(1));
    EXPECT_FALSE(fixture.launches[0].result.succeeded);
    EXPECT_EQ(fixture.launches[0].result.error.code, 401);
}

} // namespace

// The campaign's save and regeneration with the real message generator: unchanged steps start
// nothing, changed ones rewrite the investors' messages, and the busy flag clears either way,
// also when the script fails.
TEST_F(AccountSessionEndToEnd, CampaignRegenerationRunsTheMessageGeneratorAndAlwaysClearsTheBusyFlag)
{
    // The same single block serves as both templates of the founder, which is enough for the
    // profile to load with at least the two steps required below.
    const QList<MessageBlock> connection{{QUuid::createUuid(), QStringLiteral("Connection Request"), QStringLiteral("Be brief"), QStringLiteral("Hi")}};
    const QJsonObject founder{{QStringLiteral("user_id"), userId.toLower()},
                              {QStringLiteral("company_name"), QStringLiteral("Nimbus Labs")},
                              {QStringLiteral("linkedin_connection_request_template"), encodeMessageBlocks(connection)},
                              {QStringLiteral("linkedin_cold_outreach_template"), encodeMessageBlocks(connection)}};
    // The suite's founder may already have a row, so the upsert matches on user_id and replaces
    // its values instead of adding a second row.
    ASSERT_TRUE(runTask(TestProfileTables::from(client(), QStringLiteral("onboarding_profiles")).upsert(founder, QStringLiteral("user_id")).execute()).value());
    const QJsonObject investor{{QStringLiteral("user_id"), userId.toLower()},
                               {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/regeneration-test")},
                               {QStringLiteral("name"), QStringLiteral("Rita Investor")}};
    // Gives the generator an investor to write to; without a row here the changed step would have
    // no messages to rewrite.
    ASSERT_TRUE(runTask(client()->from(QStringLiteral("linkedin_profiles")).insert(investor).execute()).value());
    FakeAiService ai;
    // All the answers are alike and the case never counts the requests, so it does not depend on
    // how many messages the generator asks for, as long as 40 are enough.
    for (int reply = 0; reply < 40; ++reply)
        ai.enqueue(FakeAiService::chatText(QStringLiteral("Hi Rita, let's talk.")));
    ScopedSettings settings;
    useAiService(settings, ai);
    BridgeFixture fixture;
    fixture.useAccountSession = true;
    ASSERT_TRUE(fixture.useRealScripts());
    ASSERT_TRUE(fixture.setUp());

    ProfileViewModel store;
    store.setMessageGeneratorBridge(&fixture.bridge());
    ASSERT_TRUE(runVoidTask(store.loadProfile(true)));
    ASSERT_GE(store.outreachSequenceItems().size(), 2);
    // Sets the state that later edits are measured against. It has to follow the load, so that the
    // steps as loaded count as unchanged.
    store.captureInitialSequenceItems();
    // The busy flag is raised by hand, in place of the campaign's save, because what is under test
    // is that the regeneration lowers it.
    store.setIsProcessingCampaignSequence(true);
    store.regenerateMessagesIfNeeded();
    // Checked without waiting: when there is nothing to do, the flag is cleared before the call
    // returns.
    EXPECT_FALSE(store.isProcessingCampaignSequence()) << "unchanged steps start no generator";
    EXPECT_TRUE(ai.requests().isEmpty());

    OutreachSequenceItem first = store.outreachSequenceItems().first();
    // The whole block list is replaced, and the new guidance and text differ from the captured
    // ones, so the step now counts as changed.
    first.blocks = {MessageBlock{QUuid::createUuid(), QStringLiteral("Connection Request"), QStringLiteral("Mention their fund"), QStringLiteral("Hi [First Name]")}};
    store.updateSequenceStep(first);
    // Saved before the regeneration because the generator is a separate process that reads the
    // founder's row from the backend, not the store's memory. A save that times out counts as
    // failed through value_or(false).
    ASSERT_TRUE(runTask(store.saveProfile()).value_or(false));
    store.setIsProcessingCampaignSequence(true);
    store.regenerateMessagesIfNeeded();
    // Here the flag stays up while the script works, so the test has to wait for it; the requests
    // are looked at only afterwards.
    ASSERT_TRUE(waitFor([&store] { return !store.isProcessingCampaignSequence(); }, 60s));
    EXPECT_FALSE(ai.requests().isEmpty()) << "the generator wrote messages with the AI service";

    // Without its founder row the script ends with a failure: no completion notice comes.
    ASSERT_TRUE(runTask(TestProfileTables::from(client(), QStringLiteral("onboarding_profiles")).deleteRows().eq(QStringLiteral("user_id"), userId.toLower()).execute()).value());
    // Raised again because the finished run cleared it; otherwise the wait below would pass at
    // once and prove nothing.
    store.setIsProcessingCampaignSequence(true);
    store.regenerateMessagesIfNeeded();
    EXPECT_TRUE(waitFor([&store] { return !store.isProcessingCampaignSequence(); }, 60s));
}
