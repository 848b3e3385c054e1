// Step two of the workflow researches its investors ten at a time and checks, between batches,
// what each batch researched. Through the application's shell: from its first batch to its end
// the research keeps the one research turn, so that the long list, looked at while step two
// waits between batches or at a batch's end, shows it running with its Stop and offers no start
// of its own, the shortlist shows it with its Stop too; and its count of investors researched
// goes on across the batches while the founder looks elsewhere.
#include "ResearchNavigationFixture.h"

#include "support/HeldChildren.h"

#include "features/csv/CSVUploadView.h"
#include "features/dashboard/DashboardViewModel.h"
#include "models/CountText.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

class WorkflowResearchTurnTest : public ResearchNavigationFixture
{
protected:
    static qsizetype loggedLinesStartingWith(const QString &prefix)
    {
        const QList<LogEntry> entries = SystemLog::shared().entries();
        return std::count_if(entries.cbegin(), entries.cend(), [&prefix](const LogEntry &entry) { return entry.message.startsWith(prefix); });
    }

    // The source folder's profile of this link.
    QString profileFileOf(const QString &link) const { return files.filePath(QStringLiteral("linkedin/profiles/%1.json").arg(link.section(QLatin1Char('/'), -1))); }
};

TEST_F(WorkflowResearchTurnTest, StepTwoKeepsItsTurnFromItsFirstBatchToItsEnd)
{
    const QStringList links = sourceLinks(12);
    // One profile is not in the source yet: its first try finds nothing, so that step two waits
    // for it after its other batches and then researches it again.
    const QString lateProfile = profileFileOf(links.at(4));
    ASSERT_TRUE(QFile::rename(lateProfile, lateProfile + QStringLiteral(".later")));
    QSignalSpy heldChanges(&RunCenter::shared(), &RunCenter::researchHeldChanged);
    QSignalSpy started(&RunCenter::shared(), &RunCenter::runStarted);
    SystemLog::shared().clear();

    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    ASSERT_NO_FATAL_FAILURE(startWorkflowResearch(*this, links));
    ASSERT_TRUE(waitFor([] { return RunCenter::shared().researchRecord() != nullptr; }, 60s));
    const QPointer<RunRecord> record = RunCenter::shared().researchRecord();
    EXPECT_EQ(record->kind(), ::RunKind::WorkflowResearch);

    // The wait for the missing profile once every other one is researched: no batch goes on,
    // the research does.
    QStringList others = links;
    others.removeAt(4);
    ASSERT_TRUE(waitFor([&] { return record && !record->part() && CSVUploadViewModel::runningResearchChildren().isEmpty() && researchedProfilesOf(others) == 11; }, 180s))
        << "step two waits for the missing profile after its other batches";
    // Slower checks while the founder looks at the long list.
    DelayScale::setFactor(1);
    EXPECT_EQ(shownText(QStringLiteral("stepControl")), QStringLiteral("Stop Research"));
    ASSERT_NO_FATAL_FAILURE(open(longListRow));
    const RunRow longList = kindNamed("long list");
    const QStringList refused = sourceLinks(1);
    EXPECT_TRUE(longList.refusesStart(*this, refused)) << "the long list offers no start while step two waits between batches";
    EXPECT_TRUE(longList.showsRun(*this)) << "the long list shows step two's research going on, with its Stop";
    EXPECT_EQ(RunCenter::shared().researchRecord(), record.data());
    EXPECT_TRUE(CSVUploadViewModel::runningResearchChildren().isEmpty()) << "no batch runs during the wait";
    ResearchQueueStore::shared().remove(refused.first());
    // The rest of the wait goes quickly.
    DelayScale::setFactor(0.1);

    ASSERT_TRUE(QFile::rename(lateProfile + QStringLiteral(".later"), lateProfile));
    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    const RunRow workflow = kindNamed("workflow step two");
    EXPECT_TRUE(waitFor([&] { return workflow.showsFinished(*this); }, 180s)) << shownText(QStringLiteral("stepNotice")).toStdString();
    EXPECT_EQ(shownText(QStringLiteral("stepNotice")), QStringLiteral("Research completed successfully!"));
    ASSERT_TRUE(waitForRunToSettle(60s));
    EXPECT_EQ(researchedProfilesOf(links), 12) << "every investor researched";

    EXPECT_EQ(RunCenter::shared().researchRecord(), nullptr) << "the research's record ended with it";
    EXPECT_TRUE(RunCenter::shared().runs().isEmpty());
    EXPECT_EQ(started.size(), 1) << "one run from the first batch to the end";
    ASSERT_EQ(heldChanges.size(), 2) << "the research turn was taken once and let go once";
    EXPECT_TRUE(heldChanges.at(0).at(0).toBool());
    EXPECT_FALSE(heldChanges.at(1).at(0).toBool());
    // Only the missing profile was waited for until the checks ran out: each batch followed the
    // one before without that wait.
    EXPECT_EQ(loggedLinesStartingWith(QStringLiteral("⏰ VERIFICATION: Polling timeout reached")), 1);
    EXPECT_EQ(mostAtOnce, 1);
    ResearchQueueStore::shared().clear();
}

// Step two's research panel counts the investors researched over every batch. The founder looks
// at another screen while a later batch runs and comes back: the count goes on from where it
// was, whether the screen shown again takes back the workflow kept meanwhile or takes the run up
// afresh (the kept workflow gone), and it never goes back while the research runs to its end.
TEST_F(WorkflowResearchTurnTest, StepTwosCountGoesOnFromItsEarlierBatchesWhenTheFounderComesBack)
{
    struct Return
    {
        const char *name;
        std::function<void()> whileAway;
    };
    const QList<Return> returns = {
        {"to the workflow kept meanwhile", [] {}},
        {"to a workflow that takes the run up afresh", [] { delete DashboardViewModel::takeKept(); }},
    };
    const int people = DashboardViewModel::researchBatchSize + 2;
    const QString total = CountText::of(people, QStringLiteral("investor"), QStringLiteral("investors"));
    const auto countText = [&](int researched) { return QStringLiteral("%1 of %2 researched").arg(researched).arg(total).toStdString(); };
    const auto shownCount = [&] { return shownText(QStringLiteral("researchCount")).toStdString(); };
    for (const Return &back : returns) {
        SCOPED_TRACE(back.name);
        forgetChildren();
        const QStringList links = sourceLinks(people);
        QStringList counts;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const QString count = shownText(QStringLiteral("researchCount"));
            if (!count.isEmpty() && (counts.isEmpty() || counts.constLast() != count))
                counts.append(count);
        });
        sampler.start(5);

        ASSERT_NO_FATAL_FAILURE(open(workflowRow));
        ASSERT_NO_FATAL_FAILURE(startWorkflowResearch(*this, links));
        // The second batch has researched its first investor; its child rests before the next.
        ASSERT_TRUE(waitFor([&] { return shownCount() == countText(people - 1) && sampleChildren(); }, 180s)) << shownCount();
        HeldChildren held(CSVUploadViewModel::runningResearchChildren());
        ASSERT_TRUE(held.isHeld());

        // The founder looks elsewhere and minimises the window meanwhile.
        ASSERT_NO_FATAL_FAILURE(lookAway(elsewhereRow));
        back.whileAway();
        ASSERT_NO_FATAL_FAILURE(open(workflowRow));
        EXPECT_TRUE(waitFor([&] { return !shownCount().empty(); }, 60s)) << "the panel shows the research again";
        EXPECT_EQ(shownCount(), countText(people - 1)) << "the count goes on from the earlier batches";
        EXPECT_EQ(shownText(QStringLiteral("stepControl")).toStdString(), "Stop Research");

        held.release();
        const RunRow workflow = kindNamed("workflow step two");
        EXPECT_TRUE(waitFor([&] { return workflow.showsFinished(*this); }, 180s)) << shownText(QStringLiteral("stepNotice")).toStdString();
        ASSERT_TRUE(waitForRunToSettle(60s));
        sampler.stop();
        EXPECT_EQ(researchedProfilesOf(links), people);
        int last = -1;
        for (const QString &count : std::as_const(counts)) {
            const int researched = count.section(QLatin1Char(' '), 0, 0).toInt();
            EXPECT_GE(researched, last) << "the count never goes back: " << counts.join(QStringLiteral(" | ")).toStdString();
            last = researched;
        }
        EXPECT_EQ(mostAtOnce, 1);
        ResearchQueueStore::shared().clear();
    }
}

// Between step two's batches (its checks of what a batch researched, here the wait for a profile
// the source does not hold yet) its research is still the run: the long list and the shortlist
// show it with a Stop, and that Stop ends it as stopped.
TEST_F(WorkflowResearchTurnTest, BetweenItsBatchesStepTwosResearchShowsElsewhereWithAStopThatEndsIt)
{
    const RunRow workflow = kindNamed("workflow step two");
    for (const ResearchScreen &looked : researchScreens()) {
        if (looked.screen == workflowRow)
            continue;
        SCOPED_TRACE(looked.name);
        DelayScale::setFactor(0.5);
        forgetChildren();
        const QStringList links = sourceLinks(2);
        const QString lateProfile = profileFileOf(links.at(1));
        ASSERT_TRUE(QFile::rename(lateProfile, lateProfile + QStringLiteral(".later")));
        ASSERT_NO_FATAL_FAILURE(open(workflowRow));
        ASSERT_NO_FATAL_FAILURE(startWorkflowResearch(*this, links));
        ASSERT_TRUE(waitFor([] { return RunCenter::shared().researchRecord() != nullptr; }, 60s));
        const QPointer<RunRecord> record = RunCenter::shared().researchRecord();
        ASSERT_TRUE(waitFor([&] { return record && !record->part() && CSVUploadViewModel::runningResearchChildren().isEmpty() && researchedProfilesOf({links.first()}) == 1; },
                            180s))
            << "step two waits for the missing profile after its batch";
        // Slower checks while the founder looks at the other screen.
        DelayScale::setFactor(1);
        ASSERT_NO_FATAL_FAILURE(open(looked.screen));
        EXPECT_TRUE(waitFor([&] { return looked.showsRun(*this, workflowRow); }, 30s))
            << "the screen says: " << labelText(shell->detailWidget(), QStringLiteral("researchRunWords")).toStdString();
        EXPECT_EQ(RunCenter::shared().researchRecord(), record.data()) << "still between the batches";
        ASSERT_NO_FATAL_FAILURE(looked.clickStop(*this));
        ASSERT_TRUE(waitForRunToSettle(60s));
        EXPECT_TRUE(RunCenter::shared().runs().isEmpty());

        ASSERT_NO_FATAL_FAILURE(open(workflowRow));
        EXPECT_TRUE(waitFor([&] { return workflow.showsStopped(*this); }, 60s)) << shownText(QStringLiteral("stepNotice")).toStdString();
        ASSERT_TRUE(QFile::rename(lateProfile + QStringLiteral(".later"), lateProfile));
        ResearchQueueStore::shared().clear();
    }
}

// At its batch's end step two's research goes on to its checks: the long list, shown meanwhile,
// shows the run with its card's Stop at every change of the research progress while the run goes
// on, and never offers its start.
TEST_F(WorkflowResearchTurnTest, TheLongListOffersNoStartAtTheEndOfStepTwosBatch)
{
    const RunRow workflow = kindNamed("workflow step two");
    const ResearchScreen longList = researchScreens().first();
    const QStringList links = sourceLinks(2);
    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    ASSERT_NO_FATAL_FAILURE(startWorkflowResearch(*this, links));
    ASSERT_TRUE(waitFor([] { return RunCenter::shared().isResearchHeld(); }, 60s));
    ASSERT_NO_FATAL_FAILURE(open(longListRow));
    ASSERT_TRUE(waitFor([&] { return longList.showsRun(*this, workflowRow); }, 30s));

    // Connected after the shown long list, so each look follows the screen's own refresh.
    qsizetype looks = 0;
    QStringList startOffered;
    QObject watcher;
    QObject::connect(&RunCenter::shared().researchProgress(), &ProcessingStateManager::isProcessingChanged, &watcher, [&](bool processing) {
        if (!RunCenter::shared().isResearchHeld())
            return;
        ++looks;
        if (!longList.showsRun(*this, workflowRow))
            startOffered.append(processing ? QStringLiteral("while processing") : QStringLiteral("while not processing"));
    });
    ASSERT_TRUE(waitForRunToSettle(180s));
    EXPECT_GE(looks, 1) << "the batch's end was looked at";
    EXPECT_TRUE(startOffered.isEmpty()) << startOffered.join(QStringLiteral(", ")).toStdString();

    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    EXPECT_TRUE(waitFor([&] { return workflow.showsFinished(*this); }, 60s)) << shownText(QStringLiteral("stepNotice")).toStdString();
    EXPECT_EQ(researchedProfilesOf(links), 2);
    ResearchQueueStore::shared().clear();
}

// A workflow screen that takes up step two's run afresh (the workflow kept meanwhile gone) goes
// on with each investor's tries: an investor whose profile never comes is tried as often as the
// limit allows, not again from its first try.
TEST_F(WorkflowResearchTurnTest, AWorkflowTakingUpTheRunKeepsEachInvestorsTries)
{
    const QStringList links = sourceLinks(2);
    const QString missingProfile = profileFileOf(links.at(1));
    ASSERT_TRUE(QFile::remove(missingProfile));
    SystemLog::shared().clear();
    DelayScale::setFactor(0.1);

    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    ASSERT_NO_FATAL_FAILURE(startWorkflowResearch(*this, links));
    ASSERT_TRUE(waitFor([this] { return sampleChildren(); }, 60s)) << "step two's first batch starts";
    {
        HeldChildren held(CSVUploadViewModel::runningResearchChildren());
        ASSERT_TRUE(held.isHeld());
        ASSERT_NO_FATAL_FAILURE(lookAway(elsewhereRow));
        delete DashboardViewModel::takeKept();
        ASSERT_NO_FATAL_FAILURE(open(workflowRow));
        ASSERT_TRUE(waitFor([&] { return shownText(QStringLiteral("stepControl")) == QStringLiteral("Stop Research"); }, 60s))
            << "the workflow shown again takes the run up";
    }

    const QString unresearched = QStringLiteral("Research completed: 1 investor could not be researched");
    EXPECT_TRUE(waitFor([&] { return shownText(QStringLiteral("stepNotice")).startsWith(unresearched); }, 240s))
        << shownText(QStringLiteral("stepNotice")).toStdString();
    ASSERT_TRUE(waitForRunToSettle(60s));
    EXPECT_EQ(researchedProfilesOf({links.first()}), 1);
    // The first try, then a retry for each try the limit leaves; no batch takes the investor
    // as one not tried yet.
    const qsizetype laterTries = loggedLinesStartingWith(QStringLiteral("🔄 RETRY: Starting automatic retry"))
                               + loggedLinesStartingWith(QStringLiteral("➡️ VERIFICATION:"));
    EXPECT_EQ(laterTries, DashboardViewModel::researchAttemptsPerInvestor - 1);
    ResearchQueueStore::shared().clear();
}

// While step two researches, the long list's progress card and its footer count the same batch:
// the card's share is the footer's researched of its batch.
TEST_F(WorkflowResearchTurnTest, TheLongListsCardAndFooterCountStepTwosBatchAlike)
{
    const QStringList links = sourceLinks(3);
    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    ASSERT_NO_FATAL_FAILURE(startWorkflowResearch(*this, links));
    ASSERT_TRUE(waitFor([this] { return sampleChildren(); }, 60s)) << "step two's batch starts";
    ASSERT_TRUE(waitForProfileDone());
    HeldChildren held(CSVUploadViewModel::runningResearchChildren());
    ASSERT_TRUE(held.isHeld());

    ASSERT_NO_FATAL_FAILURE(open(longListRow));
    const auto card = [this] { return shownText(QStringLiteral("profileProgressPercent")); };
    const auto footer = [this] { return shownText(QStringLiteral("csvFooterProgress")); };
    // "Current Batch: 1/3  |  Daily Progress: ..." as the card's share.
    const auto footerPercent = [&] {
        const QString batch = footer().section(QStringLiteral("Current Batch: "), 1).section(QLatin1Char(' '), 0, 0);
        const qint64 total = batch.section(QLatin1Char('/'), 1).toLongLong();
        return total > 0 ? QStringLiteral("%1%").arg(100 * batch.section(QLatin1Char('/'), 0, 0).toLongLong() / total) : QString();
    };
    EXPECT_TRUE(waitFor([&] { return !card().isEmpty() && card() != QStringLiteral("0%") && footerPercent() == card(); }, 30s))
        << "the card says " << card().toStdString() << ", the footer " << footer().toStdString();
    EXPECT_TRUE(footer().startsWith(QStringLiteral("Current Batch: 1/3"))) << footer().toStdString();

    held.release();
    ASSERT_TRUE(waitForRunToSettle(180s));
    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    EXPECT_TRUE(waitFor([&] { return kindNamed("workflow step two").showsFinished(*this); }, 180s)) << shownText(QStringLiteral("stepNotice")).toStdString();
    ResearchQueueStore::shared().clear();
}
