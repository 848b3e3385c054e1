// The "Auto-Wizard" end to end on its screen: demo investors in the directory, the fake AI service
// behind the matching, the real research script on a demo source folder writing to the embedded
// backend. The founder qualifies, refines, sees the research run end and step two complete, and
// step three holds the researched investors with their messages.
#include "DashboardFixture.h"

#include "DemoInvestorGenerator.h"
#include "automation/AutomationTestSupport.h"
#include "features/dashboard/DashboardView.h"
#include "features/dashboard/WorkflowLists.h"
#include "models/CountText.h"
#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/research/PipelineResearchRun.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "ui/OverlayHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace automation_test;
using namespace std::chrono_literals;

// Drives the real screen, model and research script against one set of demo investors, which goes
// both to the directory and to the source folder the script reads. The tests share the path up to
// running research and differ in what they break or leave before or after it.
class WorkflowEndToEndTest : public DashboardFixture
{
protected:
    // Also the number of analyses queued for the matching and of profile pages expected in the
    // source folder, so the three stay equal.
    static constexpr int demoInvestors = 6;

    void SetUp() override
    {
        DashboardFixture::SetUp();
        // A skip here leaves SetUp at once and GoogleTest passes over the test body, yet TearDown
        // still runs. It must therefore cope with a bridge and a screen that were never made.
        if (!QFileInfo::exists(realScriptsFolder() + QStringLiteral("/generate_demo_source.py")))
            GTEST_SKIP() << "the automation scripts are not in this tree";
        // The log is shared by the whole process, so TearDown puts the default capacity back.
        SystemLog::shared().setCapacity(200000);
        updateProfile({{QStringLiteral("business_details"), QStringLiteral("Solar batteries for farms")},
                       {QStringLiteral("product_description"), QStringLiteral("A battery that follows the harvest")},
                       {QStringLiteral("achievements"), QStringLiteral("40 farms in pilots")}});
        QJsonArray investors;
        QList<QJsonObject> rows = DemoInvestorGenerator().generate(demoInvestors);
        for (const QJsonObject &row : rows)
            investors.append(row);
        addInvestors(rows);
        source = dir.filePath(QStringLiteral("linkedin"));
        ASSERT_TRUE(writeDemoSource(investors, source, dir));
        // Keyed by LinkedIn address, the one field the test uses to find the demo row behind a
        // reviewed investor.
        for (const QJsonObject &row : std::as_const(rows))
            demoByLink.insert(row.value(QStringLiteral("linkedin")).toString(), row);

        bridge = std::make_unique<BridgeFixture>();
        ASSERT_TRUE(prepareFounderBridge(*bridge, source));
        // The research pipeline reads and writes today's count through the app's session, as it
        // does in the app: a run whose count cannot be read does not start.
        ASSERT_TRUE(SessionHelpers::signUpFresh());
        ASSERT_TRUE(SessionHelpers::writeOnboardedProfile());
    }

    // Runs after failed and skipped tests too, so it undoes process-wide state whether or not the
    // test reached the point of changing it.
    void TearDown() override
    {
        // The screen goes before the bridge, because the research factory given to the screen
        // holds a plain pointer to the bridge's service.
        screen.reset();
        bridge.reset();
        SessionHelpers::signOut();
        // A test that stops halfway can leave the shared research hold taken, and the next test
        // would find it so. The holder is asked for here because the fixture keeps no handle of
        // its own.
        RunCenter::shared().endRun(RunCenter::shared().researchHolder());
        SystemLog::shared().setCapacity(SystemLog::defaultCapacity);
        // The variable is removed first and the settings are read again afterwards. In the other
        // order the shared settings would keep a folder that belonged to this test.
        qunsetenv(AppSettings::LinkedInSource.toUtf8().constData());
        AppSettings::shared().reload();
        DashboardFixture::TearDown();
    }

    // Can be called again after the screen is reset: the bridge, the user and the run count belong
    // to the fixture and carry over to the new screen.
    void showDashboard()
    {
        WorkflowContext workflow = workflowContext();
        // Reads the flag at each call, so a test can sign the workflow out in the middle of a run
        // by flipping it, while the session made in SetUp stays open.
        workflow.currentUserId = [this]() -> std::optional<QUuid> { return signedIn ? std::optional<QUuid>(userId) : std::nullopt; };
        PythonBridgeService *automation = &bridge->bridge();
        // The count rises only here, so it tells how many runs were started. The lambda uses the
        // bridge's service by pointer, so the bridge has to outlive the screen.
        workflow.makeResearchRun = [this, automation](QObject *parent) -> WorkflowResearchRun * {
            ++researchRuns;
            return new PipelineResearchRun(*queue, automation, parent);
        };
        // Joins a run that is already going and leaves the count alone, which lets a test tell
        // following a run from starting a second one.
        workflow.attachResearchRun = [](QObject *parent) -> WorkflowResearchRun * { return PipelineResearchRun::attach(parent); };
        showDashboardOn(workflow);
    }

    // Qualifies the demo investors, refines the selection and accepts the browser warning;
    // the investors selected for research go to `selected`.
    void qualifyRefineAndStartResearch()
    {
        // The answers are queued before the screen opens, one per demo investor, so they are
        // waiting when the click starts the matching. A failed assertion in this helper returns
        // only from the helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        enqueueAnalyses(demoInvestors);
        showDashboard();
        // One button serves the steps under changing labels, so its label is awaited before each
        // click; clicking early would hit another state.
        ASSERT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Qualify Investors")); }, 30s)) << control()->text().toStdString();

        control()->click();
        // Steps count from zero: 1 is step two and 2 is step three.
        ASSERT_TRUE(waitFor([&] { return model().currentStep() == 1 && model().step2LoadingState() == Step2LoadingState::Completed; }, 60s));
        // Taken before the click that starts the research, so later checks compare with what the
        // matching picked.
        selected = model().step2InvestorsToResearch();
        ASSERT_FALSE(selected.isEmpty()) << "no demo investor qualified";
        ASSERT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Refine Selection")); }));

        control()->click();
        ASSERT_TRUE(waitFor([&] { return model().step2IsResearching(); }, 30s));
    }

    // True means only that the research stopped within the limit, whether it succeeded or failed.
    // Callers check the completion flag and the status text for the outcome.
    bool researchEnds() const
    {
        return waitFor([&] { return !model().step2IsResearching(); }, 180s);
    }

    std::unique_ptr<BridgeFixture> bridge;
    QString source;
    QHash<QString, QJsonObject> demoByLink;
    QStringList selected;
    // What the workflow is told about the session, not the session itself.
    bool signedIn = true;
    int researchRuns = 0;
};

TEST_F(WorkflowEndToEndTest, QualifyRefineResearchAndReviewTheResearchedInvestorsWithTheirMessages)
{
    ASSERT_NO_FATAL_FAILURE(qualifyRefineAndStartResearch());
    // The research panel counts the investors researched as the run goes.
    QStringList counts;
    // The labels exist only while the run goes, so the waiting condition collects them as it
    // polls, in place of researchEnds(). A poll can miss a label, so the checks below ask for
    // rising counts and not for each number.
    const bool ended = waitFor(
        [&] {
            const QString count = shown(QStringLiteral("researchCount"));
            // The same label is read on many polls; keeping it once lets the strict comparison
            // below hold.
            if (!count.isEmpty() && !counts.contains(count))
                counts.append(count);
            return !model().step2IsResearching();
        },
        180s);
    ASSERT_TRUE(ended) << model().step2ResearchStatus().toStdString();
    const QString total = CountText::of(selected.size(), QStringLiteral("investor"), QStringLiteral("investors"));
    ASSERT_FALSE(counts.isEmpty()) << "no count while the research ran";
    EXPECT_EQ(counts.constFirst(), QStringLiteral("0 of %1 researched").arg(total));
    // Starts below zero so that the first label, with 0 researched, passes the strict comparison.
    int last = -1;
    for (const QString &count : std::as_const(counts)) {
        EXPECT_TRUE(count.endsWith(QStringLiteral(" of %1 researched").arg(total))) << count.toStdString();
        // Takes the first word: "3 of 6 investors researched" gives 3. Text that is not a number
        // gives 0, which fails anywhere but in first place.
        const int researched = count.section(QLatin1Char(' '), 0, 0).toInt();
        EXPECT_GT(researched, last) << "the count only goes up: " << counts.join(" | ").toStdString();
        last = researched;
    }
    EXPECT_TRUE(model().step2ResearchCompleted()) << model().step2ResearchStatus().toStdString();
    EXPECT_EQ(model().step2ResearchStatus(), QStringLiteral("Research completed successfully!"));
    ASSERT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Next")); }));

    control()->click();
    // Both conditions are needed, since the step number alone would not show that the investors
    // have been loaded.
    ASSERT_TRUE(waitFor([&] { return model().currentStep() == 2 && !model().investorsForReview().isEmpty(); }, 60s));
    QStringList reviewedLinks;
    for (const Investor &investor : model().investorsForReview()) {
        reviewedLinks.append(investor.linkedInUrl);
        // An unknown address gives an empty object, so its name is empty and the comparison fails
        // for a named investor.
        const QJsonObject demo = demoByLink.value(investor.linkedInUrl);
        EXPECT_EQ(investor.name, demo.value(QStringLiteral("name")).toString()) << investor.linkedInUrl.toStdString();
        EXPECT_FALSE(investor.linkedinConnectionMessage.trimmed().isEmpty()) << investor.name.toStdString();
        EXPECT_FALSE(investor.linkedinColdMessage.trimmed().isEmpty()) << investor.name.toStdString();
    }
    // Checks the number as well, because the loop above says nothing about an investor that is
    // absent from the review.
    EXPECT_EQ(reviewedLinks.size(), selected.size()) << reviewedLinks.join(' ').toStdString();

    // The review opens on the first card by itself.
    ASSERT_TRUE(waitFor([&] { return !shown(QStringLiteral("reviewName")).isEmpty(); }));
    const Investor &first = model().investorsForReview().at(model().currentReviewIndex());
    EXPECT_EQ(shown(QStringLiteral("reviewName")), first.name);
    const QString message = shown(QStringLiteral("reviewMessage"));
    // Either of the two messages may be on the card; the test does not fix which one comes first.
    EXPECT_TRUE(message == first.linkedinConnectionMessage || message == first.linkedinColdMessage) << message.toStdString();
}

TEST_F(WorkflowEndToEndTest, AProfileMissingFromTheSourceIsRetriedUpToTheCapThenStepTwoCompletes)
{
    // Sorting by name makes the removed page the same one for the same set of files.
    const QStringList pages = QDir(source + QStringLiteral("/profiles")).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), demoInvestors);
    // Removed before the research starts, so the first run already misses it.
    ASSERT_TRUE(QFile::remove(source + QStringLiteral("/profiles/") + pages.first()));

    ASSERT_NO_FATAL_FAILURE(qualifyRefineAndStartResearch());
    // All six must be selected; otherwise the investor without a page might never be researched
    // and there would be nothing to retry.
    ASSERT_EQ(selected.size(), demoInvestors);
    ASSERT_TRUE(researchEnds()) << model().step2ResearchStatus().toStdString();
    // Giving up on one investor still counts as completion, and the status text carries the
    // reason.
    EXPECT_TRUE(model().step2ResearchCompleted());
    // Its last retry researched it alone: that run failed as a whole, and the end says why.
    EXPECT_TRUE(model().step2ResearchStatus().startsWith(
        QStringLiteral("Research completed: 1 investor could not be researched: the investor's LinkedIn profile is not in the LinkedIn source folder.")))
        << model().step2ResearchStatus().toStdString();
    // The first run counts as an attempt, so the cap covers it together with the retries.
    EXPECT_EQ(researchRuns, DashboardViewModel::researchAttemptsPerInvestor);
    ASSERT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Next")); }));

    control()->click();
    // Five of the six reach the review: the investor without a page is left out and does not hold
    // up the others.
    ASSERT_TRUE(waitFor([&] { return model().currentStep() == 2 && model().investorsForReview().size() == demoInvestors - 1; }, 60s))
        << model().investorsForReview().size();
}

// Research whose source folder does not exist: every run of step two fails as a whole, and step two
// ends saying which folder is missing and how to mend it, not that the automation failed.
TEST_F(WorkflowEndToEndTest, ASourceFolderThatDoesNotExistEndsStepTwoSayingWhichAndHowToMendIt)
{
    // The variable and the reload put this folder into the app's own settings, so the path the
    // status must name is known. Removing the folder comes after SetUp has written it.
    qputenv(AppSettings::LinkedInSource.toUtf8().constData(), source.toUtf8());
    AppSettings::shared().reload();
    ASSERT_TRUE(QDir(source).removeRecursively());

    ASSERT_NO_FATAL_FAILURE(qualifyRefineAndStartResearch());
    ASSERT_TRUE(researchEnds()) << model().step2ResearchStatus().toStdString();
    // The first arg call fills %1 with the number of investors. The second passes both paths in
    // one call, so a percent sign followed by a digit inside a folder name is not taken for a
    // placeholder.
    EXPECT_EQ(model().step2ResearchStatus(),
              QStringLiteral("Research completed: %1 investors could not be researched: the LinkedIn source folder %2 does not exist. The investors "
                             "researched so far are kept. Create the folder or set DORIZOZO_LINKEDIN_SOURCE (in your environment or in %3) to "
                             "the folder that holds the LinkedIn pages, quit Dorizozo, open it again and start the research again.")
                  .arg(selected.size())
                  .arg(source, AppSettings::configFilePath()));
}

TEST_F(WorkflowEndToEndTest, SigningOutDuringTheRunEndsStepTwoWithAFailureStatus)
{
    ASSERT_NO_FATAL_FAILURE(qualifyRefineAndStartResearch());
    // Waits for a run that is under way, so that the sign-out falls in the middle of it and not
    // before its start.
    ASSERT_TRUE(waitFor([&] { return model().isResearchRunActive(); }, 30s));
    signedIn = false;
    ASSERT_TRUE(researchEnds()) << model().step2ResearchStatus().toStdString();
    EXPECT_FALSE(model().step2ResearchCompleted());
    EXPECT_EQ(model().step2ResearchStatus(), QStringLiteral("Could not verify the research: you are signed out. Sign in again, then start the research again."));
    // A lost session is not retried: the count stays at the first run.
    EXPECT_EQ(researchRuns, 1);
    // The button goes back to the label that starts the research, so the founder can try again
    // after signing in.
    EXPECT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Refine Selection")); }));
}

TEST_F(WorkflowEndToEndTest, LeavingTheScreenDuringTheRunLeavesItGoingAndTheScreenShownAgainFollowsItToTheEnd)
{
    // A quarter of the script's pace: time to leave while it researches.
    DelayScale::setFactor(0.25);
    ASSERT_NO_FATAL_FAILURE(qualifyRefineAndStartResearch());
    // The flag in the model can be set before the script's process exists, so the process itself
    // is awaited.
    ASSERT_TRUE(waitFor([] { return !CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));
    // The list holds the process objects, so comparing it later shows that the same child goes on
    // and not a replacement.
    const QList<QProcess *> children = CSVUploadViewModel::runningResearchChildren();

    screen.reset();
    // Delivers what closing the screen left in the event queue, so that a late reaction that stops
    // the run would show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "the run holds its flag without its screen";
    EXPECT_EQ(CSVUploadViewModel::runningResearchChildren(), children) << "and its child goes on";

    showDashboard();
    EXPECT_EQ(model().currentStep(), 1);
    EXPECT_TRUE(model().step2IsResearching());
    // Compared as sets of id keys, so neither the order of the list nor the letter case of an id
    // matters.
    EXPECT_EQ(WorkflowLists::idKeys(model().step2InvestorsToResearch()), WorkflowLists::idKeys(selected));
    ASSERT_TRUE(researchEnds()) << model().step2ResearchStatus().toStdString();
    EXPECT_EQ(model().step2ResearchStatus(), QStringLiteral("Research completed successfully!"));
    // The second screen attached to the running research; had it started its own, the count would
    // be 2.
    EXPECT_EQ(researchRuns, 1);
    // The run lets go of the research once the profiles it researched are counted, after its end.
    EXPECT_TRUE(waitFor([] { return !RunCenter::shared().isResearchHeld() && CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));
    EXPECT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Next")); }));
}
