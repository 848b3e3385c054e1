/*
 * Drives step two's research from start to verified end, with the fixture standing in for the
 * research runs. startResearch() puts a run into runs, the test reports progress on it or finishes
 * it with the links that got researched, and the dashboard then checks the stored data and either
 * completes, starts a run for the rest or says what went wrong. The end of a run is handled
 * asynchronously, so tests wait for step2IsResearching() to turn false, or for the next run,
 * before reading results. The status text is compared word for word because it is what the founder
 * reads.
 */
#include "DashboardFixture.h"

#include "features/dashboard/ProcessingProgressView.h"
#include "features/dashboard/WorkflowLists.h"
#include "platform/NotificationCenter.h"
#include "support/RunTask.h"

#include <QLabel>

#include <gtest/gtest.h>

// The helpers prepare the people and the started dashboard; runs, the queue, the backend and
// finishLatestRun() come from the base fixture.
class ResearchRunTest : public DashboardFixture
{
protected:
    // Investors 0..count-1 with links linkedin.com/in/person-<n>.
    QStringList addPeople(int count)
    {
        // The ids come back in the order of the numbers, and that order is what
        // setStep2InvestorsToResearch() receives.
        QStringList ids;
        for (int index = 0; index < count; ++index)
            ids.append(addLinkedInvestor(QStringLiteral("Person %1").arg(index), QStringLiteral("https://www.linkedin.com/in/person-%1/").arg(index)));
        return ids;
    }

    // The bare form, without scheme, www or closing slash, whereas addPeople() stores the long
    // form. The tests thereby rely on links being matched by the profile they name and not by
    // their spelling.
    static QString linkOf(int index) { return QStringLiteral("linkedin.com/in/person-%1").arg(index); }

    // Step two researching `count` new investors, its first batch's run runs[0], and its research
    // panel with the count.
    std::unique_ptr<DashboardViewModel> researchingDashboard(int count)
    {
        auto dashboard = makeDashboard();
        dashboard->setStep2InvestorsToResearch(addPeople(count));
        // A fatal assertion cannot be used in a method that returns a value, so a failed start is
        // recorded here and callers check the number of runs before they touch runs[0].
        EXPECT_TRUE(runVoidTask(dashboard->startResearch()));
        return dashboard;
    }
    static const QLabel *researchCountOf(const RefineSelectionProcessingView &panel)
    {
        // Null when the panel has no such label, which the callers assert before reading its text.
        return panel.findChild<QLabel *>(QStringLiteral("researchCount"));
    }
};

TEST_F(ResearchRunTest, ARunResearchesItsBatchAndCompletesWhenVerified)
{
    const QStringList ids = addPeople(3);
    // Person 2 already has a research result, so of the three people given the run should receive
    // two links.
    addProfile(linkOf(2), {{QStringLiteral("short_reason"), QStringLiteral("Researched earlier")}});
    // An entry that belongs to another screen. It must stay the only one, which shows that the
    // workflow's links do not go through this queue.
    queue->append({InvestorData::pending(QStringLiteral("linkedin.com/in/from-the-csv-screen"))});
    auto dashboard = makeDashboard();
    dashboard->setStep2InvestorsToResearch(ids);

    ASSERT_TRUE(runVoidTask(dashboard->startResearch()));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0]->links.size(), 2);
    EXPECT_TRUE(dashboard->step2IsResearching());
    EXPECT_EQ(dashboard->step2ResearchStatus(), QStringLiteral("Research agents running..."));
    EXPECT_EQ(queue->entries().size(), 1) << "the workflow's links stay out of the long list's queue";

    // The closing log line changes the wording but ends nothing: the step goes on until the run is
    // over and its data has been checked.
    NotificationCenter::shared().post(QStringLiteral("BrowserLogUpdate"), {{QStringLiteral("log"), QStringLiteral("All profiles processed")}});
    EXPECT_EQ(dashboard->step2ResearchStatus(), QStringLiteral("Research complete! Waiting for all data to load..."));

    // The second link comes back in mixed case with a closing slash and must still count as person
    // 1.
    finishLatestRun({linkOf(0), QStringLiteral("HTTPS://LINKEDIN.COM/in/Person-1/")});
    ASSERT_TRUE(waitFor([&] { return !dashboard->step2IsResearching(); }));
    EXPECT_TRUE(dashboard->step2ResearchCompleted());
    EXPECT_EQ(dashboard->step2ResearchStatus(), QStringLiteral("Research completed successfully!"));

    // The run's observers ended with it.
    NotificationCenter::shared().post(QStringLiteral("BrowserLogUpdate"), {{QStringLiteral("log"), QStringLiteral("another screen's run")}});
    // The message posted after the end would have changed the status if the observer were still
    // attached.
    EXPECT_EQ(dashboard->step2ResearchStatus(), QStringLiteral("Research completed successfully!"));
}

// The step's research panel counts the investors researched of all the run was given, the count
// moving with each one; between batches it says the run pauses and for how long; the words go
// when the next batch starts and do not outlive the run.
TEST_F(ResearchRunTest, ThePanelCountsTheResearchedAndSaysWhenTheRunPausesBetweenBatches)
{
    auto dashboard = researchingDashboard(2);
    ASSERT_EQ(runs.size(), 1);
    // The panel is made after the research has started and still has to show the count from its
    // first moment.
    RefineSelectionProcessingView panel(dashboard.get());
    panel.show();
    const QLabel *count = researchCountOf(panel);
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("0 of 2 investors researched"));
    // The label is read straight after the report, without waiting, so the count has to move
    // within the call.
    runs[0]->researchOne();
    EXPECT_EQ(count->text(), QStringLiteral("1 of 2 investors researched"));
    // The noun follows the total: one investor in all gives the singular.
    EXPECT_EQ(RefineSelectionProcessingView::researchedText(1, 1), QStringLiteral("1 of 1 investor researched"));
    const auto *pause = panel.findChild<QLabel *>(QStringLiteral("researchPauseStatus"));
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(pause->isVisible());

    const QString words = QStringLiteral("Research paused between batches - it goes on by itself in 40 s");
    runs[0]->pauseWith(words);
    EXPECT_TRUE(pause->isVisible());
    EXPECT_EQ(pause->text(), words);
    // An empty text means the pause is over and hides the label.
    runs[0]->pauseWith({});
    EXPECT_FALSE(pause->isVisible());

    // The pause is left standing on purpose, so that the end of the run is what has to remove it.
    runs[0]->pauseWith(words);
    finishLatestRun({linkOf(0), linkOf(1)});
    ASSERT_TRUE(waitFor([&] { return !dashboard->step2IsResearching(); }));
    EXPECT_FALSE(pause->isVisible()) << "the pause ended with its run";
}

// The count spans the research's batches: the next batch's run starts from what the earlier
// ones researched, of every investor the step set out to research.
TEST_F(ResearchRunTest, ThePanelCountsOnAcrossBatches)
{
    // Two more than a batch holds gives two runs, the second with two people. The total in the
    // text stays at the whole number, not at the batch's.
    const int people = DashboardViewModel::researchBatchSize + 2;
    auto dashboard = researchingDashboard(people);
    ASSERT_EQ(runs.size(), 1);
    RefineSelectionProcessingView panel(dashboard.get());
    panel.show();
    const QLabel *count = researchCountOf(panel);
    ASSERT_NE(count, nullptr);
    const auto researchedText = [&](int researched) { return RefineSelectionProcessingView::researchedText(researched, people); };

    for (int researched = 0; researched < DashboardViewModel::researchBatchSize; ++researched)
        runs[0]->researchOne();
    EXPECT_EQ(count->text(), researchedText(DashboardViewModel::researchBatchSize));
    // The run is finished with the links it was given, so nobody is left to retry and the second
    // run is the next batch.
    finishLatestRun(runs[0]->links);
    ASSERT_TRUE(waitFor([&] { return runs.size() == 2; }));
    EXPECT_EQ(count->text(), researchedText(DashboardViewModel::researchBatchSize)) << "the next batch starts from the first one's count";
    // The second run's first report must add one to the earlier batch's count rather than begin
    // again at 1.
    runs[1]->researchOne();
    EXPECT_EQ(count->text(), researchedText(DashboardViewModel::researchBatchSize + 1));
}

TEST_F(ResearchRunTest, AProfileThatNeverCompletesStopsAtTheCap)
{
    const QStringList ids = addPeople(2);
    auto dashboard = makeDashboard();
    dashboard->setStep2InvestorsToResearch(ids);
    ASSERT_TRUE(runVoidTask(dashboard->startResearch()));

    finishLatestRun({linkOf(0)});
    // The first attempt was the run made by startResearch(), so the loop begins at 2. Person 0
    // succeeded in it, which is why the later runs carry person 1's link alone.
    for (int attempt = 2; attempt <= DashboardViewModel::researchAttemptsPerInvestor; ++attempt) {
        ASSERT_TRUE(waitFor([&] { return runs.size() == attempt; }));
        EXPECT_EQ(runs.last()->links, QStringList{QStringLiteral("https://www.linkedin.com/in/person-1/")});
        // Finished with no links: the run ended but researched nobody, so the dashboard has to try
        // again or give up at the cap.
        finishLatestRun({});
    }
    ASSERT_TRUE(waitFor([&] { return !dashboard->step2IsResearching(); }));
    EXPECT_EQ(runs.size(), DashboardViewModel::researchAttemptsPerInvestor);
    // Giving up on one person still completes the step; the shortfall is told in the status text,
    // so one profile cannot hold up the others.
    EXPECT_TRUE(dashboard->step2ResearchCompleted());
    EXPECT_EQ(dashboard->step2ResearchStatus(), QStringLiteral("Research completed: 1 investor could not be researched."));
    EXPECT_EQ(WorkflowLists::idKeys(dashboard->step2InvestorsToResearch()), WorkflowLists::idKeys(ids)) << "the retries keep the step's list whole";
}

TEST_F(ResearchRunTest, StartsThatCannotRunSayWhy)
{
    const QStringList ids = addPeople(1);
    // Built signed out. The start returns normally and leaves its reason in the status, so the
    // task itself is expected to succeed.
    auto signedOut = makeDashboard(false);
    signedOut->setStep2InvestorsToResearch(ids);
    ASSERT_TRUE(runVoidTask(signedOut->startResearch()));
    EXPECT_FALSE(signedOut->step2IsResearching());
    EXPECT_FALSE(signedOut->step2ResearchCompleted());
    EXPECT_EQ(signedOut->step2ResearchStatus(), QStringLiteral("Research could not start: you are signed out. Sign in again, then start the research again."));

    // The text with which the next start is turned down; it must reach the founder unchanged
    // behind the dashboard's own opening words.
    nextRefusal = QStringLiteral("Another research run is in progress.");
    auto refused = makeDashboard();
    refused->setStep2InvestorsToResearch(ids);
    ASSERT_TRUE(runVoidTask(refused->startResearch()));
    EXPECT_FALSE(refused->step2IsResearching());
    EXPECT_EQ(refused->step2ResearchStatus(), QStringLiteral("Research could not start: Another research run is in progress."));
    // A refused start must not leave the workflow believing that a run is active, which is a
    // separate flag from the step's researching state.
    EXPECT_FALSE(refused->isResearchRunActive());
}

// The check of what a batch researched reads the server; without it, step two ends saying why in
// the founder's words and what to press, the server's own words going to the log.
TEST_F(ResearchRunTest, AVerificationThatCannotReachTheServerEndsSayingWhyAndWhatToPress)
{
    auto dashboard = researchingDashboard(1);
    ASSERT_EQ(runs.size(), 1);
    // Stopped after the start but before the run ends, so the check of the results is the part
    // that fails.
    backend.stop();
    finishLatestRun({});

    // The wait is set to 60 seconds here in place of the helper's default, as the step ends only
    // after the check has given up on the server.
    ASSERT_TRUE(waitFor([&] { return !dashboard->step2IsResearching(); }, std::chrono::seconds(60)));
    EXPECT_FALSE(dashboard->step2ResearchCompleted());
    EXPECT_EQ(dashboard->step2ResearchStatus(),
              QStringLiteral("Could not verify the research: Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, then start the research again."));
}

TEST_F(ResearchRunTest, AStartWhileOneIsUnderWayIsIgnored)
{
    auto dashboard = makeDashboard();
    dashboard->setStep2InvestorsToResearch(addPeople(2));
    // A QCoro task begins to run when it is called and goes on to its first suspension, so this
    // start is already under way when the next line makes a second one. The third comes after the
    // start has finished but while its run is still going. Neither may add a run.
    QCoro::Task<> first = dashboard->startResearch();
    ASSERT_TRUE(runVoidTask(dashboard->startResearch()));
    ASSERT_TRUE(runVoidTask(std::move(first)));
    ASSERT_TRUE(runVoidTask(dashboard->startResearch()));
    EXPECT_EQ(runs.size(), 1);
    EXPECT_TRUE(dashboard->step2IsResearching());
    EXPECT_EQ(dashboard->step2ResearchStatus(), QStringLiteral("Research agents running..."));
}

TEST_F(ResearchRunTest, AVerificationOutlastedByItsRunVerifiesAgainWhenTheRunEnds)
{
    // The run's closing lines start a verification while its process still writes.
    const QStringList ids = addPeople(2);
    auto dashboard = makeDashboard();
    dashboard->setStep2InvestorsToResearch(ids);
    ASSERT_TRUE(runVoidTask(dashboard->startResearch()));
    // Just person 0 has data at this point, so the verification below finds person 1 missing.
    addProfile(linkOf(0), {{QStringLiteral("short_reason"), QStringLiteral("Backs energy.")}});
    ASSERT_TRUE(runVoidTask(dashboard->startPollingVerification()));
    EXPECT_TRUE(dashboard->step2IsResearching());
    // No retry yet: the run that may still deliver person 1 has not ended, and a second run would
    // research the same person twice.
    EXPECT_EQ(runs.size(), 1);

    finishLatestRun({linkOf(1)});
    ASSERT_TRUE(waitFor([&] { return !dashboard->step2IsResearching(); }));
    EXPECT_TRUE(dashboard->step2ResearchCompleted());
    EXPECT_EQ(dashboard->step2ResearchStatus(), QStringLiteral("Research completed successfully!"));
    // The second verification, after the run's end, found both people, so the first one's
    // shortfall has led to no extra run.
    EXPECT_EQ(runs.size(), 1);
}

TEST_F(ResearchRunTest, OneVerificationPerRunAndStopEndsIt)
{
    const QStringList ids = addPeople(1);
    auto dashboard = makeDashboard();
    dashboard->setStep2InvestorsToResearch(ids);
    ASSERT_TRUE(runVoidTask(dashboard->startResearch()));
    // Two verifications are started without waiting for either, so the stop comes while they may
    // still be pending.
    dashboard->startPollingVerification();
    dashboard->startPollingVerification();
    ASSERT_TRUE(runVoidTask(dashboard->stopAllBackgroundProcesses()));
    EXPECT_TRUE(runs[0]->stopAsked);
    // The stop also cancels matching, and does so once.
    EXPECT_EQ(matchingCancels, 1);
    EXPECT_FALSE(dashboard->step2IsResearching());
    // The missing data arrives after the stop. Three further integrity checks can now see it, yet
    // they must not turn a stopped research into a completed one.
    addProfile(linkOf(0), {{QStringLiteral("short_reason"), QStringLiteral("Done")}});
    for (int check = 0; check < 3; ++check)
        ASSERT_TRUE(runTask(dashboard->checkDataIntegrity()));
    EXPECT_FALSE(dashboard->step2ResearchCompleted());
    EXPECT_EQ(runs.size(), 1);
}
