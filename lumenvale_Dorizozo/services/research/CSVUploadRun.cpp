// The research run of CSVUploadViewModel: the start and its settling of the queue, the batches
// within the limits, the research child of each batch and its end, the cooldown and daily-limit
// pauses, the failure step and the close of the run.
#include "services/research/CSVUploadViewModel.h"

#include "services/failure/FailureLog.h"
#include "models/ResearchLimits.h"
#include "platform/ApplicationKeeper.h"
#include "platform/BulkWorkPool.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "platform/SignalWait.h"
#include "platform/WorkerResult.h"
#include "services/auth/AuthService.h"
#include "services/automation/AutomationFailure.h"
#include "services/automation/AutomationLaunchWaiter.h"
#include "services/automation/PythonBridgeService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/ResearchRunWords.h"
#include "services/research/ResearchStartPlan.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// One list for all view models, created at first use. Its pointers turn null when a process is
// deleted, and ended children stay listed until runningResearchChildren sorts them out.
QList<QPointer<QProcess>> &researchChildRegistry()
{
    static QList<QPointer<QProcess>> children;
    return children;
}

QString runFlagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A queue this long is decided on a worker; a shorter one costs less than the hop.
constexpr qsizetype startPlanWorkerSize = 2000;

// Keeps the view models whose run is in progress for the session, whatever screen comes and goes.
QObject &runKeeper()
{
    return applicationKeeper(QStringLiteral("researchRunKeeper"));
}

// A stop is known only by the failure's text. Status 15 is the number of the terminate signal, and
// the text matches the one handleBatchTermination builds. If that wording changes,
// handleProcessError shows a stop as a failed run.
bool isStop(const Failure &failure)
{
    return FailureLog::mentions(failure, QLatin1String("terminated with status 15")) || FailureLog::mentions(failure, QLatin1String("Processing stopped by user"));
}

// The same status change for each link of a batch.
QList<QueueStatusChange> batchStatusChanges(const QStringList &links, ConnectionStatus to, const QList<ConnectionStatus> &from,
                                                            bool everyEntry = false)
{
    // One change per link, in the order of the links. Callers rely on this when they read the
    // result of setStatuses by the link's place in the batch.
    QList<QueueStatusChange> changes;
    changes.reserve(links.size());
    for (const QString &link : links)
        changes.append({.link = link, .to = to, .from = from, .everyEntry = everyEntry});
    return changes;
}

} // namespace

// Finds the view model a returning screen can take up again: same origin, a run still held, and
// started by the account now signed in. The result is null when there is none.
CSVUploadViewModel *CSVUploadViewModel::runInProgress(Origin origin)
{
    // A run still stopping for an account that has gone is not shown on the next account's screens.
    const QString signedIn = AuthService::shared().account().userId();
    for (const QPointer<CSVUploadViewModel> &instance : activeInstances()) {
        if (instance && instance->origin() == origin && instance->isRunInProgress() && instance->m_runAccount.userId() == signedIn)
            return instance.data();
    }
    return nullptr;
}

// The reasons are tried from the most particular to the most general, because a stopping or paused
// run is also a run in progress and would otherwise get the vaguer sentence.
FailureSentence CSVUploadViewModel::refusalWhileAnotherRuns()
{
    // A stopped run is still the run until its child has finished the profile in hand and exited.
    if (SessionServices::currentRuns().isResearchStopping())
        return FailureWords::refusal("The last run is still stopping... Start again once it has stopped.");
    for (const QPointer<CSVUploadViewModel> &instance : activeInstances()) {
        if (instance && instance->isRunPaused())
            return FailureWords::refusal("Another research run is paused for its cooldown and goes on by itself. Wait until it has finished.");
    }
    return FailureWords::refusal("Another research run is in progress. Wait until it has finished.");
}

// During a run the parent is the run keeper, so the new keeper is only noted and releaseRun moves
// the view model to it later. A null keeper is noted too, but never becomes the parent.
void CSVUploadViewModel::setKeeper(QObject *keeper)
{
    m_keeper = keeper;
    if (!m_holdsActiveRun && parent() && keeper)
        setParent(keeper);
}

RunKind CSVUploadViewModel::runKind() const
{
    switch (m_origin) {
    case Origin::LongList:
        return RunKind::LongListResearch;
    case Origin::ShortlistQueue:
        // A rerun counts as a kind of its own only for the shortlist queue; the other origins
        // ignore m_researchAgain.
        return m_researchAgain ? RunKind::ShortlistRerun : RunKind::ShortlistResearch;
    case Origin::Workflow:
        return RunKind::WorkflowResearch;
    }
    return RunKind::LongListResearch;
}

// True means that this view model holds the run, whether taken now or held before.
// resumeAfterCooldown needs the second case, since a paused run never gave up its hold. On false
// nothing has been changed.
bool CSVUploadViewModel::holdRun()
{
    // The last run has ended but still waits for its profile counts. Taking a new hold now would
    // let that late release end the new run.
    if (m_releaseAwaitsCounts)
        return false;
    // A run of this view model that was stopped holds the flag until its child has exited; a
    // start meanwhile is refused, never taken up by the run that is ending.
    if (m_holdsActiveRun)
        return !isStopping();
    RunCenter &runs = SessionServices::currentRuns();
    const RunRecord::Stopper stop = [this] { stopProcessing(); };
    // A run that belongs to a larger one joins it as a part, any other is registered under its own
    // kind. The members below change only once the run centre has agreed.
    if (!(m_partOf ? runs.beginPart(m_partOf, this, stop) : runs.beginRun(runKind(), this, stop)))
        return false;
    m_holdsActiveRun = true;
    m_stopAwaitsChild = false;
    // A view model owned by an object (a screen, the queue, the workflow's run) is kept for the
    // run meanwhile; one without a parent is owned by its creator in another way and stays so.
    if (parent() && parent() != &runKeeper()) {
        // The present parent is remembered as the keeper so that releaseRun can give the view
        // model back. A keeper set earlier through setKeeper takes precedence.
        if (!m_keeper)
            m_keeper = parent();
        setParent(&runKeeper());
    }
    Q_EMIT runInProgressChanged(true);
    return true;
}

// Two signs of a stop are joined: the run centre's record of a stop request, and the wait for a
// child that was told to end. Without a held run neither counts.
bool CSVUploadViewModel::isStopping() const
{
    if (!m_holdsActiveRun)
        return false;
    const RunRecord *record = SessionServices::currentRuns().recordOf(this);
    return m_stopAwaitsChild || (record && record->isStopRequested());
}

// Gives the run back once; a second call finds no hold and does nothing. endChildOfStoppedRun
// relies on that, because both the end and the deletion of its process lead here.
void CSVUploadViewModel::releaseRun(RunEnd end, const QString &failure)
{
    if (!m_holdsActiveRun || m_releaseAwaitsCounts)
        return;
    // A run is over once the profiles it researched are counted: the next batch, screen or
    // look at the daily progress reads the count the backend holds.
    if (m_countWritesInFlight > 0) {
        // The hold stays during the wait, and calls meanwhile return at the check above, so the
        // first end given is the one reported. The connection fires once, with its own copies of
        // the arguments.
        m_releaseAwaitsCounts = true;
        connect(
            this, &CSVUploadViewModel::countWritesSettled, this,
            [this, end, failure] {
                // Cleared before the call below, which would otherwise return at its own first
                // check and leave the run held.
                m_releaseAwaitsCounts = false;
                releaseRun(end, failure);
            },
            Qt::SingleShotConnection);
        return;
    }
    // A stopped run says what it did, on its screen or on the next one of its flow.
    const QString said = end == RunEnd::Stopped ? stoppedSummary() : failure;
    // The hold is dropped only after the stopped summary has been made and before anybody is told,
    // so code called from here on no longer finds this run in progress.
    m_holdsActiveRun = false;
    m_stopAwaitsChild = false;
    m_runAccount = BackendAccount();
    // With nothing of its flow holding the view model any more, the outcome waits in the
    // session's run centre for the next screen of the flow.
    SessionServices::currentRuns().endRun(this, m_keeper ? std::nullopt : std::optional<RunOutcome>(RunOutcome{end, said}));
    if (end == RunEnd::Stopped && m_keeper) {
        setRunSummary(said);
        // The profiles researched before the Stop show their research now, not at the next start.
        checkExistingProfilesInBackend();
    }
    if (parent() == &runKeeper()) {
        // With a keeper the view model goes back to it and lives on. Without one it has no owner
        // left after the run, so it leaves the list of instances and deletes itself.
        if (m_keeper) {
            setParent(m_keeper);
        } else {
            // Going: a screen that appears before the deletion makes a view model of its own,
            // which shows the kept outcome, rather than taking up this one.
            unregisterInstance();
            setParent(nullptr);
            deleteLater();
        }
    }
    // The object still exists here even when deleteLater was called, since the deletion waits for
    // the event loop. runEnded carries the failure text as it was passed, not the summary of a
    // stopped run.
    Q_EMIT runInProgressChanged(false);
    Q_EMIT runEnded(end, failure);
}

QString CSVUploadViewModel::stoppedSummary()
{
    // The statuses the child's last lines gave count too.
    applyLineStatuses();
    // Only pending entries of this run's links count as waiting. With 12 completed and 30 pending,
    // 20 of them in scope, the sentence is made from 12 and 20.
    const QList<InvestorData> &entries = investors();
    const qint64 waiting = std::count_if(entries.cbegin(), entries.cend(),
                                         [this](const InvestorData &entry) { return entry.status == ConnectionStatus::Pending && inRunScope(entry.linkedinLink); });
    return ResearchRunWords::stopped(m_completedThisRun, waiting);
}

void CSVUploadViewModel::setRunSummary(const QString &summary)
{
    if (m_runSummary == summary)
        return;
    m_runSummary = summary;
    Q_EMIT runSummaryChanged();
}

void CSVUploadViewModel::dismissRunSummary()
{
    setRunSummary({});
}

// Clears the shared list of deleted and ended processes first, so the pointers returned are not
// null. A process that is still starting counts as running.
QList<QProcess *> CSVUploadViewModel::runningResearchChildren()
{
    QList<QPointer<QProcess>> &registry = researchChildRegistry();
    registry.removeIf([](const QPointer<QProcess> &process) { return !process || process->state() == QProcess::NotRunning; });
    QList<QProcess *> running;
    for (const QPointer<QProcess> &process : std::as_const(registry))
        running.append(process.data());
    return running;
}

QProcess *CSVUploadViewModel::currentProcess() const
{
    return m_currentProcess.data();
}

void CSVUploadViewModel::setAutomationBridge(PythonBridgeService *bridge)
{
    m_bridge = bridge;
}

// A bridge set through setAutomationBridge is used while it exists and has the right type;
// otherwise the session's own bridge does the work.
PythonBridgeService &CSVUploadViewModel::automationBridge() const
{
    if (auto *bridge = qobject_cast<PythonBridgeService *>(m_bridge.data()))
        return *bridge;
    return SessionServices::currentBridge();
}

// An empty queue returns without a word and without taking the run. After that the state of the
// new run is set up in one go, before the coroutine starts and can read it.
void CSVUploadViewModel::startProcessing()
{
    if (investors().isEmpty())
        return;
    // Taken before the task runs, so that a second start in the same turn is refused.
    if (!holdRun()) {
        m_logger.info(QStringLiteral("Processing already in progress, ignoring duplicate start request"));
        // Kept in a member as well as shown, so the refusal can still be read after the call. The
        // next start that gets the run clears it.
        m_startRefusal = refusalWhileAnotherRuns();
        presentError(*m_startRefusal);
        return;
    }
    m_startRefusal.reset();
    printConsoleLine(QStringLiteral("🚀 START PROCESSING: Daily Count=%1, Continue Flag=%2, Popup=%3")
                         .arg(m_dailyProcessedCount)
                         .arg(runFlagText(m_continueProcessing), runFlagText(m_showDailyLimitWarningPopup)));
    m_runState = RunState::Running;
    m_runAccount = AuthService::shared().account();
    // Each start gets a new number. Coroutines of an earlier run kept the old one, see the
    // difference after their next wait and end without touching the new run.
    ++m_runNumber;
    m_completedThisRun = 0;
    setRunSummary({});
    m_batchLinks.clear();
    m_batchWindowSize = 0;
    runStartedProcessing();
}

// Prepares a run before its first batch: the daily count, the progress display, the check against
// the backend, then the batch itself. After the waits both the view model and the run number are
// checked, since a stop or a new start can come in between.
QCoro::Task<> CSVUploadViewModel::runStartedProcessing()
{
    QPointer<CSVUploadViewModel> self(this);
    const quint64 run = m_runNumber;
    co_await resetDailyCounterIfNeeded();
    if (!self || !runGoesOn(run))
        co_return;
    // Today's count as the backend has it: every path's runs count there, not in this instance.
    const bool countKnown = co_await syncDailyCountFromBackend();
    if (!self || !runGoesOn(run))
        co_return;
    // Decided before the progress display is switched on, so a run that ends here has not yet
    // shown itself as processing.
    if (!countKnown) {
        failForUnknownDailyCount();
        co_return;
    }
    m_stateManager->setIsProcessing(true);
    m_isInitializing = true;
    m_stateManager->setCurrentPhase(QStringLiteral("Starting"));
    m_stateManager->setTotalProfiles(investors().size());
    m_stateManager->setCurrentProgress(0.0);
    m_stateManager->setCurrentStep(0);
    m_stateManager->setCurrentIndex(0);
    m_stateManager->setTotalSteps(5);
    startInitializationMessages();
    m_stateManager->startEstimatedProgress(investors().size());

    m_logger.info(QStringLiteral("Checking Supabase before starting processing to avoid duplicates"));
    printConsoleLine(QStringLiteral("⚠️ Running final Supabase check before processing to avoid duplicates"));
    // A rerun researches its links again: what the backend holds for them is what it replaces.
    if (!m_researchAgain) {
        co_await checkExistingProfilesInBackend();
        if (!self || !runGoesOn(run))
            co_return;
    }

    // The check above may have taken researched people out of the queue, so the progress starts
    // afresh: an estimate begun for 50 links goes on for 42 if 8 were removed.
    m_stateManager->reset();
    m_stateManager->startEstimatedProgress(investors().size());
    m_stateManager->setIsProcessing(true);
    co_await processAllPendingProfiles(!m_researchAgain);
    if (!self || run != m_runNumber)
        co_return;
    setContinueProcessing(false);
    NotificationCenter::shared().post(QStringLiteral("ProcessingStarted"));
}

// Works out what to research without changing the queue; applyResearchStartPlan makes the changes
// afterwards. Both ways use the same ResearchStartPlan::of, so the length of the queue decides
// only where it runs.
QCoro::Task<ResearchStartPlan> CSVUploadViewModel::planResearchStart(bool settle)
{
    // The input is gathered on the calling thread, before any worker starts, so the worker reads
    // no member of the view model.
    const ResearchStartPlan::Input input{investors(), combinedProfiles(), QSet<QString>(m_runScope.cbegin(), m_runScope.cend()), settle, m_researchAgain};
    // 1999 entries are decided at once, 2000 go to the worker.
    if (input.entries.size() < startPlanWorkerSize)
        co_return ResearchStartPlan::of(input);
    // The worker decides on its own copy of the lists (shared, not copied); no temporary of the
    // call outlives the wait.
    QFuture<ResearchStartPlan> planned = QtConcurrent::run(&bulkWorkPool(), &ResearchStartPlan::of, input);
    co_return co_await takeWorkerResult(std::move(planned));
}

void CSVUploadViewModel::applyResearchStartPlan(const ResearchStartPlan &plan)
{
    // A plan without changes leaves the queue alone. The log line below is written either way, so
    // its numbers describe the plan.
    if (!plan.changes.isEmpty()) {
        if (ResearchQueueStore *queue = runQueue())
            queue->update([&plan](QList<InvestorData> &entries) { plan.applyTo(entries); });
    }
    m_logger.info(QStringLiteral("Queue settled with the researched profiles: %1 marked connected (complete research), %2 back to pending, "
                                 "%3 not researched again (researched already), %4 pending to research")
                      .arg(plan.settledConnected)
                      .arg(plan.settledPending)
                      .arg(plan.skippedResearched)
                      .arg(plan.work.size()));
}

// Starts the next batch, at the start of a run and after each cooldown. It settles the queue, asks
// for the limits, cuts the batch to them and launches it. Where no batch can start, the run is
// released, so no path leaves it held without work.
QCoro::Task<> CSVUploadViewModel::processAllPendingProfiles(bool settle)
{
    QPointer<CSVUploadViewModel> self(this);
    m_logger.info(QStringLiteral("Starting batch processing of all pending profiles"));
    // A child left from before is ended first, so that two children never research for the same
    // view model.
    endOwnChild();

    const quint64 run = m_runNumber;
    const ResearchStartPlan plan = co_await planResearchStart(settle);
    if (!self || !runGoesOn(run))
        co_return;
    // Applied before the check for an empty plan, because the settled statuses should reach the
    // queue even when nothing is left to research.
    applyResearchStartPlan(plan);
    if (plan.pendingCount == 0) {
        m_logger.info(QStringLiteral("No pending profiles to process"));
        NotificationCenter::shared().post(PythonBridgeService::BrowserLogUpdate, {{QStringLiteral("log"), QStringLiteral("No pending profiles to process")}});
        m_stateManager->setIsProcessing(false);
        // Closed before the release, so that a late completion signal finds no running run in
        // handleProcessCompletion.
        m_runState = RunState::Closed;
        releaseRun(RunEnd::Finished);
        co_return;
    }
    const QStringList &work = plan.work;

    const LimitCheck check = co_await checkProcessingLimits();
    if (!self || !runGoesOn(run))
        co_return;
    // Only this one reason is handled here. Any other answer goes on to the calculation below,
    // which cuts the batch to the limits itself.
    if (!check.allowed && check.reason == u"DailyLimitWarning") {
        m_logger.error(QStringLiteral("Daily limit reached. Showing confirmation popup."));
        printConsoleLine(QStringLiteral("⚠️ DAILY LIMIT POPUP: Showing confirmation popup."));
        printConsoleLine(QStringLiteral("⚠️ DAILY LIMIT POPUP: Current flags - continueProcessing=") + runFlagText(m_continueProcessing));
        m_stateManager->setIsProcessing(false);
        // The run is given back while the question stands. continueAnyway has to take it again and
        // can be refused if another run began meanwhile.
        releaseRun(RunEnd::DailyLimit);
        // The popup is taken down now and put up 100 ms later, so one that was already showing is
        // seen to go and come back. The timer belongs to this object and does not fire once it is
        // deleted.
        setDailyLimitWarningPopup(false);
        QTimer::singleShot(DelayScale::scaled(100ms), this, [this] {
            printConsoleLine(QStringLiteral("⚠️ DAILY LIMIT POPUP: About to set popup flag to true"));
            setDailyLimitWarningPopup(true);
            printConsoleLine(QStringLiteral("⚠️ DAILY LIMIT POPUP: Set popup flag to ") + runFlagText(m_showDailyLimitWarningPopup));
        });
        co_return;
    }

    const std::optional<Profile> profile = workProfile();
    const ResearchLimits limits = profile ? ResearchLimits::fromProfile(*profile) : ResearchLimits{};
    // What is left of the current batch window: a batch size of 20 with 5 counted leaves 15. Never
    // below 0, even if the limit was lowered under the count.
    const qint64 remainingInBatch = std::max<qint64>(0, limits.configuredBatchSize - m_currentBatchCount);
    qint64 dailyRemaining = 0;
    if (m_continueProcessing) {
        printConsoleLine(QStringLiteral("🔓 OVERRIDE: Daily limit being bypassed by continueProcessing flag"));
        // The override lifts the daily limit only. With 100 links and 15 left in the batch this
        // gives 100, so the minimum below is still 15.
        dailyRemaining = std::max<qint64>(remainingInBatch, work.size());
    } else {
        dailyRemaining = std::max<qint64>(0, limits.configuredDailyLimit - m_dailyProcessedCount);
    }
    // The tightest of the three decides: 40 links, 15 left in the batch and 8 left today make a
    // batch of 8. The casts are needed because std::min takes a list of one type.
    const qint64 length = std::min({static_cast<qint64>(work.size()), remainingInBatch, dailyRemaining});
    if (length == 0) {
        m_logger.error(QStringLiteral("No profiles can be processed due to limits (batch: %1, daily remaining: %2).").arg(remainingInBatch).arg(dailyRemaining));
        m_stateManager->setIsProcessing(false);
        // When both limits are used up, the daily one is named as the end of the run.
        if (dailyRemaining == 0)
            releaseRun(RunEnd::DailyLimit);
        else
            releaseRun(RunEnd::Failed, QStringLiteral("No profiles can be processed within the batch limit."));
        co_return;
    }

    // The first links of the plan, in its order. The rest stay pending and come up in a later
    // batch.
    const QStringList batch = work.mid(0, length);
    m_logger.info(QStringLiteral("Processing %1 profiles based on limits (Batch: %2, Daily: %3)").arg(length).arg(remainingInBatch).arg(dailyRemaining));
    m_stateManager->setTotalProfiles(length);
    m_stateManager->setCurrentIndex(0);
    m_stateManager->setCurrentProgress(0.0);
    NotificationCenter::shared().post(PythonBridgeService::BrowserLogUpdate,
                                      {{QStringLiteral("log"), QStringLiteral("Found %1 profiles to process (filtered from %2, respecting limits)").arg(length).arg(plan.pendingCount)}});
    m_stateManager->setCurrentPhase(QStringLiteral("Starting profile processing..."));

    co_await launchBatch(batch);
}

// Launches one child for the batch and waits for the report of its start, not for its end. The end
// arrives through the finished signal that adoptResearchChild connects.
QCoro::Task<> CSVUploadViewModel::launchBatch(QStringList batch)
{
    QPointer<CSVUploadViewModel> self(this);
    // Kept for the whole batch: when the child ends, markBatchConnected and markBatchEntriesError
    // work on exactly these links.
    m_batchLinks = batch;
    // A cause left from the batch before must not explain a failure of this one.
    m_batchFailure.reset();
    // The count the window reaches when this batch is through: 5 counted before and 15 links now
    // give 20.
    m_batchWindowSize = m_currentBatchCount + batch.size();
    Q_EMIT countersChanged();
    // Only the last batch's REDIRECT takes the founder to the shortlist.
    m_shortlistSwitchRequested = false;
    m_shortlistSwitchDue = false;
    // The waiter stays for the batch: a browser restart reports the successor child through it.
    if (m_launchWaiter)
        m_launchWaiter->deleteLater();
    QPointer<AutomationLaunchWaiter> waiter = new AutomationLaunchWaiter(this);
    m_launchWaiter = waiter;
    // The callback can come more than once and after the view model has gone, so it holds only
    // guarded pointers. The first report answers the launch; later ones bring the child that
    // follows a browser restart.
    automationBridge().runLinkedInAutomation(batch, [self, waiter](const AutomationResult &result, QProcess *process) {
        if (!self || !waiter) {
            // Nobody follows this launch any more: its child must not research unowned.
            if (process)
                ProcessRegistry::stop(process);
            return;
        }
        if (waiter->result) {
            self->adoptRestartedChild(result, process);
            return;
        }
        // Both values are stored before reported is emitted, because the waiting coroutine reads
        // them as soon as it goes on.
        waiter->result = result;
        waiter->process = process;
        // A stop came during the launch: the fresh child is ended instead of adopted, and the run
        // is released once it has gone.
        if (self->m_stopAwaitsChild)
            self->endChildOfStoppedRun(result.succeeded ? process : nullptr);
        else if (result.succeeded && process)
            self->adoptResearchChild(process);
        Q_EMIT waiter->reported();
    });
    // The report may already have come during the call above. Waiting then for a signal that has
    // been emitted would never end.
    if (waiter && !waiter->result)
        co_await SignalWait(waiter.data(), &AutomationLaunchWaiter::reported);
    if (!self || !waiter)
        co_return;
    // Stopped while the child was being launched: the report ended it.
    if (m_stopAwaitsChild || m_runState != RunState::Running)
        co_return;
    const AutomationResult result = *waiter->result;
    if (!result.succeeded) {
        handleProcessError(AutomationFailure::of(result.error));
        co_return;
    }
    // A launch reported as successful but without a process has nothing that could ever report an
    // end, so the run would hang. It is treated as a failure.
    if (!waiter->process) {
        handleProcessError(Failure::because(Failure::Cause::ScriptFailed, QStringLiteral("No process created")));
        co_return;
    }
    m_stateManager->setIsProcessing(true);
    // The override is used up by this launch: the batch after it meets the daily limit again.
    setContinueProcessing(false);
    setBatchLimitPopup(false, m_batchCooldownRemaining);
    Q_EMIT batchLaunched();
    // Only links still pending become processing, so a status that has already moved on is not set
    // back.
    if (ResearchQueueStore *queue = runQueue())
        queue->setStatuses(batchStatusChanges(batch, ConnectionStatus::Processing, {ConnectionStatus::Pending}));
}

// Makes the process the one whose end counts, for a first launch and for the successor after a
// browser restart alike. Clearing the restart mark means that this child's end is again the end of
// the batch.
void CSVUploadViewModel::adoptResearchChild(QProcess *process)
{
    m_restartExpected = false;
    m_currentProcess = process;
    researchChildRegistry().append(QPointer<QProcess>(process));
    // The guarded pointer turns null if the process is deleted, so the handler never passes on a
    // dangling address.
    QPointer<QProcess> child(process);
    connect(process, &QProcess::finished, this, [this, child](int exitCode, QProcess::ExitStatus status) {
        handleBatchTermination(child.data(), exitCode, status == QProcess::CrashExit);
    });
}

// The waiter stays for the whole batch, so its presence alone says nothing; the launch is open
// only while it has no result.
bool CSVUploadViewModel::isLaunchInFlight() const
{
    const auto *waiter = qobject_cast<const AutomationLaunchWaiter *>(m_launchWaiter.data());
    return waiter && !waiter->result;
}

// Ends a child nobody wants any more and releases the run when it has gone. Without a process
// there is nothing to wait for, and the run is released at once.
void CSVUploadViewModel::endChildOfStoppedRun(QProcess *process)
{
    m_restartExpected = false;
    if (!process) {
        releaseRun(RunEnd::Stopped);
        return;
    }
    // There is an end to wait for only while the run is held. While this is set, isStopping holds
    // and holdRun refuses a new start.
    m_stopAwaitsChild = m_holdsActiveRun;
    m_stoppedChild = process;
    connect(process, &QProcess::finished, this, [this](int exitCode) {
        m_stoppedChild = nullptr;
        handleStoppedTermination(exitCode);
        releaseRun(RunEnd::Stopped);
    });
    // Covers a process object that is deleted without reporting its end, which would otherwise
    // keep the run held. After a normal end this second release has no effect.
    connect(process, &QObject::destroyed, this, [this] { releaseRun(RunEnd::Stopped); });
    // Asked to stop only after both connections stand, so that even an immediate end is noticed.
    ProcessRegistry::stop(process);
}

// Takes the report of a child started after a browser restart. It has three outcomes: the run was
// stopped meanwhile, the restart failed, or the new child goes on with the same batch.
void CSVUploadViewModel::adoptRestartedChild(const AutomationResult &result, QProcess *process)
{
    if (m_stopAwaitsChild || m_runState != RunState::Running) {
        // Stopped in the gap between two children: the successor ends at once.
        endChildOfStoppedRun(result.succeeded ? process : nullptr);
        return;
    }
    if (!result.succeeded || !process) {
        m_restartExpected = false;
        m_logger.error(QStringLiteral("The research child could not be started again after a browser restart: %1").arg(result.error.description));
        handleProcessError(AutomationFailure::of(result.error));
        markBatchEntriesError(QStringLiteral("Marked pending/processing investor with URL: %1 as error: the browser could not be restarted"));
        return;
    }
    // A browser restart: the new child continues the batch.
    adoptResearchChild(process);
}

void CSVUploadViewModel::endOwnChild()
{
    if (!m_currentProcess)
        return;
    QProcess *process = m_currentProcess.data();
    // The pointer is cleared and the signals are cut before the process is stopped. Otherwise its
    // end would reach handleBatchTermination and a deliberate stop would count as a failed batch.
    m_currentProcess = nullptr;
    process->disconnect(this);
    ProcessRegistry::stop(process);
}

// Decides what the end of a child means: a restart in progress, a finished batch or a failure. The
// end of a process that is no longer the current one is ignored.
void CSVUploadViewModel::handleBatchTermination(QProcess *process, int exitCode, bool crashed)
{
    if (process != m_currentProcess.data())
        return;
    // What the child's last lines said is in the queue before its end is handled.
    applyLineStatuses();
    // Cleared first, so that whatever follows sees no child running.
    m_currentProcess = nullptr;
    // Neither a success nor a failure: the links keep their status and the run stays held until
    // adoptRestartedChild gets the successor.
    if (m_restartExpected) {
        m_logger.info(QStringLiteral("Research child ended for a browser restart; its successor continues the batch"));
        return;
    }
    if (exitCode == 0 && !crashed) {
        m_logger.info(QStringLiteral("Batch process terminated successfully (status 0). Handling batch completion."));
        // Not awaited: it returns at its first wait, so the next line can run before the
        // completion has ended. closeRun therefore calls leaveForShortlistWhenRunDone once more.
        handleBatchCompletion();
        leaveForShortlistWhenRunDone();
        return;
    }
    // An end by a signal counts as a failure even when its number reads 0.
    const int status = crashed && exitCode == 0 ? -1 : exitCode;
    m_logger.error(QStringLiteral("Batch process terminated with non-zero status: %1").arg(status));
    // The child's own cause, when it said why nothing went through, else the script's failure.
    handleProcessError(std::exchange(m_batchFailure, std::nullopt)
                           .value_or(Failure::because(Failure::Cause::ScriptFailed, QStringLiteral("Process terminated with status %1").arg(status))));
    markBatchEntriesError(QStringLiteral("Marked pending/processing investor with URL: %1 as error due to process failure"));
    m_stateManager->reset();
    m_stateManager->setIsProcessing(false);
}

// Takes the links of the batch that are processing or still pending, while failRun changes
// processing entries only, but throughout the queue. Links already connected keep their status.
void CSVUploadViewModel::markBatchEntriesError(const QString &logText)
{
    ResearchQueueStore *queue = runQueue();
    if (!queue)
        return;
    const QList<qsizetype> marked =
        queue->setStatuses(batchStatusChanges(m_batchLinks, ConnectionStatus::Error, {ConnectionStatus::Processing, ConnectionStatus::Pending}));
    // The result lists the number of changed entries for each link by position. value gives 0 for
    // a missing position, so nothing is logged for it.
    for (qsizetype index = 0; index < m_batchLinks.size(); ++index)
        if (marked.value(index) > 0)
            m_logger.error(logText.arg(m_batchLinks.at(index)));
}

// Marks all entries of each link, not just the first, so a link queued twice leaves no pending
// entry behind to keep the run open. It then writes two log lines.
void CSVUploadViewModel::markBatchConnected(const QString &why)
{
    ResearchQueueStore *queue = runQueue();
    if (!queue)
        return;
    const QList<qsizetype> marked =
        queue->setStatuses(batchStatusChanges(m_batchLinks, ConnectionStatus::Connected, {ConnectionStatus::Pending, ConnectionStatus::Processing}, true));
    for (qsizetype index = 0; index < m_batchLinks.size(); ++index)
        for (qsizetype entry = 0; entry < marked.value(index); ++entry)
            m_logger.info(QStringLiteral("Marking investor with URL: %1 as connected due to %2").arg(m_batchLinks.at(index), why));
}

// Decides after a good batch whether the run is done, ends at the daily limit or pauses for the
// next batch. It never launches a batch itself; that is left to resumeAfterCooldown.
QCoro::Task<> CSVUploadViewModel::handleBatchCompletion()
{
    QPointer<CSVUploadViewModel> self(this);
    const quint64 run = m_runNumber;
    m_logger.info(QStringLiteral("Handling batch completion..."));
    if (m_researchAgain) {
        // A rerun's list is what it researches again: settling it against the backend would drop
        // every researched link, the rerun's own.
        markBatchConnected(QStringLiteral("the rerun's batch ended"));
    } else {
        m_logger.info(QStringLiteral("Refreshing data from Supabase before starting next batch..."));
        co_await checkExistingProfilesInBackend();
        if (!self || !runGoesOn(run))
            co_return;
    }
    // Asked after the refresh, which removes or marks the researched links. Asked earlier, links
    // already done would still count as work.
    if (!hasPendingInvestors()) {
        m_logger.info(QStringLiteral("No more pending profiles found. Finalizing processing."));
        handleProcessCompletion(true);
        co_return;
    }
    m_logger.info(QStringLiteral("More pending profiles exist. Checking limits before next batch."));
    const bool countKnown = co_await syncDailyCountFromBackend();
    if (!self || !runGoesOn(run))
        co_return;
    if (!countKnown) {
        failForUnknownDailyCount();
        co_return;
    }
    const LimitCheck check = co_await checkProcessingLimits();
    if (!self || !runGoesOn(run))
        co_return;
    m_stateManager->setIsProcessing(false);
    // Only the daily limit ends the run here. Any other answer, including a plain permission,
    // leads to the cooldown, so there is a pause between two batches in either case.
    if (!check.allowed && check.reason == u"DailyLimitWarning") {
        m_logger.error(QStringLiteral("Daily limit reached. Showing daily limit warning popup."));
        releaseRun(RunEnd::DailyLimit);
        setDailyLimitWarningPopup(true);
        co_return;
    }
    // The run pauses for its cooldown and keeps holding the flag: it resumes by itself.
    m_logger.info(QStringLiteral("Batch limit reached or daily limit bypassed. Showing batch cooldown popup."));
    // Starts the countdown; tickCooldown brings it to zero and resumes the run.
    setBatchLimitPopup(true, batchCooldownSeconds);
}

// Pending links outside the run's scope do not count, or a run over a few chosen links would never
// finish while others wait in the queue.
bool CSVUploadViewModel::hasPendingInvestors() const
{
    return std::any_of(investors().cbegin(), investors().cend(),
                       [this](const InvestorData &entry) { return entry.status == ConnectionStatus::Pending && inRunScope(entry.linkedinLink); });
}

// An empty scope means the whole queue, not an empty selection.
bool CSVUploadViewModel::inRunScope(const QString &link) const
{
    return m_runScope.isEmpty() || m_runScope.contains(link);
}

// Closes the run if nothing of it is pending any more. A received signal counts at once; without
// one the browser log must hold the finishing line before the batch is marked connected.
void CSVUploadViewModel::handleProcessCompletion(bool signalReceived)
{
    // A second signal, or one arriving after a stop or failure, finds the run no longer running
    // and changes nothing.
    if (m_runState != RunState::Running)
        return;
    if (signalReceived) {
        markBatchConnected(QStringLiteral("completion signal"));
    } else if (std::any_of(m_browserLogs.cbegin(), m_browserLogs.cend(),
                           [](const QString &line) { return line.contains(QLatin1String("Finished processing all profiles")); })) {
        markBatchConnected(QStringLiteral("completion log line"));
    }
    // Only the links of the current batch were marked above, so pending links from outside it keep
    // the run open.
    if (hasPendingInvestors()) {
        m_logger.info(QStringLiteral("Waiting for completion signal"));
        return;
    }
    closeRun();
}

void CSVUploadViewModel::closeRun()
{
    // Closed before anything else, so a repeated completion returns early and the researched
    // investors are tracked once.
    m_runState = RunState::Closed;
    m_logger.info(QStringLiteral("All investors processed or completion signal received. Stopping processing."));
    m_messageTimer.stop();
    m_stateManager->reset();
    // Set after the reset, so that the reset cannot take the closing message away.
    m_stateManager->setProgressMessage(QStringLiteral("All investors processed successfully"));
    if (m_completedThisRun > 0)
        trackResearchedInvestors(m_completedThisRun);
    releaseRun(RunEnd::Finished);
    leaveForShortlistWhenRunDone();
}

void CSVUploadViewModel::failForUnknownDailyCount()
{
    m_logger.error(QStringLiteral("The run ends: today's research count is unknown."));
    haltRun();
    // Nothing of the batch to come was researched: it waits for the next start.
    const QString why = QStringLiteral("today's research count could not be read, so the daily limit could not be kept. "
                                       "Check your connection, then start the research again.");
    handleError(why);
    // The screen gets the sentence with its introduction, while the run's outcome keeps the bare
    // reason.
    failRun(QStringLiteral("Research did not go on: ") + why, why, ConnectionStatus::Pending);
}

// The common end of a batch that went wrong. The run is halted first in either case, then a stop
// is told apart: it releases the run without an error and without marking links as failed.
void CSVUploadViewModel::handleProcessError(const Failure &failure)
{
    haltRun();
    if (isStop(failure)) {
        m_logger.info(QStringLiteral("Processing stopped by user"));
        releaseRun(RunEnd::Stopped);
        return;
    }
    FailureLog::error(m_logger, QStringLiteral("❌ Research process failed: "), failure);
    const QString why = researchStoppedReason(failure);
    handleError(why);
    failRun(researchStoppedSentence(why), why, ConnectionStatus::Error);
}

QString CSVUploadViewModel::researchStoppedReason(const Failure &failure)
{
    return FailureWords::reason({.failed = QStringLiteral("Research stopped"),
                                 .retry = QStringLiteral("start the research again"),
                                 .kept = QStringLiteral("The investors researched so far are kept.")},
                                failure);
}

QString CSVUploadViewModel::researchStoppedSentence(const QString &reason)
{
    return QStringLiteral("Research stopped: ") + reason;
}

// Brings timers, progress and flags to rest but does not release the run, so the caller must do
// that afterwards. The idle state also makes a launchBatch still waiting return without starting
// to follow its child.
void CSVUploadViewModel::haltRun()
{
    setContinueProcessing(false);
    m_messageTimer.stop();
    m_stateManager->stopEstimatedProgress();
    m_stateManager->setIsProcessing(false);
    m_runState = RunState::Idle;
}

// Processing entries must not outlive the run, since no child works on them any more. They become
// what the caller chose: Error after a failed batch, Pending when the batch never began.
void CSVUploadViewModel::failRun(const QString &shown, const QString &outcome, ConnectionStatus processingBecomes)
{
    if (ResearchQueueStore *queue = runQueue())
        queue->update([this, processingBecomes](QList<InvestorData> &entries) {
            for (InvestorData &entry : entries) {
                if (entry.status != ConnectionStatus::Processing)
                    continue;
                if (processingBecomes == ConnectionStatus::Error)
                    m_logger.info(QStringLiteral("Marking investor with URL: %1 as error due to processing failure").arg(entry.linkedinLink));
                entry.status = processingBecomes;
            }
        });
    presentError(shown);
    // Last, after the queue has been put right, so that whoever hears of the end finds the final
    // statuses.
    releaseRun(RunEnd::Failed, outcome);
}

QString CSVUploadViewModel::pauseStatus() const
{
    if (!isRunPaused())
        return {};
    // Between batches the run waits with no research child, and goes on by itself.
    const qint64 seconds = m_batchCooldownRemaining;
    // Minutes are rounded up, so the pause is never shown shorter than it is: 61 seconds read as 2
    // min, 60 as 1 min and 59 as 59 s.
    return seconds >= 60 ? QStringLiteral("Research paused between batches - it goes on by itself in %1 min").arg((seconds + 59) / 60)
                         : QStringLiteral("Research paused between batches - it goes on by itself in %1 s").arg(seconds);
}

// Popup and timer go together: showing starts the tick of one second, scaled by DelayScale, and
// hiding stops it. launchBatch hands back the present remainder so that hiding leaves the number
// alone.
void CSVUploadViewModel::setBatchLimitPopup(bool show, qint64 cooldown)
{
    m_showBatchLimitPopup = show;
    m_batchCooldownRemaining = cooldown;
    if (show)
        m_cooldownTimer.start(DelayScale::scaledMs(1000));
    else
        m_cooldownTimer.stop();
    Q_EMIT popupsChanged();
}

void CSVUploadViewModel::setDailyLimitWarningPopup(bool show)
{
    m_showDailyLimitWarningPopup = show;
    Q_EMIT popupsChanged();
}

void CSVUploadViewModel::tickCooldown()
{
    if (!m_showBatchLimitPopup) {
        m_cooldownTimer.stop();
        return;
    }
    // Held at 0 as the lower end. A remainder of 1 becomes 0 and the run resumes within the same
    // tick.
    m_batchCooldownRemaining = std::max<qint64>(0, m_batchCooldownRemaining - 1);
    Q_EMIT popupsChanged();
    if (m_batchCooldownRemaining == 0)
        resumeAfterCooldown();
}

// Starts the next batch of a paused run, or the first one after continueAnyway. The timer is
// stopped first, so no further tick can resume the run twice.
void CSVUploadViewModel::resumeAfterCooldown()
{
    m_cooldownTimer.stop();
    if (!holdRun()) {
        m_logger.info(QStringLiteral("Processing already in progress, ignoring duplicate start request"));
        // The run could not be taken, so a full cooldown begins again and the next attempt follows
        // at its end.
        setBatchLimitPopup(true, batchCooldownSeconds);
        return;
    }
    setBatchLimitPopup(false, 0);
    // Opens a new batch window. With a batch size of 20 and a count still at 20, nothing would
    // remain and processAllPendingProfiles would end the run as failed.
    setCurrentBatchCount(0);
    m_stateManager->setIsProcessing(true);
    m_runState = RunState::Running;
    // No settling this time: that belongs to the start of a run, where runStartedProcessing asks
    // for it.
    processAllPendingProfiles(false);
}

// The answer to the daily limit popup. The run was released when the popup came, so it is taken
// again here and can be refused. No batch starts at once: the flag waits through a cooldown, and
// the batch after it ignores the daily limit.
void CSVUploadViewModel::continueAnyway()
{
    setDailyLimitWarningPopup(false);
    // The same run goes on after its cooldown, holding the flag meanwhile.
    if (!holdRun()) {
        presentError(refusalWhileAnotherRuns());
        return;
    }
    m_runState = RunState::Running;
    setContinueProcessing(true);
    setBatchLimitPopup(true, continueAnywayCooldownSeconds);
    m_stateManager->setIsProcessing(false);
}

void CSVUploadViewModel::stopForToday()
{
    // The override is withdrawn before the stop is requested, so a later start does not inherit
    // it.
    setContinueProcessing(false);
    setDailyLimitWarningPopup(false);
    requestStop();
}

// The exit code is only logged: after a requested stop, no code counts as a failure.
void CSVUploadViewModel::handleStoppedTermination(int exitCode)
{
    m_logger.info(QStringLiteral("Process terminated with status: %1").arg(exitCode));
    QPointer<CSVUploadViewModel> self(this);
    // Queued, so the line reaches the browser log after the present handler has finished, in which
    // endChildOfStoppedRun also releases the run.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->addBrowserLog(QStringLiteral("Process terminated successfully"));
        },
        Qt::QueuedConnection);
}
