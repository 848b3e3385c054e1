/*
 * Prepares and observes complete research runs: a signed-up founder, a source folder with
 * generated profile pages, and a bridge that uses the real scripts. A test usually writes pages
 * with sourceLinks or demoSourceLinks, queues the links, runs a model from makeRunViewModel and
 * waits for the run to settle. Results are then read from the shared queue with statusOf and from
 * the backend with the query helpers. Settings, log and queue are shared objects of the process,
 * so what SetUp changes in the settings and the log capacity is put back by TearDown.
 */
#include "ResearchRunFixture.h"

#include "DemoInvestorGenerator.h"

#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"
#include "support/TestProfileTables.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>

using namespace automation_test;

namespace {

// Takes the query by value, so that it lives in the coroutine's own frame while the request is
// suspended.
QCoro::Task<BackendResult<QueryResponse>> executeRunFixtureQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

} // namespace

void ResearchRunFixture::SetUp()
{
    ResearchFixture::SetUp();
    // A run logs many lines; the tests count some of them, each test its own: a line an earlier
    // test's run left in the log would count for this one.
    SystemLog::shared().clear();
    // Room for the lines of a long run, so that those a test counts are still there at the end;
    // TearDown restores the default.
    SystemLog::shared().setCapacity(200000);
    if (!QFileInfo::exists(realScriptsFolder() + QStringLiteral("/generate_demo_source.py")))
        GTEST_SKIP() << "the automation scripts are not in this tree";
    // Just the path is chosen here; the pages are written later by sourceLinks or demoSourceLinks.
    m_source = files.filePath(QStringLiteral("linkedin"));
    useSourceFolder(m_source);
    signUpFounder();
    bridge = std::make_unique<BridgeFixture>();
    bridge->useAccountSession = true;
    ASSERT_TRUE(bridge->useRealScripts());
    ASSERT_TRUE(bridge->setUp());
}

void ResearchRunFixture::TearDown()
{
    // A run a failed test left going ends here, so that the next test starts with none.
    NotificationCenter::shared().post(QStringLiteral("StopAllProcessing"));
    // kill() does not wait for the process to end, hence the wait below before the bridge is
    // destroyed.
    for (QProcess *child : CSVUploadViewModel::runningResearchChildren())
        child->kill();
    waitFor([] { return CSVUploadViewModel::runningResearchChildren().isEmpty(); });
    // After a skipped or failed SetUp the bridge may never have been made; resetting an empty
    // pointer does nothing.
    bridge.reset();
    qunsetenv(AppSettings::LinkedInSource.toUtf8().constData());
    AppSettings::shared().reload();
    SystemLog::shared().setCapacity(SystemLog::defaultCapacity);
    ResearchFixture::TearDown();
}

QStringList ResearchRunFixture::sourceLinks(int count)
{
    QJsonArray investors;
    QStringList links;
    for (int i = 0; i < count; ++i) {
        // The counter runs on across calls, so links are not reused within a test: if it stands at
        // 2, a call for three gives run-investor-3 to run-investor-5. The name and company below
        // use the same number.
        const QString link = QStringLiteral("https://www.linkedin.com/in/run-investor-%1").arg(++m_written);
        links.append(link);
        investors.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Run Investor %1").arg(m_written)},
                                     {QStringLiteral("linkedin"), link},
                                     {QStringLiteral("company_name"), QStringLiteral("Fund %1").arg(m_written)}});
    }
    const QString listPath = files.filePath(QStringLiteral("investors.json"));
    QFile list(listPath);
    // Truncates the list of an earlier call, so the generator is given the new investors alone.
    EXPECT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write(QJsonDocument(investors).toJson());
    // Closing flushes the list to disk before the generator process opens it.
    list.close();
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generator.start(pythonForTests(), {realScriptsFolder() + QStringLiteral("/generate_demo_source.py"), QStringLiteral("--investors"), listPath,
                                       QStringLiteral("--out"), m_source});
    // The exit code is looked at only once the process has finished, within 60 seconds. A failure
    // is recorded, but the links are still returned.
    EXPECT_TRUE(generator.waitForFinished(60000) && generator.exitCode() == 0);
    return links;
}

QStringList ResearchRunFixture::demoSourceLinks(int count)
{
    QJsonArray investors;
    QStringList links;
    // The links are taken from the generated records themselves, so they match the pages written
    // below and keep their order.
    for (const QJsonObject &investor : DemoInvestorGenerator().generate(count)) {
        investors.append(investor);
        links.append(investor.value(QStringLiteral("linkedin")).toString());
    }
    EXPECT_TRUE(writeDemoSource(investors, m_source, files));
    return links;
}

// Each case gives a label, the links to queue, the source folder, and the expected reason and
// advice texts. Building the list also writes two profiles into m_source, through sourceLinks(2).
// In the first case the folder is therefore there and lacks the two links asked for; in the second
// the links have pages, but the folder named is a different one that does not exist.
QList<ResearchRunFixture::FailingRun> ResearchRunFixture::failingRuns()
{
    const QString setting = QStringLiteral("DORIZOZO_LINKEDIN_SOURCE (in your environment or in ") + AppSettings::configFilePath() + QLatin1Char(')');
    const QString missing = files.filePath(QStringLiteral("no-such-folder"));
    return {
        {"profiles that are not in the source folder",
         {unknownLink(), QStringLiteral("https://www.linkedin.com/in/nobody-else-in-the-source")},
         m_source,
         QStringLiteral("the investor's LinkedIn profile is not in the LinkedIn source folder."),
         QStringLiteral("Add the profile's page to the profiles folder inside the folder that ") + setting + QStringLiteral(" names, then start the research again.")},
        {"a source folder that does not exist", sourceLinks(2), missing,
         QStringLiteral("the LinkedIn source folder ") + missing + QStringLiteral(" does not exist."),
         QStringLiteral("Create the folder or set ") + setting
             + QStringLiteral(" to the folder that holds the LinkedIn pages, quit Dorizozo, open it again and start the research again.")},
    };
}

void ResearchRunFixture::useSourceFolder(const QString &folder)
{
    // The variable has to be set before reload(), which makes the settings pick it up. It holds
    // for the whole process until TearDown unsets it.
    qputenv(AppSettings::LinkedInSource.toUtf8().constData(), folder.toUtf8());
    AppSettings::shared().reload();
}

QString ResearchRunFixture::unknownLink()
{
    // Cannot clash with sourceLinks, whose links all end in run-investor- and a number.
    return QStringLiteral("https://www.linkedin.com/in/nobody-in-the-source");
}

void ResearchRunFixture::queue(const QStringList &links)
{
    QList<InvestorData> entries;
    for (const QString &link : links)
        entries.append(InvestorData::pending(link));
    ResearchQueueStore::shared().append(entries);
}

void ResearchRunFixture::useResearchScript(const QString &testFileName)
{
    const QString script = bridge->bridge().scriptsFolder() + QStringLiteral("/linkedin_automation.py");
    // QFile::copy does not overwrite an existing file, so the script in place must go first. A
    // failed assertion leaves this function, not the calling test.
    ASSERT_TRUE(QFile::remove(script));
    ASSERT_TRUE(QFile::copy(testScript(testFileName), script));
}

std::unique_ptr<CSVUploadViewModel> ResearchRunFixture::makeRunViewModel()
{
    auto model = std::make_unique<CSVUploadViewModel>();
    // The model gets the address of a bridge that the fixture owns, so it should be gone before
    // TearDown resets the bridge.
    model->setAutomationBridge(&bridge->bridge());
    return model;
}

QJsonObject ResearchRunFixture::founderRow()
{
    BackendQuery query = TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"));
    // Needs a signed-in user, because the optional is dereferenced unchecked. single() asks for
    // one object instead of a list of rows.
    query.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), AuthService::shared().currentUser()->id).single();
    const auto answer = runTask(executeRunFixtureQuery(query));
    EXPECT_TRUE(answer && answer->ok());
    // An absent answer and a backend error both give an empty object, after the failure above is
    // recorded.
    return answer && answer->ok() ? answer->value().object() : QJsonObject();
}

qint64 ResearchRunFixture::researchedToday()
{
    // Yields -1 when the query failed or the field is missing or not a number, so a 0 is a real
    // count.
    return founderRow().value(QStringLiteral("investors_researched_today")).toInteger(-1);
}

ConnectionStatus ResearchRunFixture::statusOf(const QString &link) const
{
    // Links are compared exactly, and the first match wins if one is queued twice.
    for (const InvestorData &entry : ResearchQueueStore::shared().entries())
        if (entry.linkedinLink == link)
            return entry.status;
    ADD_FAILURE() << "not queued: " << link.toStdString();
    // Needed just to return something: the test has already failed, even if it expected Pending.
    return ConnectionStatus::Pending;
}

bool ResearchRunFixture::waitForRunToSettle(std::chrono::milliseconds timeout)
{
    // Both must hold at the same check: no child process left and the hold on research released.
    // Before a run has begun this can be true at once, so start the run first.
    return waitFor([] { return CSVUploadViewModel::runningResearchChildren().isEmpty() && !RunCenter::shared().isResearchHeld(); }, timeout);
}

qsizetype ResearchRunFixture::researchedProfilesOf(const QStringList &links)
{
    BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("profile_url, reason")).eq(QStringLiteral("user_id"), AuthService::shared().currentUser().value().id);
    const auto answer = runTask(executeRunFixtureQuery(query));
    EXPECT_TRUE(answer && answer->ok());
    if (!answer || !answer->ok())
        return -1;
    // A set, so that several rows for one profile count once.
    QSet<QString> researched;
    for (const QJsonValue &row : answer->value().rows()) {
        const QJsonObject profile = row.toObject();
        const QString reason = profile.value(QStringLiteral("reason")).toString();
        // A row counts if its link was asked for and its reason is neither empty nor the
        // researchedBefore text. With three links whose rows hold an empty reason,
        // researchedBefore and a new text, the result is 1.
        if (links.contains(profile.value(QStringLiteral("profile_url")).toString()) && !reason.isEmpty() && reason != researchedBefore)
            researched.insert(profile.value(QStringLiteral("profile_url")).toString());
    }
    return researched.size();
}
