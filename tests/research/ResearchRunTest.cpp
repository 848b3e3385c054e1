// The long-list research run end to end on the embedded backend with the real research script:
// batches within the limits, the pauses, the close, per-profile errors, the stop, a dying child
// and one count per profile whoever else listens.
#include "ResearchRunFixture.h"

#include "SqliteDatabase.h"

#include "features/csv/CSVUploadController.h"

#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "support/HeldChildren.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace automation_test;
using namespace std::chrono_literals;

namespace research_run_test {

qsizetype loggedTimes(const QString &message)
{
    const QList<LogEntry> entries = SystemLog::shared().entries();
    return std::count_if(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) { return entry.message == message; });
}

qsizetype pendingEntries()
{
    const QList<InvestorData> &entries = ResearchQueueStore::shared().entries();
    return std::count_if(entries.cbegin(), entries.cend(), [](const InvestorData &entry) { return entry.status == ConnectionStatus::Pending; });
}

QStringList batchAnnouncements(const NotificationRecorder &recorder)
{
    QStringList found;
    for (const QString &line : recorder.browserLogs())
        if (line.startsWith(QLatin1String("Found ")))
            found.append(line);
    return found;
}

qsizetype loggedTimesStartingWith(const QString &prefix)
{
    const QList<LogEntry> entries = SystemLog::shared().entries();
    return std::count_if(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) { return entry.message.startsWith(prefix); });
}

const QString closedRunLine = QStringLiteral("All investors processed or completion signal received. Stopping processing.");
const QString countWrittenLine = QStringLiteral("✅ Successfully called increment_daily_researched_count");

} // namespace research_run_test

using namespace research_run_test;

TEST_F(ResearchRunFixture, BatchesKeepTheLimitsPauseForTheDayAndCloseOnceAfterContinueAnyway)
{
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("5")},
                     {QStringLiteral("daily_limit"), QStringLiteral("8")},
                     {QStringLiteral("research_investors_processed"), 0}});
    queue(sourceLinks(12));
    SystemLog::shared().clear();
    NotificationRecorder recorder({PythonBridgeService::BrowserLogUpdate});
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();

    model->startProcessing();
    // The first batch is followed by a cooldown that runs down and resumes the run by itself.
    ASSERT_TRUE(waitFor([&] { return model->showDailyLimitWarningPopup(); }, 120s)) << batchAnnouncements(recorder).join('\n').toStdString();
    EXPECT_EQ(batchAnnouncements(recorder),
              QStringList({QStringLiteral("Found 5 profiles to process (filtered from 12, respecting limits)"),
                           QStringLiteral("Found 3 profiles to process (filtered from 7, respecting limits)")}));
    EXPECT_EQ(pendingEntries(), 4);
    EXPECT_EQ(researchedToday(), 8);
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());

    model->continueAnyway();
    EXPECT_EQ(model->batchCooldownRemaining(), CSVUploadViewModel::continueAnywayCooldownSeconds);
    ASSERT_TRUE(waitFor([&] { return loggedTimes(closedRunLine) > 0 && CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 120s));
    ASSERT_TRUE(waitFor([&] { return founderRow().value(QStringLiteral("research_investors_processed")).toInteger() == 12; }));
    EXPECT_EQ(batchAnnouncements(recorder).value(2), QStringLiteral("Found 4 profiles to process (filtered from 4, respecting limits)"));
    EXPECT_EQ(researchedToday(), 12);
    EXPECT_EQ(pendingEntries(), 0);
    EXPECT_FALSE(model->continueProcessing());
    // The flag goes once the run's last counts have landed.
    EXPECT_TRUE(waitFor([] { return !RunCenter::shared().isResearchHeld(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(loggedTimes(closedRunLine), 1);
}

TEST_F(ResearchRunFixture, AProfileMissingFromTheSourceIsAnErrorAndItsBatchGoesOn)
{
    const QStringList known = sourceLinks(2);
    queue({known[0], unknownLink(), known[1]});
    SystemLog::shared().clear();
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();

    model->startProcessing();
    ASSERT_TRUE(waitFor([&] { return loggedTimes(closedRunLine) == 1; }, 60s));
    ASSERT_TRUE(waitForRunToSettle());
    // The check after the batch takes the researched links out; the missing one stays, marked.
    ASSERT_TRUE(waitFor([] { return ResearchQueueStore::shared().entries().size() == 1; }));
    EXPECT_EQ(linksOf(ResearchQueueStore::shared().entries()), QStringList{unknownLink()});
    EXPECT_EQ(statusOf(unknownLink()), ConnectionStatus::Error);
    EXPECT_EQ(researchedToday(), 2);
    EXPECT_FALSE(model->showError());
}

// The card's counted share is currentIndex / totalProfiles: they must be the profiles the child
// researched and its batch's length, as the footer counts its batch: a failed profile is not
// researched, and none counts twice.
TEST_F(ResearchRunFixture, TheRunsCountsAreTheProfilesItsChildResearchedOfItsBatch)
{
    const QStringList known = sourceLinks(2);
    queue({known[0], unknownLink(), known[1]});
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
    ProcessingStateManager &state = model->stateManager();
    QList<std::pair<qint64, qint64>> counts;
    QObject::connect(&state, &ProcessingStateManager::progressChanged, model.get(), [&] {
        const std::pair<qint64, qint64> now{state.currentIndex(), state.totalProfiles()};
        if (state.isProcessing() && state.currentIndex() > 0 && (counts.isEmpty() || counts.last() != now))
            counts.append(now);
    });

    model->startProcessing();
    ASSERT_TRUE(waitFor([&] { return loggedTimes(closedRunLine) == 1; }, 60s));
    ASSERT_TRUE(waitForRunToSettle());
    EXPECT_EQ(counts, (QList<std::pair<qint64, qint64>>{{1, 3}, {2, 3}}));
    // The long list's footer counts the same: 2 researched of the batch of 3.
    const CSVUploadController footer(nullptr);
    ASSERT_EQ(footer.viewModel(), model.get());
    EXPECT_EQ(footer.footerProgressText().toStdString(), "Current Batch: 2/3  |  Daily Progress: 2/100");
}

TEST_F(ResearchRunFixture, TheSecondOfTwoStartsInOneTurnIsRefused)
{
    queue(sourceLinks(1));
    SystemLog::shared().clear();
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
    std::unique_ptr<CSVUploadViewModel> other = makeRunViewModel();

    model->startProcessing();
    other->startProcessing();
    EXPECT_EQ(loggedTimes(QStringLiteral("Processing already in progress, ignoring duplicate start request")), 1);
    ASSERT_TRUE(waitFor([&] { return loggedTimes(closedRunLine) == 1; }, 60s));
    ASSERT_TRUE(waitForRunToSettle());
    // The count is written as the run closes; its answer may come a moment later.
    EXPECT_TRUE(waitFor([&] { return researchedToday() == 1; })) << researchedToday();
}

// A Stop before the run has asked for its child (its start still reads today's count) ends the
// run at once, and a Run right after it is a run of its own: the stopped start's steps end where
// they are, so the new run's child is the only one, and it researches every link.
TEST_F(ResearchRunFixture, AStopBeforeTheChildIsAskedForLaunchesNothingAndARunRightAfterIsTheOnlyOne)
{
    const QStringList links = sourceLinks(2);
    queue(links);
    SystemLog::shared().clear();
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
    QSignalSpy ended(model.get(), &CSVUploadViewModel::runEnded);

    model->startProcessing();
    RunRecord *stopped = RunCenter::shared().recordOf(model.get());
    ASSERT_NE(stopped, nullptr);
    stopped->requestStop();
    EXPECT_FALSE(RunCenter::shared().isResearchHeld()) << "no child is on its way: the run ends at once";
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<RunEnd>(), RunEnd::Stopped);

    model->startProcessing();
    ASSERT_TRUE(RunCenter::shared().isResearchHeld()) << "the Run right after the Stop starts a run of its own";
    ASSERT_TRUE(waitFor([&] { return loggedTimes(closedRunLine) == 1; }, 60s));
    ASSERT_TRUE(waitForRunToSettle());
    EXPECT_EQ(loggedTimesStartingWith(QStringLiteral("Automation process started successfully")), 1) << "one child, the new run's";
    EXPECT_EQ(researchedProfilesOf(links), 2);
    EXPECT_TRUE(waitFor([&] { return researchedToday() == 2; })) << researchedToday();
}

TEST_F(ResearchRunFixture, AStopMidBatchEndsTheChildAndPutsItsEntriesBack)
{
    // Half a second between profiles: time to stop after the first.
    DelayScale::setFactor(0.25);
    const QStringList links = sourceLinks(4);
    queue(links);
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();

    model->startProcessing();
    ASSERT_TRUE(waitFor([&] { return statusOf(links[0]) == ConnectionStatus::Connected; }, 60s));
    QPointer<QProcess> child = model->currentProcess();
    ASSERT_TRUE(child);
    model->stopProcessing();
    ASSERT_TRUE(waitFor([&] { return !child; }, 20s));
    EXPECT_FALSE(RunCenter::shared().researchProgress().isProcessing());
    // The flag goes once the child is gone and the profile it finished is counted.
    EXPECT_TRUE(waitForRunToSettle(20s));
    EXPECT_EQ(statusOf(links[0]), ConnectionStatus::Connected);
    for (const QString &link : links.mid(1))
        EXPECT_EQ(statusOf(link), ConnectionStatus::Pending) << link.toStdString();
    EXPECT_LT(researchedToday(), 4);
}

TEST_F(ResearchRunFixture, AChildThatDiesMarksTheRestOfItsBatchError)
{
    DelayScale::setFactor(0.25);
    const QStringList links = sourceLinks(3);
    queue(links);
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();

    model->startProcessing();
    ASSERT_TRUE(waitFor([&] { return statusOf(links[0]) == ConnectionStatus::Connected; }, 60s));
    ASSERT_TRUE(model->currentProcess());
    model->currentProcess()->kill();
    ASSERT_TRUE(waitForRunToSettle(20s));

    EXPECT_EQ(statusOf(links[0]), ConnectionStatus::Connected);
    EXPECT_EQ(statusOf(links[1]), ConnectionStatus::Error);
    EXPECT_EQ(statusOf(links[2]), ConnectionStatus::Error);
    EXPECT_TRUE(model->showError());
    EXPECT_FALSE(RunCenter::shared().researchProgress().isProcessing());
}

TEST_F(ResearchRunFixture, OneCountPerProfileBesideAnotherViewModelAndAConnectionRequestRun)
{
    const QStringList links = sourceLinks(4);
    // The first two are researched already: the connection-request run reports them as it sends.
    for (const QString &link : links.mid(0, 2))
        addResearchedRow(link, {{QStringLiteral("name"), QStringLiteral("Known Investor")},
                                {QStringLiteral("reason"), QStringLiteral("Backs our field.")},
                                {QStringLiteral("linkedin_connection_request"), QStringLiteral("Hello there")}});
    queue(links.mid(2));
    NotificationRecorder recorder({PythonBridgeService::AutomationProgress});
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
    std::unique_ptr<CSVUploadViewModel> bystander = makeRunViewModel();

    model->startProcessing();
    bridge->bridge().runConnectionRequests(links.mid(0, 2), bridge->recordLaunch());
    ASSERT_TRUE(bridge->waitForLaunches(1, 60000));
    ASSERT_TRUE(waitFor([&] { return !bridge->launches[0].process; }, 60s));
    ASSERT_TRUE(waitFor([&] { return loggedTimes(closedRunLine) >= 1; }, 60s));
    ASSERT_TRUE(waitForRunToSettle());
    // The run settles before the backend has answered its last count write.
    ASSERT_TRUE(waitFor([] { return loggedTimesStartingWith(countWrittenLine) >= 2; }, 60s));

    qsizetype outreachCompletions = 0;
    for (const QVariantMap &info : recorder.progress())
        outreachCompletions += info.value(QStringLiteral("phase")).toString() == u"COMPLETE" && info.value(PythonBridgeService::ScriptKey).toString() != PythonBridgeService::ResearchScript;
    EXPECT_EQ(outreachCompletions, 2) << "the connection-request run reported its sends";
    EXPECT_EQ(researchedToday(), 2);
    EXPECT_EQ(model->dailyProcessedCount(), 2);
    EXPECT_EQ(bystander->dailyProcessedCount(), 0);
}

// Today's count cannot be read (here the founder's row is gone from the backend): the run does not
// start a batch that would count from 0, and says why in words.
TEST_F(ResearchRunFixture, ARunWhoseDailyCountCannotBeReadDoesNotStart)
{
    const QStringList links = sourceLinks(2);
    queue(links);
    ASSERT_NO_FATAL_FAILURE(removeFounderRow());
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
    QSignalSpy ended(model.get(), &CSVUploadViewModel::runEnded);

    model->startProcessing();
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }, 30s));
    EXPECT_EQ(ended.at(0).at(0).value<RunEnd>(), RunEnd::Failed);
    EXPECT_TRUE(model->showError());
    EXPECT_TRUE(model->errorMessage().contains(QStringLiteral("today's research count could not be read"))) << model->errorMessage().toStdString();
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());
    EXPECT_TRUE(CSVUploadViewModel::runningResearchChildren().isEmpty()) << "no batch was launched";
    for (const QString &link : links)
        EXPECT_EQ(statusOf(link), ConnectionStatus::Pending) << link.toStdString();
}

// Stop between a browser restart's two children: the run holds the research flag until the
// successor has come and been ended, and never takes that child up.
TEST_F(ResearchRunFixture, AStopBetweenTheChildrenOfABrowserRestartHoldsTheFlagUntilTheSuccessorHasGone)
{
    DelayScale::setFactor(0.5);
    ASSERT_NO_FATAL_FAILURE(useResearchScript(QStringLiteral("browser_restart_then_final.py")));
    queue(sourceLinks(1));
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
    model->startProcessing();
    ASSERT_TRUE(waitFor([] { return !CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));
    // The first child cannot reach its browser and is ended; its successor comes a second later.
    ASSERT_TRUE(waitFor([] { return CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));
    ASSERT_TRUE(RunCenter::shared().isResearchHeld());

    model->stopProcessing();
    EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "the successor is still on its way";
    ASSERT_TRUE(waitFor([] { return !RunCenter::shared().isResearchHeld(); }, 60s));
    EXPECT_EQ(model->currentProcess(), nullptr) << "the successor was never taken up";
    EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().isEmpty());
    EXPECT_EQ(researchedToday(), 0);
}

// A research child still being launched belongs to its run: a Stop ends it as soon as it
// exists and the run holds the flag until it has exited; a view model that goes meanwhile leaves
// no child behind. Either way nothing is researched and nothing counted.
TEST_F(ResearchRunFixture, AChildStillBeingLaunchedEndsAsItComesWhenItsRunIsStoppedOrGone)
{
    struct InFlightCase
    {
        const char *name;
        std::function<void(std::unique_ptr<CSVUploadViewModel> &)> act;
        bool flagHeldMeanwhile;
    };
    const QList<InFlightCase> cases = {
        {"stopped through its record",
         [](std::unique_ptr<CSVUploadViewModel> &model) { RunCenter::shared().recordOf(model.get())->requestStop(); }, true},
        {"its view model gone", [](std::unique_ptr<CSVUploadViewModel> &model) { model.reset(); }, false},
    };
    for (const InFlightCase &inFlight : cases) {
        SCOPED_TRACE(inFlight.name);
        SystemLog::shared().clear();
        const QStringList links = sourceLinks(2);
        queue(links);
        HeldCredentials hold(&AutomationCredentials::fromAuthService);
        bridge->bridge().setCredentialsProvider(hold.provider());
        std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
        std::optional<qsizetype> childrenWhenTheFlagWent;
        QObject watcher;
        QObject::connect(&RunCenter::shared(), &RunCenter::researchHeldChanged, &watcher, [&](bool held) {
            if (!held)
                childrenWhenTheFlagWent = ProcessRegistry::shared().runningProcesses().size();
        });

        model->startProcessing();
        ASSERT_TRUE(waitFor([&] { return hold.waiting() == 1; }, 60s));
        ASSERT_NO_FATAL_FAILURE(inFlight.act(model));
        EXPECT_EQ(RunCenter::shared().isResearchHeld(), inFlight.flagHeldMeanwhile);

        hold.release();
        ASSERT_TRUE(waitFor([] { return loggedTimesStartingWith(QStringLiteral("Automation process started successfully")) == 1; }, 60s))
            << "the held launch went on and made its child";
        ASSERT_TRUE(waitFor([] { return ProcessRegistry::shared().runningProcesses().isEmpty() && !RunCenter::shared().isResearchHeld(); }, 60s));
        if (inFlight.flagHeldMeanwhile) {
            ASSERT_TRUE(childrenWhenTheFlagWent.has_value());
            EXPECT_EQ(*childrenWhenTheFlagWent, 0) << "the flag went once the child had exited";
        }
        // What the script itself wrote, not what the app followed: an orphan child's research
        // reaches the backend with no view model counting it.
        EXPECT_EQ(researchedProfilesOf(links), 0) << "the child researched nobody";
        EXPECT_EQ(researchedToday(), 0);
        for (const QString &link : links)
            EXPECT_EQ(statusOf(link), ConnectionStatus::Pending) << link.toStdString();
        ResearchQueueStore::shared().clear();
    }
}

// Two Stops of one run, as two screens give them (the run's record, then the sign-out's stop of
// every run), while its child takes its time to end: the second changes nothing, and the flag is
// held until the child has exited.
TEST_F(ResearchRunFixture, ASecondStopWhileTheChildEndsKeepsTheFlagUntilItHasExited)
{
    DelayScale::setFactor(0.25);
    ASSERT_NO_FATAL_FAILURE(useResearchScript(QStringLiteral("ignore_sigterm.py")));
    queue(sourceLinks(1));
    NotificationRecorder recorder({PythonBridgeService::BrowserLogUpdate});
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
    model->startProcessing();
    ASSERT_TRUE(waitFor([&] { return recorder.browserLogs().contains(QStringLiteral("ready")); }, 60s)) << "the child ignores SIGTERM from now on";
    QPointer<QProcess> child = model->currentProcess();
    ASSERT_TRUE(child);

    RunCenter::shared().recordOf(model.get())->requestStop();
    NotificationCenter::shared().post(QStringLiteral("StopAllProcessing"));
    EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "the child is still ending";
    EXPECT_TRUE(child && child->state() != QProcess::NotRunning);
    ASSERT_TRUE(waitFor([] { return !RunCenter::shared().isResearchHeld(); }, 60s));
    EXPECT_TRUE(!child || child->state() == QProcess::NotRunning) << "the flag went before its child had exited";
    EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().isEmpty());
}

// The child reports a failure of the whole run, and the founder's Stop comes in the same turn,
// before the failure is handled: the run ends as stopped, and holds its record and the flag until
// its child (stuck, deaf to the polite stop) has exited.
TEST_F(ResearchRunFixture, AStopRightAfterTheChildReportsAFailureStillWaitsForTheChild)
{
    DelayScale::setFactor(0.25);
    ASSERT_NO_FATAL_FAILURE(useResearchScript(QStringLiteral("run_error_then_stuck.py")));
    const QStringList links = sourceLinks(1);
    queue(links);
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
    QSignalSpy ended(model.get(), &CSVUploadViewModel::runEnded);
    QObject watcher;
    NotificationCenter::shared().observe(PythonBridgeService::BrowserLogUpdate, &watcher, [&](const QVariantMap &info) {
        RunRecord *record = RunCenter::shared().recordOf(model.get());
        if (record && info.value(QStringLiteral("log")).toString().startsWith(QLatin1String("PROGRESS:ERROR:")))
            record->requestStop();
    });
    std::optional<qsizetype> childrenWhenTheFlagWent;
    QObject::connect(&RunCenter::shared(), &RunCenter::researchHeldChanged, &watcher, [&](bool held) {
        if (!held)
            childrenWhenTheFlagWent = ProcessRegistry::shared().runningProcesses().size();
    });

    model->startProcessing();
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }, 60s));
    ASSERT_TRUE(childrenWhenTheFlagWent.has_value());
    EXPECT_EQ(*childrenWhenTheFlagWent, 0) << "the flag went once the child had exited";
    EXPECT_EQ(ended.at(0).at(0).value<RunEnd>(), RunEnd::Stopped);
    EXPECT_FALSE(model->showError()) << model->errorMessage().toStdString();
    EXPECT_EQ(statusOf(links.first()), ConnectionStatus::Pending);
    EXPECT_TRUE(waitForRunToSettle());
}

// A profile the child still completes as it is stopped was researched: it counts for the day
// like every other, while the run's progress says it stopped.
TEST_F(ResearchRunFixture, AProfileTheStoppedChildStillCompletesIsCounted)
{
    // A grace long enough for the child to finish its profile on a busy machine before SIGKILL.
    DelayScale::setFactor(0.5);
    ASSERT_NO_FATAL_FAILURE(useResearchScript(QStringLiteral("finish_profile_on_sigterm.py")));
    const QStringList links = sourceLinks(2);
    queue(links);
    NotificationRecorder recorder({PythonBridgeService::BrowserLogUpdate});
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
    model->startProcessing();
    ASSERT_TRUE(waitFor([&] { return recorder.browserLogs().contains(QStringLiteral("ready")); }, 60s));

    RunCenter::shared().recordOf(model.get())->requestStop();
    ASSERT_TRUE(waitForRunToSettle());
    EXPECT_EQ(researchedToday(), 1) << "counted before the run let the flag go";
    EXPECT_EQ(statusOf(links[0]), ConnectionStatus::Connected);
    EXPECT_EQ(statusOf(links[1]), ConnectionStatus::Pending);
    EXPECT_EQ(RunCenter::shared().researchProgress().currentPhase(), QStringLiteral("Stopped"));
}

// The browser of a restart cannot be started again (here its Python is gone): the run fails in
// words, its batch is marked, the flag goes and no child is left.
TEST_F(ResearchRunFixture, ABrowserThatCannotBeStartedAgainFailsTheRunInWords)
{
    DelayScale::setFactor(0.25);
    // A bridge on a virtual environment of its own, whose Python the first child removes.
    QTemporaryDir venv;
    ASSERT_TRUE(venv.isValid());
    BridgeFixture ownVenv;
    ownVenv.config.venvFolder = venv.filePath(QStringLiteral("venv"));
    ownVenv.useAccountSession = true;
    ownVenv.installScript(QStringLiteral("browser_restart_without_python.py"), QStringLiteral("linkedin_automation"));
    ASSERT_TRUE(ownVenv.setUp());
    const QStringList links = sourceLinks(2);
    queue(links);
    auto model = std::make_unique<CSVUploadViewModel>();
    model->setAutomationBridge(&ownVenv.bridge());
    QSignalSpy ended(model.get(), &CSVUploadViewModel::runEnded);

    model->startProcessing();
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }, 60s));
    EXPECT_EQ(ended.at(0).at(0).value<RunEnd>(), RunEnd::Failed);
    EXPECT_TRUE(model->showError());
    EXPECT_TRUE(model->errorMessage().startsWith(QStringLiteral("Research stopped: the automation on this computer failed. The investors researched "
                                                                "so far are kept. Start the research again")))
        << model->errorMessage().toStdString();
    for (const QString &link : links)
        EXPECT_EQ(statusOf(link), ConnectionStatus::Error) << link.toStdString();
    EXPECT_TRUE(waitForRunToSettle());
    EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().isEmpty());
    EXPECT_EQ(researchedToday(), 0);
}

// The outcomes a child reports in one write come in one read: they are one change of the queue,
// written once, and the change of each person's status leaves the queue's list where it is
// rather than copying every entry (a long queue froze the window for each line).
TEST_F(ResearchRunFixture, TheOutcomesOfOneReadAreOneChangeOfTheQueueThatCopiesNothing)
{
    ASSERT_NO_FATAL_FAILURE(useResearchScript(QStringLiteral("outcomes_in_one_write.py")));
    const QStringList links = {QStringLiteral("https://www.linkedin.com/in/one-read-a"), QStringLiteral("https://www.linkedin.com/in/one-read-b"),
                               QStringLiteral("https://www.linkedin.com/in/one-read-c")};
    queue(links);
    ResearchQueueStore &store = ResearchQueueStore::shared();
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();
    model->startProcessing();
    ASSERT_TRUE(waitFor([&] { return statusOf(links.last()) == ConnectionStatus::Processing; }, 60s));
    // The save of the batch's start is done: nothing else holds the list.
    ResearchQueueStore::waitUntilSaved();
    const InvestorData *list = store.entries().constData();
    // The statuses of the three at each change; the check after the batch takes the researched
    // one out of the queue later.
    QList<QList<std::optional<ConnectionStatus>>> changes;
    QList<bool> listKept;
    QObject::connect(&store, &ResearchQueueStore::changed, model.get(), [&] {
        QList<std::optional<ConnectionStatus>> statuses;
        for (const QString &link : links) {
            const auto entry = std::find_if(store.entries().cbegin(), store.entries().cend(),
                                            [&link](const InvestorData &queued) { return queued.linkedinLink == link; });
            statuses.append(entry == store.entries().cend() ? std::nullopt : std::optional(entry->status));
        }
        changes.append(statuses);
        listKept.append(store.entries().constData() == list);
    });

    QFile go(bridge->bridge().scriptsFolder() + QStringLiteral("/go"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(waitForRunToSettle());
    ASSERT_FALSE(changes.isEmpty());
    const QList<std::optional<ConnectionStatus>> outcomes = {ConnectionStatus::Error, ConnectionStatus::Error, ConnectionStatus::Connected};
    EXPECT_EQ(changes.first(), outcomes) << "the first change after the read holds all three outcomes";
    EXPECT_TRUE(listKept.first()) << "a status change copied the queue";
    EXPECT_EQ(statusOf(links[0]), ConnectionStatus::Error);
    EXPECT_EQ(statusOf(links[1]), ConnectionStatus::Error);
}

// Another founder signs in on the account session while a run's child researches (which stops
// the run): a research total the run still adds is added to the founder the run researched for,
// whoever is signed in by then.
TEST_F(ResearchRunFixture, ATotalAddedAfterAnotherFounderSignedInCountsForTheRunsOwnFounder)
{
    // A child that researches nothing until it is stopped: the run cannot end by itself before
    // the account changes, however slow the machine.
    ASSERT_NO_FATAL_FAILURE(useResearchScript(QStringLiteral("research_until_stopped.py")));
    // The stop at the account change kills the stopped child once its grace is over: the grace
    // outlasts the sign-in of the other founder however slow the machine, so the run still holds
    // its account when the total is added. The child ends on its SIGTERM at once when continued.
    DelayScale::setFactor(6.0);
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("10")},
                     {QStringLiteral("daily_limit"), QStringLiteral("10")},
                     {QStringLiteral("research_investors_processed"), 3}});
    const QString founder = AuthService::shared().currentUser()->id;
    QTemporaryDir otherFolder;
    ASSERT_TRUE(otherFolder.isValid());
    BackendClient other(AuthService::shared().supabase()->baseUrl(), AuthService::shared().supabaseAnonKey());
    other.setSessionFilePath(otherFolder.filePath(QStringLiteral("other-session.json")));
    ASSERT_TRUE(runTask(other.signUp(QStringLiteral("other-%1@example.com").arg(UuidText::random().toString(QUuid::Id128).left(12)),
                                     QStringLiteral("another long passphrase")))
                    ->ok());
    const QStringList links = sourceLinks(2);
    queue(links);
    std::unique_ptr<CSVUploadViewModel> model = makeRunViewModel();

    model->startProcessing();
    ASSERT_TRUE(waitFor([] { return !CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));
    // The batch is under way: its child is the run's own, not one still being launched.
    ASSERT_TRUE(waitFor([&] { return statusOf(links.first()) == ConnectionStatus::Processing; }, 60s));
    // The child waits while the account session changes hands, however slow the machine.
    HeldChildren held(CSVUploadViewModel::runningResearchChildren());
    ASSERT_TRUE(held.isHeld());
    const Session recovery = *other.storedSession();
    AuthService::shared().handleIncomingURL(QStringLiteral("dorizozo://reset-password#type=recovery&access_token=%1&refresh_token=%2")
                                                .arg(recovery.accessToken, recovery.refreshToken));
    ASSERT_TRUE(waitFor([&] { return AuthService::shared().currentUser() && AuthService::shared().currentUser()->id == recovery.user.id; }, 30s));
    ASSERT_TRUE(RunCenter::shared().isResearchHeld()) << "the stopped run holds its account until its child has ended";
    ASSERT_TRUE(runVoidTask(model->trackResearchedInvestors(2)));
    held.release();

    ASSERT_TRUE(waitFor([] { return !RunCenter::shared().isResearchHeld() && CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 120s));
    SqliteDatabase db;
    QString error;
    ASSERT_TRUE(db.open(QDir(AppSettings::shared().dataDirectory()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT research_investors_processed FROM onboarding_profiles WHERE user_id = ?"), {founder.toLower()}, -1), 5)
        << "the two profiles count for the founder the run researched for";
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM onboarding_profiles WHERE user_id = ? AND research_investors_processed > 0"),
                        {recovery.user.id.toLower()}, -1),
              0);
    AuthService::shared().setShowNewPasswordView(false);
}
