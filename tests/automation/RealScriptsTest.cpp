/*
 * Runs the real automation scripts end to end: the bridge launches them, they talk to a fake
 * backend in a child process, and the test reads both the notifications recorded on the way and
 * the rows the backend stored. The backend has to be up first, because the address it prints goes
 * into the credentials for the launches. Research is awaited to its end before the connection run
 * starts, and the recorder is emptied in between, so each group of checks sees one run's
 * notifications.
 */
#include "AutomationTestSupport.h"

#include "platform/DelayScale.h"
#include "support/RunTask.h"
#include "support/TestPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace automation_test;
using namespace std::chrono_literals;

namespace {

const QString jane = QStringLiteral("https://www.linkedin.com/in/jane-doe");
const QString unknown = QStringLiteral("https://www.linkedin.com/in/nobody-here");

// The scripts' own fake backend, run as a child process on 127.0.0.1.
class FakeBackendProcess
{
public:
    FakeBackendProcess()
    {
        m_process.setWorkingDirectory(testing_support::sourceDirectory());
        // Its handler threads' complaints go to the test's own error output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The helper's first line of output is its address, and the constructor blocks until it
        // arrives. If the process does not start or stays silent, url stays empty and the test's
        // check of the address prefix fails.
        m_process.start(QStringLiteral("python3"), {testScript(QStringLiteral("serve_fake_backend.py")), UserId});
        if (m_process.waitForStarted())
            url = QString::fromUtf8(nextLine()).trimmed();
    }
    ~FakeBackendProcess()
    {
        // Closing its input gives the helper the chance to end by itself; kill is the fallback
        // after 5 seconds. The second wait collects a killed process, so that m_process is not
        // destroyed while it still runs, and returns at once if it has already ended.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // One request is a table name on a line, one answer a JSON array on a line. Anything else
    // parses to an empty array, so lastAnswer keeps the raw bytes for the failure message.
    QJsonArray rows(const QByteArray &table)
    {
        m_process.write(table + '\n');
        m_process.waitForBytesWritten(5000);
        lastAnswer = nextLine();
        return QJsonDocument::fromJson(lastAnswer).array();
    }

    QString url;
    QByteArray lastAnswer;

private:
    // One whole line of the helper's output; empty when it has ended or gone quiet.
    QByteArray nextLine()
    {
        QElapsedTimer waited;
        waited.start();
        // readLine would hand back a fragment if the newline had not arrived yet. Waiting in
        // slices of 100 ms lets the process state and the 20-second limit be looked at again each
        // time; a line that is already buffered is returned even if the process has ended.
        while (!m_process.canReadLine()) {
            if (m_process.state() != QProcess::Running || waited.hasExpired(20000))
                return {};
            m_process.waitForReadyRead(100);
        }
        return m_process.readLine();
    }

    QProcess m_process;
};

void writeJson(const QString &path, const QJsonObject &object)
{
    // QFile does not create missing directories, and the profile goes into a subfolder that does
    // not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(object).toJson());
}

QStringList progressLines(const NotificationRecorder &recorder)
{
    QStringList lines;
    for (const QString &log : recorder.browserLogs())
        if (log.startsWith(QStringLiteral("PROGRESS:")))
            lines.append(log);
    return lines;
}

} // namespace

TEST(RealScripts, ResearchAndConnectionRequestsRunThroughTheBridge)
{
    if (!QFileInfo::exists(realScriptsFolder() + QStringLiteral("/linkedin_automation.py")))
        GTEST_SKIP() << "the automation scripts are not in this tree";
    DelayScale::setFactor(0.0);
    FakeBackendProcess backend;
    ASSERT_TRUE(backend.url.startsWith(QStringLiteral("http://127.0.0.1:")));

    BridgeFixture fixture;
    ASSERT_TRUE(fixture.useRealScripts());
    ASSERT_TRUE(fixture.setUp());
    EXPECT_TRUE(fixture.bridge().failedPackages().isEmpty());

    // Only jane gets a profile file. The other address has none, so one run covers a success and a
    // failure.
    QTemporaryDir source;
    writeJson(source.path() + QStringLiteral("/account.json"), {{"name", "Demo Founder"}});
    writeJson(source.path() + QStringLiteral("/profiles/jane-doe.json"),
              {{"profile_url", jane}, {"name", "Jane Doe"}, {"headline", "Partner at Acme Ventures"}, {"company", "Acme Ventures"}});
    fixture.credentials.backendUrl = backend.url;
    fixture.credentials.accessToken = QStringLiteral("access-token-1");
    fixture.credentials.linkedInSource = source.path();

    NotificationRecorder recorder({PythonBridgeService::AutomationProgress, PythonBridgeService::BrowserLogUpdate,
                                   PythonBridgeService::ProfileOutreachComplete, PythonBridgeService::OutreachProcessComplete});
    PythonBridgeService &bridge = fixture.bridge();
    bridge.runLinkedInAutomation({jane, unknown}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1));
    ASSERT_TRUE(fixture.launches[0].result.succeeded);
    // The launch drops its process once the run is over; what is still queued in the event loop is
    // then delivered before the notifications are counted.
    ASSERT_TRUE(waitFor([&] { return !fixture.launches[0].process; }, 30s));
    QCoreApplication::processEvents();

    QList<QVariantMap> progress = recorder.progress();
    ASSERT_GE(progress.size(), 4);
    EXPECT_EQ(progress.first().value("phase").toString(), QStringLiteral("START"));
    EXPECT_EQ(progress.first().value("total").toLongLong(), 2);
    bool janeCompleted = false;
    bool unknownFailed = false;
    // Other phases may lie between these two, so the whole list is searched and their order is
    // left open.
    for (const QVariantMap &info : progress) {
        janeCompleted |= info.value("phase").toString() == u"COMPLETE" && info.value("url").toString() == jane;
        unknownFailed |= info.value("phase").toString() == u"ERROR" && info.value("url").toString() == unknown && !info.value("message").toString().isEmpty();
    }
    EXPECT_TRUE(janeCompleted) << progressLines(recorder).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(unknownFailed) << progressLines(recorder).join(QLatin1Char('\n')).toStdString();
    const QJsonArray researched = backend.rows("linkedin_profiles");
    ASSERT_EQ(researched.size(), 1) << backend.lastAnswer.toStdString() << "\n" << recorder.browserLogs().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(researched[0].toObject().value("profile_url").toString(), jane);

    // Without this the research run's notifications would mix with those checked below.
    recorder.all.clear();
    bridge.runConnectionRequests({jane}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(2));
    ASSERT_TRUE(fixture.launches[1].result.succeeded);
    ASSERT_TRUE(waitFor([&] { return recorder.count(PythonBridgeService::OutreachProcessComplete) == 1; }, 30s))
        << recorder.browserLogs().join(QLatin1Char('\n')).toStdString();
    const auto reports = recorder.infos(PythonBridgeService::ProfileOutreachComplete);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].value("profileUrl").toString(), jane);
    EXPECT_EQ(bridge.completedProfileCount(), 1);
    EXPECT_TRUE(recorder.infos(PythonBridgeService::OutreachProcessComplete)[0].contains(QStringLiteral("total_processed")))
        << "the real summary object, not the bridge's failed end";
    DelayScale::setFactor(1.0);
}
