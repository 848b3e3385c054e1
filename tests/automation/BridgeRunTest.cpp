/*
 * Runs small Python scripts as real child processes of the bridge and checks launches,
 * notifications, log entries and process slots. A test adjusts the fixture's config, installs a
 * script under the name the bridge will look for, and then calls a run method with recordLaunch(),
 * which collects the results in fixture.launches. Launching and output are asynchronous, so a test
 * first waits for the launch and then for the notification, log entry or process end it is about.
 * SystemLog, DelayScale and ProcessRegistry are shared by the whole process, which is why set-up
 * and tear-down touch the first two and one test compares registry counts.
 */
#include "AutomationTestSupport.h"

#include "platform/DelayScale.h"
#include "platform/ProcessRegistry.h"
#include "platform/SystemLog.h"
#include "support/RunTask.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

using namespace automation_test;
using namespace std::chrono_literals;

namespace {

const QString ana = QStringLiteral("https://www.linkedin.com/in/ana-example");
const QString ben = QStringLiteral("https://www.linkedin.com/in/ben-example");

// Set-up results and the bridge's log notifications are not in this list; the test of a failed
// set-up builds a recorder of its own.
const QStringList everything = {PythonBridgeService::AutomationProgress,     PythonBridgeService::BrowserLogUpdate,
                                PythonBridgeService::LinkedInLoginConfirmed, PythonBridgeService::ProfileOutreachComplete,
                                PythonBridgeService::OutreachProcessComplete, PythonBridgeService::MessageGenerationCompleted};

// Repeated phases stay in the list in order of posting, so a test can wait for the second FINISHED
// by counting.
QStringList phases(const NotificationRecorder &recorder)
{
    QStringList list;
    for (const QVariantMap &info : recorder.progress())
        list.append(info.value("phase").toString());
    return list;
}

// A log line of the bridge's own that holds the text; the env_dump script's own output, which
// the bridge logs as it logs any output, does not count.
bool bridgeLogContains(const QString &text)
{
    const QList<LogEntry> entries = SystemLog::shared().entries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) {
        // The dumping script prints its variables as JSON, so the key in double quotes marks its
        // line and keeps the tokens in it from counting as a leak by the bridge.
        return entry.message.contains(text) && !entry.message.contains(QStringLiteral("\"SUPABASE_URL\""));
    });
}

// The JSON object a script wrote as one browser-log line.
QJsonObject jsonLine(const NotificationRecorder &recorder, const QString &key)
{
    // The first matching line wins, so a test that expects a second dump must clear the recorder
    // first. Lines that are not JSON give a null document and are passed over. With no match the
    // result is an empty object, which the callers poll for with isEmpty().
    for (const QString &line : recorder.browserLogs()) {
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
        if (document.isObject() && document.object().contains(key))
            return document.object();
    }
    return {};
}

// A QPointer turns null when its process object is deleted, and that counts as ended. A launch
// that never had a process would look the same, so tests wait for the launch before they ask.
bool ended(const QPointer<QProcess> &process)
{
    return !process || process->state() == QProcess::NotRunning;
}

// Holds the process-wide settings for the length of one test. GoogleTest builds a new object for
// each test, so no bridge, config or launch list carries over to the next.
class BridgeRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SystemLog::shared().clear();
        // Raised well above the 20,000 lines of the flood test, so that later output does not push
        // out an entry a test still looks for.
        SystemLog::shared().setCapacity(100000);
        // Shortens the waits that go through DelayScale to a hundredth, so restarts and stops fit
        // into the time limits below.
        DelayScale::setFactor(0.01);
    }
    void TearDown() override
    {
        // Both settings would otherwise stay in force for later tests in the same program.
        // GoogleTest calls TearDown after a failed ASSERT too, and before the fixture member is
        // destroyed.
        DelayScale::setFactor(1.0);
        SystemLog::shared().setCapacity(SystemLog::defaultCapacity);
    }

    BridgeFixture fixture;
};

} // namespace

TEST_F(BridgeRun, ResearchTurnsEveryProtocolLineIntoNotifications)
{
    // The first name is the test script, the second the name under which the bridge starts it. The
    // same script can therefore play several agents.
    fixture.installScript(QStringLiteral("research_protocol.py"), QStringLiteral("linkedin_automation"));
    NotificationRecorder recorder(everything);
    fixture.bridge().runLinkedInAutomation({ana, ben}, fixture.recordLaunch());
    // The first launch has to wait for the Python environment to be set up, hence two minutes;
    // further launches on the same bridge mostly get by with the default limit.
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    ASSERT_TRUE(fixture.launches[0].result.succeeded) << fixture.launches[0].result.error.description.toStdString();
    EXPECT_TRUE(fixture.launches[0].result.message.startsWith(QStringLiteral("Started automation process with PID: ")));
    // The launch is reported when the child starts, so its output is still on the way here.
    // Waiting for the second FINISHED makes the full comparison below possible.
    ASSERT_TRUE(waitFor([&] { return phases(recorder).count("FINISHED") == 2; }, 20s));

    EXPECT_EQ(phases(recorder), QStringList({"START", "LOGIN_CONFIRMED", "COMPLETE", "ERROR", "REDIRECT:INVESTOR_TABLE", "FINISHED", "FINISHED"}));
    const auto progress = recorder.progress();
    // Two links were passed but the total is 3, so it is not a count of the links handed to the
    // run.
    EXPECT_EQ(progress[0].value("total").toLongLong(), 3);
    EXPECT_EQ(progress[2].value("url").toString(), ana);
    EXPECT_EQ(progress[3].value("url").toString(), ben);
    // The message has a colon of its own, which must not cut it short.
    EXPECT_EQ(progress[3].value("message").toString(), QStringLiteral("Profile unavailable: private"));
    EXPECT_EQ(recorder.count(PythonBridgeService::LinkedInLoginConfirmed), 1);
    const QStringList logs = recorder.browserLogs();
    // The accented letters must survive the way from the child's output to the log.
    EXPECT_TRUE(logs.contains(QStringLiteral("Researching Zoë Müller")));
    EXPECT_TRUE(logs.contains(QStringLiteral("{\"profiles\": 3}")));
    EXPECT_TRUE(logs.contains(QStringLiteral("PROGRESS:COMPLETE:") + ana)) << "progress lines reach the browser log too";
}

TEST_F(BridgeRun, ScriptsGetTheirVariablesOnAMinimalEnvironmentAndNoLogShowsASecret)
{
    // Put into the application's environment to show that a child gets a chosen set of variables
    // and does not simply inherit them all.
    fixture.config.applicationEnvironment.insert(QStringLiteral("DORIZOZO_UNRELATED_SECRET"), QStringLiteral("leak-me"));
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("linkedin_automation"));
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("inbox_send_agent"));
    NotificationRecorder recorder(everything);
    fixture.bridge().runLinkedInAutomation({ana}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    ASSERT_TRUE(waitFor([&] { return !jsonLine(recorder, "env").isEmpty(); }, 20s));

    const QJsonObject research = jsonLine(recorder, "env");
    const QJsonObject env = research.value("env").toObject();
    EXPECT_EQ(env.value("SUPABASE_AUTH_TOKEN").toString(), AccessToken);
    EXPECT_EQ(env.value("USER_ID").toString(), UserId);
    EXPECT_EQ(env.value("SUPABASE_URL").toString(), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(env.value("PYTHONUNBUFFERED").toString(), QStringLiteral("1"));
    // The virtual environment's folder must come first, so that its programs are found before
    // those of the system; the colon shows that other folders follow it.
    EXPECT_TRUE(env.value("PATH").toString().startsWith(sharedVenvFolder() + QStringLiteral("/bin:")));
    // The research script gets the token as SUPABASE_AUTH_TOKEN. The inbox send agent below gets
    // it as SUPABASE_ACCESS_TOKEN, together with the refresh token.
    EXPECT_FALSE(env.contains("SUPABASE_ACCESS_TOKEN"));
    EXPECT_FALSE(env.contains("DORIZOZO_UNRELATED_SECRET"));
    // The links travel as one argument holding a JSON array, with one object for each link.
    const QJsonArray links = QJsonDocument::fromJson(research.value("argv").toArray().at(0).toString().toUtf8()).array();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].toObject().value("linkedin_url").toString(), ana);
    // A UUID written with hyphens and without braces has 32 hex digits and 4 hyphens, which makes
    // 36 characters; with braces it would be 38.
    EXPECT_EQ(links[0].toObject().value("id").toString().size(), 36);

    // Without this the wait below would be met at once by the research script's dump, since
    // jsonLine returns the first match.
    recorder.all.clear();
    fixture.bridge().runInboxSendAgent(fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(2));
    EXPECT_EQ(fixture.launches[1].result.message, QStringLiteral("Started Inbox Send Agent script"));
    ASSERT_TRUE(waitFor([&] { return !jsonLine(recorder, "env").isEmpty(); }, 20s));
    const QJsonObject agent = jsonLine(recorder, "env");
    EXPECT_EQ(agent.value("env").toObject().value("SUPABASE_ACCESS_TOKEN").toString(), AccessToken);
    EXPECT_EQ(agent.value("env").toObject().value("SUPABASE_REFRESH_TOKEN").toString(), RefreshToken);
    EXPECT_EQ(agent.value("argv").toArray(), QJsonArray({UserId}));

    EXPECT_FALSE(bridgeLogContains(AccessToken));
    EXPECT_FALSE(bridgeLogContains(RefreshToken));
}

TEST_F(BridgeRun, ASignedOutUserStartsNothing)
{
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("linkedin_automation"));
    fixture.credentials.accessToken.clear();
    fixture.credentials.userId.clear();
    fixture.bridge().runLinkedInAutomation({ana}, fixture.recordLaunch());
    // A refused run is recorded as a launch as well: the callback comes with an error and a null
    // process.
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    EXPECT_FALSE(fixture.launches[0].result.succeeded);
    EXPECT_EQ(fixture.launches[0].result.error.code, 401);
    EXPECT_EQ(fixture.launches[0].result.error.description, QStringLiteral("User must be authenticated"));
    EXPECT_TRUE(fixture.launches[0].process.isNull());
}

TEST_F(BridgeRun, AFloodOfOutputIsReadWholeBeforeTheEnd)
{
    fixture.installScript(QStringLiteral("flood.py"), QStringLiteral("linkedin_automation"));
    NotificationRecorder recorder(everything);
    fixture.bridge().runLinkedInAutomation({ana}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    ASSERT_TRUE(waitFor([&] { return phases(recorder).contains("FINISHED"); }, 60s));
    // Compared as soon as FINISHED is seen, without another wait, so the output must have been
    // read before the end was posted.
    EXPECT_EQ(phases(recorder), QStringList({"START", "FINISHED"}));
    const QStringList logs = recorder.browserLogs();
    EXPECT_EQ(logs.size(), 20001);
    EXPECT_EQ(logs.first(), QStringLiteral("line 0 ") + QString(40, QLatin1Char('x')));
    EXPECT_EQ(logs.at(19999), QStringLiteral("line 19999 ") + QString(40, QLatin1Char('x')));
}

TEST_F(BridgeRun, ABrowserRestartStopsTheFirstChildKeepsTheEnvironmentAndIsCapped)
{
    fixture.config.maxBrowserRestarts = 2;
    fixture.installScript(QStringLiteral("browser_restart.py"), QStringLiteral("linkedin_automation"));
    NotificationRecorder recorder(everything);
    fixture.bridge().runLinkedInAutomation({ana}, fixture.recordLaunch());
    // With a cap of 2 there are three launches, the first start and two restarts. The third child
    // asks in vain.
    ASSERT_TRUE(fixture.waitForLaunches(3, 120000));
    ASSERT_TRUE(waitFor([&] {
        const QStringList logs = recorder.browserLogs();
        return std::any_of(logs.cbegin(), logs.cend(), [](const QString &log) { return log.startsWith(QStringLiteral("PYTHON_ERROR:")); });
    }, 20s));

    EXPECT_EQ(fixture.launches[1].result.message, QStringLiteral("Started retry automation"));
    EXPECT_EQ(fixture.launches[2].result.message, QStringLiteral("Started retry automation"));
    // Each child must be gone once its successor has taken over, so that two of them do not work
    // at the same time.
    EXPECT_TRUE(ended(fixture.launches[0].process));
    EXPECT_TRUE(ended(fixture.launches[1].process));
    // One warning belongs to each restart, so three children leave two.
    EXPECT_EQ(recorder.browserLogs().count(QStringLiteral("BROWSER_CLOSE_WARNING")), 2);
    // The script writes the token and user id it was started with. The list's count() compares
    // whole entries, so 3 means that each of the three children printed exactly this line.
    const QString marker = QStringLiteral("{\"started_with\": \"%1|%2\"}").arg(AccessToken, UserId);
    EXPECT_EQ(recorder.browserLogs().count(marker), 3) << "every retry runs with the first start's environment";
    EXPECT_FALSE(phases(recorder).contains("ERROR")) << "a child stopped for a restart does not fail the run";
}

// Words on stderr end nothing: the research run ends by its protocol lines or its exit, after
// the profiles its child still researched.
TEST_F(BridgeRun, AnErrorWordOnStderrDoesNotEndTheResearchRun)
{
    fixture.installScript(QStringLiteral("error_words_then_research.py"), QStringLiteral("linkedin_automation"));
    NotificationRecorder recorder(everything);
    fixture.bridge().runLinkedInAutomation({ana}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    // The exit and the FINISHED notification reach the test separately, so both are awaited before
    // the phases are compared.
    ASSERT_TRUE(waitFor([&] { return ended(fixture.launches[0].process) && phases(recorder).contains("FINISHED"); }, 20s));
    EXPECT_EQ(phases(recorder), QStringList({"START", "COMPLETE", "FINISHED"}));
    const QStringList logs = recorder.browserLogs();
    EXPECT_TRUE(std::any_of(logs.cbegin(), logs.cend(), [](const QString &log) { return log.startsWith(QStringLiteral("PYTHON_ERROR:")); }))
        << "the words still reach the log";
}

TEST_F(BridgeRun, ConnectionRequestsTrackProfilesAndEndWithTheSummary)
{
    fixture.installScript(QStringLiteral("connection_requests.py"), QStringLiteral("connection_request_agent"));
    NotificationRecorder recorder(everything);
    PythonBridgeService &bridge = fixture.bridge();
    bridge.runConnectionRequests({ana, ben}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    ASSERT_TRUE(fixture.launches[0].result.succeeded);
    EXPECT_EQ(fixture.launches[0].result.message, QStringLiteral("Started connection requests"));
    EXPECT_EQ(bridge.expectedProfileCount(), 2);
    // The end of the child and the clearing of the bridge's slot are two events; the checks below
    // need both to have happened.
    ASSERT_TRUE(waitFor([&] { return ended(fixture.launches[0].process) && !bridge.currentConnectionRequestProcess(); }, 20s));

    // Three reports for two profiles: one link is reported twice, and the completed count takes it
    // once.
    EXPECT_EQ(recorder.count(PythonBridgeService::ProfileOutreachComplete), 3);
    EXPECT_EQ(bridge.completedProfileCount(), 2);
    EXPECT_EQ(bridge.processedProfileUrls(), QStringList({ana, ben}));
    const auto ends = recorder.infos(PythonBridgeService::OutreachProcessComplete);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].value("sent").toInt(), 2);
    EXPECT_EQ(bridge.currentConnectionRequestPID(), 0);
}

TEST_F(BridgeRun, AConnectionRequestScriptThatDiesWithoutItsEndLineStillEndsTheRun)
{
    fixture.installScript(QStringLiteral("exit_without_end.py"), QStringLiteral("connection_request_agent"));
    NotificationRecorder recorder(everything);
    fixture.bridge().runConnectionRequests({ana}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    // The script never prints its summary, so the bridge has to post the end itself when the child
    // exits, or a screen waiting for it would wait for ever.
    ASSERT_TRUE(waitFor([&] { return recorder.count(PythonBridgeService::OutreachProcessComplete) == 1; }, 20s));
    EXPECT_EQ(recorder.infos(PythonBridgeService::OutreachProcessComplete)[0].value("success").toBool(), false);
    // The failure shows in the end notification and adds no ERROR phase, unlike the warm intro
    // research further down.
    EXPECT_EQ(phases(recorder), QStringList({"START"}));
}

TEST_F(BridgeRun, WarmIntroSendingRelaysProgressAndTheFinalSignal)
{
    fixture.installScript(QStringLiteral("warm_intro_sending.py"), QStringLiteral("Send_Warm_Intro_Request"));
    fixture.installScript(QStringLiteral("exit_without_end.py"), QStringLiteral("LinkedIn_WarmIntro_Researcher"));
    NotificationRecorder recorder(everything);
    int finalSignals = 0;
    fixture.bridge().runWarmIntroMessageSending({ana}, fixture.recordLaunch(), [&finalSignals] { ++finalSignals; });
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    EXPECT_EQ(fixture.launches[0].result.message, QStringLiteral("Started warm intro message sending"));
    ASSERT_TRUE(waitFor([&] { return ended(fixture.launches[0].process) && finalSignals == 1; }, 20s));
    // Handles events that are already queued, so that a late extra notification would still show
    // in the comparison.
    QCoreApplication::processEvents();

    // The final signal reaches the caller through the callback and leaves no phase in this list.
    EXPECT_EQ(phases(recorder), QStringList({"START", "PROFILE", "STEP", "ERROR"}));
    const auto progress = recorder.progress();
    EXPECT_EQ(progress[1].value("url").toString(), ana);
    EXPECT_EQ(progress[2].value("message").toString(), QStringLiteral("Opening the chat"));
    EXPECT_EQ(progress[3].value("message").toString(), QStringLiteral("Message box not found - retrying"));

    // The first run already posted an ERROR; left in place, it would satisfy the wait below before
    // the research child has done anything.
    recorder.all.clear();
    fixture.bridge().runWarmIntroResearch({ana}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(2));
    ASSERT_TRUE(waitFor([&] { return phases(recorder).contains("ERROR"); }, 20s));
    EXPECT_EQ(recorder.progress().last().value("message").toString(), QStringLiteral("Process ended without its completion signal"));
}

TEST_F(BridgeRun, AWarmIntroRunEndsOnceWithItsLastChildNotWithTheOneABrowserRestartReplaced)
{
    fixture.config.maxBrowserRestarts = 1;
    fixture.installScript(QStringLiteral("browser_restart_then_final.py"), QStringLiteral("Send_Warm_Intro_Request"));
    QStringList events;
    // The two callbacks write into one list, which shows their order as well as how often each was
    // called.
    fixture.bridge().runWarmIntroMessageSending({ana}, fixture.recordLaunch(), [&events] { events.append(QStringLiteral("final")); }, {},
                                                [&events] { events.append(QStringLiteral("end")); });
    ASSERT_TRUE(fixture.waitForLaunches(2, 120000));
    // The replaced child must really have ended before the check, since its end is the one that
    // could wrongly add an event.
    ASSERT_TRUE(waitFor([&] { return ended(fixture.launches[0].process); }, 20s));
    ASSERT_TRUE(waitFor([&] { return events.contains(QStringLiteral("end")); }, 20s));
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.prompts->browserWarnings, 1);
    EXPECT_EQ(events, QStringList({"final", "end"})) << "the replaced child's end is no end of the run";
}

TEST_F(BridgeRun, InboxAgentsReadBothStreamsAndAnOldAgentNeverClearsANewerOne)
{
    fixture.installScript(QStringLiteral("inbox_agent.py"), QStringLiteral("inbox_draft_agent"));
    // Sets the status with which the script exits; the log entry checked below must show the same
    // 2.
    fixture.writeSourceFile(QStringLiteral("exit_status"), "2");
    NotificationRecorder recorder(everything);
    PythonBridgeService &bridge = fixture.bridge();
    bridge.runInboxDraftAgent(UserId, true, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    EXPECT_EQ(fixture.launches[0].result.message, QStringLiteral("Started Inbox Draft Agent script"));
    EXPECT_EQ(bridge.currentPythonProcess(), fixture.launches[0].process.data());
    ASSERT_TRUE(waitFor([&] { return ended(fixture.launches[0].process); }, 20s));
    QCoreApplication::processEvents();

    // Output may be cut into entries at any place, so the entries are joined before the search.
    // The flag --collect-messages stems from the true passed to the run.
    EXPECT_TRUE(recorder.browserLogs().join(QString()).contains(QStringLiteral("ARGS %1 --collect-messages").arg(UserId)));
    QStringList seen = phases(recorder);
    // The script writes to both streams, and the order in which two pipes are read is not fixed,
    // so the phases are sorted before they are compared.
    seen.sort();
    EXPECT_EQ(seen, QStringList({"ERROR", "PROFILE", "START"}));
    EXPECT_TRUE(logged(QStringLiteral("Inbox Draft Agent failed with status: 2")));
    EXPECT_EQ(bridge.currentPythonProcess(), nullptr);

    fixture.installScript(QStringLiteral("ignore_sigterm.py"), QStringLiteral("inbox_draft_agent"));
    PythonBridgeService::Config config = fixture.config;
    // A second bridge with its own slots and launch list, which reads its scripts from the first
    // fixture's folder and so picks up the one just installed.
    BridgeFixture second;
    second.config.scriptsSource = config.scriptsSource;
    second.config.stopGrace = 5000ms;
    second.bridge().runInboxDraftAgent(UserId, false, second.recordLaunch());
    second.bridge().runInboxDraftAgent(UserId, false, second.recordLaunch());
    ASSERT_TRUE(second.waitForLaunches(2, 120000));
    QPointer<QProcess> older = second.launches[0].process;
    QPointer<QProcess> newer = second.launches[1].process;
    ASSERT_TRUE(older && newer);
    EXPECT_EQ(second.bridge().currentPythonProcess(), newer.data());
    // The script ignores SIGTERM, but kill() sends SIGKILL, which no process can ignore. The older
    // child thus ends while the newer one holds the slot.
    older->kill();
    ASSERT_TRUE(waitFor([&] { return ended(older); }, 30s));
    // The end of a child may clear the slot only if the slot still holds that child; otherwise the
    // newer agent could no longer be stopped.
    EXPECT_EQ(second.bridge().currentPythonProcess(), newer.data());
    EXPECT_NE(second.bridge().currentPythonProcessPID(), 0);
    second.bridge().terminateInboxAgent();
    EXPECT_EQ(second.bridge().currentPythonProcess(), nullptr);
}

TEST_F(BridgeRun, StoppingAnAgentThatIgnoresSigtermEscalatesToSigkill)
{
    fixture.installScript(QStringLiteral("ignore_sigterm.py"), QStringLiteral("inbox_draft_agent"));
    NotificationRecorder recorder(everything);
    PythonBridgeService &bridge = fixture.bridge();
    bridge.runInboxDraftAgent(UserId, false, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    QPointer<QProcess> process = fixture.launches[0].process;
    // A SIGTERM sent before the script has begun to ignore it would end it at once, and the
    // escalation would never be reached.
    ASSERT_TRUE(waitFor([&] { return recorder.browserLogs().join(QString()).contains(QStringLiteral("ready")); }, 20s));

    bridge.terminateInboxAgent();
    // The slot is free as soon as the stop is requested, although the process itself may live on
    // until SIGKILL. Status 9 in the log entry below is the number of that signal; SIGTERM would
    // be 15.
    EXPECT_EQ(bridge.currentPythonProcess(), nullptr);
    EXPECT_EQ(bridge.currentPythonProcessPID(), 0);
    ASSERT_TRUE(waitFor([&] { return ended(process); }, 30s));
    // The end of a stopped agent is the stop's, not a failure.
    EXPECT_TRUE(logged(QStringLiteral("Inbox Draft Agent ended after a stop request (status 9).")));
    EXPECT_FALSE(logged(QStringLiteral("Inbox Draft Agent failed with status")));
}

TEST_F(BridgeRun, RunsWaitForOneSharedSetUp)
{
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("message_generator"));
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("inbox_draft_message_creator"));
    NotificationRecorder recorder(everything);
    PythonBridgeService &bridge = fixture.bridge();
    // Both runs are requested before the environment is ready. The first begins the set-up and the
    // second waits for the same one, and the launches then come in the order of the requests.
    bridge.runMessageGenerator(QStringLiteral("profile-1"), UserId, fixture.recordLaunch());
    bridge.runInboxDraftCreator(QStringLiteral("chat-9"), UserId, true, fixture.recordLaunch());
    EXPECT_TRUE(bridge.isSettingUp());
    ASSERT_TRUE(fixture.waitForLaunches(2, 120000));
    EXPECT_EQ(fixture.launches[0].result.message, QStringLiteral("Started message generation"));
    EXPECT_EQ(fixture.launches[1].result.message, QStringLiteral("Started Inbox Draft Creator script for chat chat-9"));
    EXPECT_TRUE(logged(QStringLiteral("⏳ Python environment setup already running; waiting for it to end")));
    ASSERT_TRUE(waitFor([&] { return recorder.count(PythonBridgeService::MessageGenerationCompleted) == 1; }, 20s));
}

TEST_F(BridgeRun, AFailedSetUpFailsTheWaitingRunsAndIsAnnounced)
{
    // Points at a folder that does not exist, so the set-up fails before a script can start.
    fixture.config.scriptsSource = fixture.config.agentFolder + QStringLiteral("/missing-source");
    NotificationRecorder recorder({PythonBridgeService::PythonEnvironmentSetupComplete});
    fixture.bridge().runConnectionRequests({ana}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    EXPECT_EQ(fixture.launches[0].result.error.description, QStringLiteral("Python environment setup failed"));
    // Checked without a further wait: the announcement must be out by the time the waiting run is
    // told of the failure.
    ASSERT_EQ(recorder.all.size(), 1);
    EXPECT_FALSE(recorder.all[0].info.value("success").toBool());
    EXPECT_EQ(fixture.prompts->setupErrors, QStringList({"Failed to set up the required environment: a part of Dorizozo is missing on this computer. Quit "
                                                         "Dorizozo, open it again and try again; if this comes back, install Dorizozo again."}));
}

TEST_F(BridgeRun, ABridgeThatGoesAwayWhileFetchingTheSessionStartsNothing)
{
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("inbox_send_agent"));
    // Done beforehand, so that the run goes on to fetch the session and the bridge is dropped
    // during that fetch and not during the set-up.
    ASSERT_TRUE(fixture.setUp());
    auto fetched = std::make_shared<int>(0);
    const AutomationCredentials credentials = fixture.credentials;
    // A coroutine lambda keeps its captures in the closure object, not in the coroutine's frame.
    // Reading fetched after the wait therefore needs the closure to be kept alive even though the
    // bridge that was given it is gone.
    fixture.bridge().setCredentialsProvider([fetched, credentials]() -> QCoro::Task<AutomationCredentials> {
        co_await QCoro::sleepFor(50ms);
        ++*fetched; // the provider's own state is still there after the wait
        co_return credentials;
    });
    fixture.bridge().runInboxSendAgent(fixture.recordLaunch());
    fixture.dropBridge();
    EXPECT_TRUE(waitFor([&] { return *fetched == 1; }, 30s));
    QCoreApplication::processEvents();
    // The fetch ran to its end, yet the list stays empty: after the bridge has gone, neither a
    // start nor a failure is reported.
    EXPECT_TRUE(fixture.launches.empty());
}

TEST_F(BridgeRun, TheLoginBrowserRunsWithTheSystemInterpreterAndIsRegistered)
{
    fixture.config.systemPython = pythonForTests();
    fixture.installScript(QStringLiteral("ignore_sigterm.py"), QStringLiteral("linkedin_login"));
    // The registry belongs to the whole process, so the test compares with the count before the
    // start and not with a fixed number.
    const auto before = ProcessRegistry::shared().runningProcesses().size();
    EXPECT_TRUE(runVoidTask(fixture.bridge().openLinkedInLoginBrowser()));
    EXPECT_EQ(ProcessRegistry::shared().runningProcesses().size(), before + 1);
    EXPECT_TRUE(logged(QStringLiteral("LinkedIn login script started successfully")));
    // The script ignores SIGTERM and would outlive the test, so the registry has to end it here.
    ProcessRegistry::shared().stopAllAndWait(5s);
    EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().isEmpty());
}

// The login script's output names the founder: it goes to the log, never to the terminal.
TEST_F(BridgeRun, TheLoginScriptsOutputGoesToTheLogNotToStandardOutput)
{
    fixture.config.systemPython = pythonForTests();
    fixture.installScript(QStringLiteral("signed_in_name.py"), QStringLiteral("linkedin_login"));
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    // Empties the C library's buffer while standard output is still the terminal; otherwise older
    // text would land in the captured file.
    std::fflush(stdout);
    // Keeps a second descriptor for the real standard output, the only way back once dup2 has
    // replaced it.
    const int terminal = ::dup(STDOUT_FILENO);
    ASSERT_GE(terminal, 0);
    ::dup2(captured.handle(), STDOUT_FILENO);
    // The result is kept in a variable because a failed ASSERT returns from the test at once,
    // which would leave standard output pointing at the file. The last wait makes sure that the
    // script has ended before the capture is closed.
    const bool ran = runVoidTask(fixture.bridge().openLinkedInLoginBrowser())
                     && waitFor([] { return logged(QStringLiteral("LinkedIn login script error: Ana Ferreira: session cookie stored")); }, 30s)
                     && waitFor([] { return ProcessRegistry::shared().runningProcesses().isEmpty(); }, 30s);
    // Text still in the buffer must reach the file before the switch back, or the check below
    // would miss it.
    std::fflush(stdout);
    ::dup2(terminal, STDOUT_FILENO);
    ::close(terminal);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(logged(QStringLiteral("LinkedIn login script: Signed in to LinkedIn as Ana Ferreira")));
    // Reading has to start at the beginning, because the redirected descriptor shares its file
    // position and writes have moved it on.
    captured.seek(0);
    EXPECT_FALSE(captured.readAll().contains("Ana Ferreira"));
}

TEST_F(BridgeRun, ConnectionRequestsRestartAfterTheUserClosedTheBrowserAtMostTwice)
{
    fixture.config.maxBrowserRestarts = 2;
    fixture.installScript(QStringLiteral("browser_refused.py"), QStringLiteral("connection_request_agent"));
    NotificationRecorder recorder(everything);
    fixture.bridge().runConnectionRequests({ana}, fixture.recordLaunch());
    // The first start and two restarts make three launches, with a warning before each restart and
    // none after the last child.
    ASSERT_TRUE(fixture.waitForLaunches(3, 120000));
    ASSERT_TRUE(waitFor([&] { return recorder.count(PythonBridgeService::OutreachProcessComplete) == 1; }, 20s));
    // Keeps the event loop running for a moment, so that a fourth launch or a second end would
    // have time to appear.
    QTest::qWait(100);
    EXPECT_EQ(fixture.launches.size(), 3u);
    EXPECT_EQ(fixture.prompts->browserWarnings, 2);
    EXPECT_EQ(recorder.count(PythonBridgeService::OutreachProcessComplete), 1) << "only the last child's end ends the run";
    // The entry still has its line break, so this output reaches the browser log as it was read.
    EXPECT_TRUE(recorder.browserLogs().contains(QStringLiteral("Error: connect ECONNREFUSED 127.0.0.1:9222\n")));
}

TEST_F(BridgeRun, ADeclinedBrowserWarningEndsTheRunWithoutARestart)
{
    // The user's answer to the warning is no. The script is the same as in the test before, but
    // the run now ends after one launch and one warning.
    fixture.prompts->confirmBrowser = false;
    fixture.installScript(QStringLiteral("browser_refused.py"), QStringLiteral("connection_request_agent"));
    NotificationRecorder recorder(everything);
    fixture.bridge().runConnectionRequests({ana}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    ASSERT_TRUE(waitFor([&] { return recorder.count(PythonBridgeService::OutreachProcessComplete) == 1; }, 20s));
    QTest::qWait(100);
    EXPECT_EQ(fixture.launches.size(), 1u);
    EXPECT_EQ(fixture.prompts->browserWarnings, 1);
    EXPECT_FALSE(recorder.infos(PythonBridgeService::OutreachProcessComplete)[0].value("success").toBool());
}

TEST_F(BridgeRun, StoppingConnectionRequestsClearsTheSlotAndEndsTheRun)
{
    fixture.installScript(QStringLiteral("ignore_sigterm.py"), QStringLiteral("connection_request_agent"));
    NotificationRecorder recorder(everything);
    PythonBridgeService &bridge = fixture.bridge();
    // Stopping with no process tracked is allowed and leaves just a log entry.
    bridge.terminateConnectionRequestProcess();
    EXPECT_TRUE(logged(QStringLiteral("ℹ️ No connection request PID tracked for termination")));

    bridge.runConnectionRequests({ana}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1, 120000));
    QPointer<QProcess> process = fixture.launches[0].process;
    EXPECT_EQ(bridge.currentConnectionRequestProcess(), process.data());
    EXPECT_EQ(bridge.currentConnectionRequestPID(), process->processId());
    // As with the inbox agent, the script must be at work before the stop, or SIGTERM alone could
    // end it.
    ASSERT_TRUE(waitFor([&] { return recorder.browserLogs().join(QString()).contains(QStringLiteral("still working")); }, 20s));

    bridge.terminateConnectionRequestProcess();
    EXPECT_EQ(bridge.currentConnectionRequestProcess(), nullptr);
    EXPECT_TRUE(logged(QStringLiteral("🛑 Connection request process stopped")));
    ASSERT_TRUE(waitFor([&] { return ended(process); }, 30s));
    // Here a stop is logged as a failure with signal number 9, while the inbox agent's stop has an
    // entry of its own that does not speak of failure.
    EXPECT_TRUE(logged(QStringLiteral("Connection requests failed with status: 9")));
    // A stopped run must post its end too, since the screens learn from this notification that it
    // is over.
    ASSERT_TRUE(waitFor([&] { return recorder.count(PythonBridgeService::OutreachProcessComplete) == 1; }, 30s));
}
