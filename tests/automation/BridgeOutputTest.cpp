/*
 * Feeds lines of script output straight to the bridge's handlers, without launching a script, and
 * compares the notifications that come out. Connection request lines go to
 * handleConnectionRequestLine, whose return value tells whether the run has ended; lines of named
 * scripts go to handleOutputLine together with a display name and a script key. The last test
 * posts a request for the bridge's logs and reads the answer. In each test the recorder is built
 * before the input goes in, since it has to be listening when the posts are made.
 */
#include "AutomationTestSupport.h"

#include "platform/SystemLog.h"

#include <gtest/gtest.h>

using namespace automation_test;

namespace {

const QStringList observed = {PythonBridgeService::AutomationProgress, PythonBridgeService::BrowserLogUpdate,
                              PythonBridgeService::ProfileOutreachComplete, PythonBridgeService::OutreachProcessComplete,
                              PythonBridgeService::PythonBridgeLogNotification};

// Keeps the order of posting and drops the bridge's own log notifications, so the expected lists
// below need not mention them.
QStringList names(const NotificationRecorder &recorder)
{
    QStringList list;
    for (const auto &notification : recorder.all)
        if (notification.name != PythonBridgeService::PythonBridgeLogNotification)
            list.append(notification.name);
    return list;
}

} // namespace

TEST(ConnectionRequestOutput, EachKindOfLinePostsWhatTheScreensExpect)
{
    // The posted list is compared whole and in order; an empty one means that the line posts
    // nothing from the observed set apart from log notifications.
    struct Row
    {
        const char *line;
        QStringList posted;
    };
    const QString progress = PythonBridgeService::AutomationProgress;
    const QString browserLog = PythonBridgeService::BrowserLogUpdate;
    const QString profile = PythonBridgeService::ProfileOutreachComplete;
    // Near misses sit beside the valid forms. ERROR needs a message after the link, and the colon
    // inside "https:" does not count as that separator, so the row without a message gets no
    // profile report. Lower-case "complete" gets none either. OUTREACH_ALL_COMPLETE alone passes
    // as ordinary progress, but with an array or broken JSON behind it nothing is posted.
    const std::vector<Row> rows = {
        {R"({"total_processed": 2, "total_successful": 1, "failed_profiles": []})", {}},
        {"Connection requests completed successfully", {}},
        {"PROGRESS:ALL_PROFILES_PROCESSED", {}},
        {"PROGRESS:ALL_PROFILES_FAILED", {}},
        {"   ", {}},
        {"PROGRESS:START:3", {progress, browserLog}},
        {"PROGRESS:COMPLETE:https://www.linkedin.com/in/ana-example", {profile, progress, browserLog}},
        {"PROGRESS:ERROR:https://www.linkedin.com/in/ben-example:Button missing: gave up", {profile, progress, browserLog}},
        {"PROGRESS:ERROR:https://www.linkedin.com/in/ben-example", {progress, browserLog}},
        {"PROGRESS:complete:abc", {progress, browserLog}},
        {"PROGRESS:OUTREACH_ALL_COMPLETE", {progress, browserLog}},
        {"PROGRESS:OUTREACH_ALL_COMPLETE:[1,2]", {}},
        {"PROGRESS:OUTREACH_ALL_COMPLETE:not json", {}},
        {"Opening the profile page", {browserLog}},
    };
    BridgeFixture fixture;
    for (const Row &row : rows) {
        // A new recorder for each row keeps the posts of one line out of the next comparison,
        // while the bridge itself is shared by all rows.
        NotificationRecorder recorder(observed);
        EXPECT_FALSE(fixture.bridge().handleConnectionRequestLine(QString::fromUtf8(row.line))) << row.line;
        EXPECT_EQ(names(recorder), row.posted) << row.line;
    }
}

TEST(ConnectionRequestOutput, ReportsCarryWholeLinksAndMessagesAndCountOncePerProfile)
{
    BridgeFixture fixture;
    PythonBridgeService &bridge = fixture.bridge();
    NotificationRecorder recorder(observed);
    bridge.handleConnectionRequestLine(QStringLiteral("PROGRESS:COMPLETE:https://www.linkedin.com/in/ana-example"));
    // The outer spaces must go, and the line must be split neither at the colon in "https:" nor at
    // the one in "Timeout: 30 s".
    bridge.handleConnectionRequestLine(QStringLiteral("  PROGRESS:ERROR:https://www.linkedin.com/in/ana-example:Timeout: 30 s  "));
    bridge.handleConnectionRequestLine(QStringLiteral("PROGRESS:SKIPPED:https://www.linkedin.com/in/ben-example"));

    // Three lines give three reports but a count of 2, because the first link comes twice and is
    // counted by its first appearance.
    EXPECT_EQ(bridge.completedProfileCount(), 2);
    EXPECT_EQ(bridge.processedProfileUrls(),
              QStringList({"https://www.linkedin.com/in/ana-example", "https://www.linkedin.com/in/ben-example"}));
    const auto reports = recorder.infos(PythonBridgeService::ProfileOutreachComplete);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[1].value("profileUrl").toString(), QStringLiteral("https://www.linkedin.com/in/ana-example"));
    EXPECT_EQ(reports[1].value("status").toString(), QStringLiteral("ERROR"));
    EXPECT_EQ(reports[1].value("error").toString(), QStringLiteral("Timeout: 30 s"));
    EXPECT_EQ(recorder.browserLogs().at(1), QStringLiteral("PROGRESS:ERROR:https://www.linkedin.com/in/ana-example:Timeout: 30 s"));
}

TEST(ConnectionRequestOutput, TheSummaryLineEndsTheRunWithItsObject)
{
    BridgeFixture fixture;
    NotificationRecorder recorder(observed);
    // True tells the caller that the run is over. The colons inside the JSON belong to the
    // payload, so "a:b" has to arrive uncut.
    EXPECT_TRUE(fixture.bridge().handleConnectionRequestLine(QStringLiteral(R"(PROGRESS:OUTREACH_ALL_COMPLETE:{"sent": 2, "note": "a:b"})")));
    const auto ends = recorder.infos(PythonBridgeService::OutreachProcessComplete);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].value("sent").toInt(), 2);
    EXPECT_EQ(ends[0].value("note").toString(), QStringLiteral("a:b"));
    EXPECT_TRUE(recorder.browserLogs().isEmpty());
}

TEST(NamedScriptOutput, PostsKnownPhasesAndLogsUnknownOnes)
{
    BridgeFixture fixture;
    PythonBridgeService &bridge = fixture.bridge();
    NotificationRecorder recorder(observed);
    // The log is shared by the whole process; clearing it makes sure that the entry found below
    // was written by this test.
    SystemLog::shared().clear();
    // Five lines go in and one progress notification comes out, the trimmed FINISHED. DONE is not
    // a known phase, the final signal is not posted as progress with or without its full stop, and
    // the lower-case prefix is not recognised.
    bridge.handleOutputLine(QStringLiteral("  PROGRESS:FINISHED \t"), QStringLiteral("InboxDraftAgent"), QStringLiteral("inbox_draft_agent"));
    bridge.handleOutputLine(QStringLiteral("PROGRESS:DONE"), QStringLiteral("InboxDraftAgent"), QStringLiteral("inbox_draft_agent"));
    bridge.handleOutputLine(QStringLiteral("PROCESS_COMPLETE_FINAL_SIGNAL"), QStringLiteral("InboxDraftAgent"), QStringLiteral("inbox_draft_agent"));
    bridge.handleOutputLine(QStringLiteral("PROCESS_COMPLETE_FINAL_SIGNAL."), QStringLiteral("InboxDraftAgent"), QStringLiteral("inbox_draft_agent"));
    bridge.handleOutputLine(QStringLiteral("progress:START:7"), QStringLiteral("InboxDraftAgent"), QStringLiteral("inbox_draft_agent"));

    const auto progress = recorder.progress();
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress[0].value("phase").toString(), QStringLiteral("FINISHED"));
    EXPECT_EQ(progress[0].value(PythonBridgeService::ScriptKey).toString(), QStringLiteral("inbox_draft_agent"));
    bool unhandledLogged = false;
    for (const LogEntry &entry : SystemLog::shared().entries())
        unhandledLogged |= entry.message == u"Unhandled PROGRESS message format from InboxDraftAgent: PROGRESS:DONE";
    EXPECT_TRUE(unhandledLogged);
}

TEST(PythonBridgeService, StatusRequestAnswersTheLogViewer)
{
    BridgeFixture fixture;
    // The result is not used; the call is there so that a bridge exists to hear the request.
    fixture.bridge();
    NotificationRecorder recorder({PythonBridgeService::PythonBridgeLogNotification});
    NotificationCenter::shared().post(PythonBridgeService::RequestPythonBridgeLogs);
    QStringList messages;
    for (const QVariantMap &info : recorder.infos(PythonBridgeService::PythonBridgeLogNotification))
        messages.append(info.value("message").toString());
    // The comparison is exact in order and number, so a status line added to the answer must be
    // added here as well.
    EXPECT_EQ(messages, QStringList({"Python Bridge service is active", "Python path: Not set", "Virtual environment path: Not set",
                                     "Environment setup done: false", "Browser automation setup: false",
                                     "Sent 5 recent logs to LogsView"}));
}
