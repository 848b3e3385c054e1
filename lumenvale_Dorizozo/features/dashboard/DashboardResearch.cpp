// DashboardViewModel: the hand-over of step two's investors to a research run, and the
// verification of the researched profiles with a bounded retry of the incomplete ones.
#include "features/dashboard/DashboardViewModel.h"

#include "features/dashboard/WorkflowLists.h"
#include "models/CountText.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/failure/FailureWords.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/InvestorData.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "services/research/WorkflowResearchRun.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <QHash>

#include <algorithm>

namespace {

const FailureText researchNotStarted{.failed = QStringLiteral("Research could not start"), .retry = QStringLiteral("start the research again")};

Failure nobodySignedIn()
{
    return Failure::because(Failure::Cause::SessionEnded, QStringLiteral("no signed-in user"));
}

// One complete row is enough for a link to count, even if another row of the same link is
// incomplete. Links are compared in canonical form, so callers must canonicalise the link they
// look up.
QSet<QString> completeCanonicalLinks(const QList<WorkflowRows::ProfileCheck> &rows)
{
    QSet<QString> links;
    for (const WorkflowRows::ProfileCheck &row : rows) {
        if (row.isComplete())
            links.insert(canonicalLinkedInURL(row.profile_url));
    }
    return links;
}

} // namespace

// Takes the research turn before anything else, then hands the step's whole list to
// researchInvestors as a first run rather than a retry. The batch count and the last run's failure
// are cleared here and not in researchInvestors, because later batches and retries also pass
// through that method and must add to them.
QCoro::Task<> DashboardViewModel::startResearch()
{
    if (!holdResearchTurn()) {
        printConsoleLine(QStringLiteral("⚠️ Another research run holds the research - step two's research does not start"));
        setResearchOutcome(false, false, QStringLiteral("Research could not start: %1").arg(CSVUploadViewModel::refusalWhileAnotherRuns()));
        co_return;
    }
    m_researchedInEarlierBatches = 0;
    m_lastRunFailure.clear();
    co_await researchInvestors(m_step2InvestorsToResearch, false);
}

// The record is found by this object as its owner. Callers must expect null, which means this view
// model holds no turn.
RunRecord *DashboardViewModel::researchTurn() const
{
    return SessionServices::currentRuns().recordOf(this);
}

// Registers this object as the owner and gives the record stopResearchWhereItIs as its stop
// action. That action must not be stopResearch, which itself asks the record to stop and would go
// round in a circle. A null result means the turn was refused.
RunRecord *DashboardViewModel::holdResearchTurn()
{
    return SessionServices::currentRuns().beginRun(RunKind::WorkflowResearch, this, [this] { stopResearchWhereItIs(); });
}

void DashboardViewModel::releaseResearchTurn()
{
    RunRecord *record = researchTurn();
    if (!record)
        return;
    // A part still ending (its child finishing the profile in hand) keeps the record and the
    // progress until it has ended.
    if (!record->part())
        record->progress().setIsProcessing(false);
    SessionServices::currentRuns().endRun(this);
}

// Between two batches no run reports progress, so the record is set to processing by hand. While
// the record has a part, that part is left to report for itself.
void DashboardViewModel::showResearchGoingOnBetweenBatches()
{
    RunRecord *record = researchTurn();
    if (!record || record->part())
        return;
    ProcessingStateManager &progress = record->progress();
    progress.setCurrentPhase(QStringLiteral("Checking the researched profiles..."));
    progress.setIsProcessing(true);
}

// Narrows the ids to those still lacking complete data, then starts one batch of them. The first
// batch, the following batches and the retries all come through here. With isRetry the step's own
// list is left as it is, and only m_researchIds takes the narrowed ids.
QCoro::Task<> DashboardViewModel::researchInvestors(QStringList ids, bool isRetry)
{
    QPointer<DashboardViewModel> self(this);
    if (m_researchStarting || m_researchRun) {
        printConsoleLine(QStringLiteral("⚠️ Research is already starting or running - ignoring this start"));
        co_return;
    }
    // Covers the waits before a run object exists. A Stop in that time finds no run to stop, so it
    // only leaves its request, and the endsForStop checks after the waits act on it. Each way out
    // that leaves this object alive must clear the flag, or later starts would be ignored.
    m_researchStarting = true;
    setResearchOutcome(true, false, QStringLiteral("Checking for unprocessed investors..."));
    if (ids.isEmpty()) {
        printConsoleLine(QStringLiteral("❌ VALIDATION FAILED: step2InvestorsToResearch is empty, returning early"));
        m_researchStarting = false;
        reportNothingToResearch(QStringLiteral("There is no investor to research in this selection."));
        co_return;
    }
    if (!currentUser()) {
        printConsoleLine(QStringLiteral("❌ No user ID available for starting research"));
        setResearchOutcome(false, false, FailureWords::say(researchNotStarted, nobodySignedIn()));
        m_researchStarting = false;
        co_return;
    }
    const QStringList unprocessed = co_await checkForUnprocessedInvestors(ids);
    // The view model may have been destroyed during the wait. The guard has to come before any use
    // of a member, and so before endsForStop.
    if (!self)
        co_return;
    if (endsForStop()) {
        m_researchStarting = false;
        co_return;
    }
    if (unprocessed.isEmpty()) {
        printConsoleLine(QStringLiteral("🏁 [STEP2_FINALIZE] All investors already have research data - completing Step 2"));
        setResearchOutcome(false, true, QStringLiteral("All investors already processed - research complete!"));
        m_researchStarting = false;
        co_return;
    }
    // A retry keeps the step's list whole, so that the short list and step three still hold the
    // investors that earlier runs researched.
    if (!isRetry)
        setStep2InvestorsToResearch(unprocessed);
    // Holds all the ids that need research, not just this batch; startStep2Research cuts the batch
    // from its front.
    m_researchIds = unprocessed;
    setStep2ResearchStatus(QStringLiteral("Starting research for %1...").arg(CountText::of(unprocessed.size(), QStringLiteral("unprocessed investor"), QStringLiteral("unprocessed investors"))));
    co_await startStep2Research();
    if (self)
        m_researchStarting = false;
}

// Returns the ids whose canonical link has no complete profile. If there is no user or a read
// fails, it returns the ids unchanged, so that a failed check leads to research and not to
// investors being taken as done. Investors without a link drop out when the reads succeed.
QCoro::Task<QStringList> DashboardViewModel::checkForUnprocessedInvestors(QStringList ids)
{
    QPointer<DashboardViewModel> self(this);
    const std::optional<QUuid> user = currentUser();
    if (!user) {
        printConsoleLine(QStringLiteral("❌ No user ID available for checking processed investors"));
        co_return ids;
    }
    const auto links = co_await investorLinks(ids);
    if (!self)
        co_return ids;
    if (!links) {
        printConsoleLine(QStringLiteral("❌ Error checking for unprocessed investors: %1").arg(links.error().description()));
        co_return ids;
    }
    QStringList orderedLinks;
    QHash<QString, QString> idByLink;
    for (const WorkflowRows::InvestorIdLink &row : links.value()) {
        if (!row.linkedin || row.linkedin->isEmpty())
            continue;
        const QString link = canonicalLinkedInURL(*row.linkedin);
        // Investors sharing a canonical link become one entry, placed where the link first
        // appeared but carrying the last id. Rows A with link x, B with link y and C with link x
        // give the links x, y and so the ids C, B.
        if (!idByLink.contains(link))
            orderedLinks.append(link);
        idByLink.insert(link, row.id);
    }
    // The empty list tells the caller that nothing is left to research, unlike the failures, which
    // return the ids.
    if (idByLink.isEmpty()) {
        printConsoleLine(QStringLiteral("❌ No valid LinkedIn URLs found for investors"));
        co_return {};
    }
    const auto researched = co_await researchedProfileChecks(*user);
    if (!self)
        co_return ids;
    if (!researched) {
        printConsoleLine(QStringLiteral("❌ Error checking for unprocessed investors: %1").arg(researched.error().description()));
        co_return ids;
    }
    const QSet<QString> processed = completeCanonicalLinks(researched.value());
    QStringList unprocessed;
    for (const QString &link : std::as_const(orderedLinks)) {
        if (!processed.contains(link))
            unprocessed.append(idByLink.value(link));
    }
    printConsoleLine(QStringLiteral("📊 %1 of %2 investors still need research").arg(unprocessed.size()).arg(idByLink.size()));
    co_return unprocessed;
}

// Starts a run for the first researchBatchSize ids of m_researchIds and does not loop over the
// rest. The check after the run finds the others incomplete and never attempted, and sends them
// back through researchInvestors. Were the batch size 10, 25 new investors would go out as 10, 10
// and 5.
QCoro::Task<> DashboardViewModel::startStep2Research()
{
    QPointer<DashboardViewModel> self(this);
    const QStringList batch = m_researchIds.mid(0, researchBatchSize);
    printConsoleLine(QStringLiteral("🔍 Starting Step 2 research for %1 investors (limited from %2 total)").arg(batch.size()).arg(m_researchIds.size()));
    setStep2ResearchStatus(QStringLiteral("Fetching investor LinkedIn profiles..."));
    if (!currentUser()) {
        setResearchOutcome(false, false, FailureWords::say(researchNotStarted, nobodySignedIn()));
        co_return;
    }
    const auto links = co_await investorLinks(batch);
    // endsForStop has already set the stopped outcome when it returns true, so nothing more is
    // reported here. The starting flag is cleared by researchInvestors once this returns.
    if (!self || endsForStop())
        co_return;
    if (!links) {
        // A failed read says nothing about earlier research, so the completed state is passed on
        // unchanged.
        setResearchOutcome(false, m_step2ResearchCompleted,
                           FailureWords::say({.failed = QStringLiteral("Error fetching investor data"), .retry = QStringLiteral("start the research again")},
                                             Failure::fromBackend(links.error())));
        co_return;
    }
    // The rows are looked up by id key while the loop below walks the batch, so the records follow
    // the batch's order whatever order the backend answers in.
    QHash<QString, WorkflowRows::InvestorIdLink> linkRowsByInvestorId;
    for (const WorkflowRows::InvestorIdLink &row : links.value())
        linkRowsByInvestorId.insert(WorkflowLists::idKey(row.id), row);
    QList<InvestorData> records;
    // Keeps the ids that really go to the run. Those skipped for lack of a row or a link must not
    // be charged an attempt.
    QStringList researchedIds;
    for (const QString &id : batch) {
        const auto row = linkRowsByInvestorId.constFind(WorkflowLists::idKey(id));
        if (row == linkRowsByInvestorId.constEnd())
            continue;
        if (!row->linkedin || row->linkedin->isEmpty()) {
            printConsoleLine(QStringLiteral("⚠️ Investor %1 has no LinkedIn URL and will be skipped.").arg(id));
            continue;
        }
        records.append(InvestorData::pending(*row->linkedin));
        researchedIds.append(id);
    }
    setStep2ResearchStatus(QStringLiteral("Preparing to research %1...").arg(CountText::of(records.size(), QStringLiteral("investor"), QStringLiteral("investors"))));
    if (records.isEmpty()) {
        printConsoleLine(QStringLiteral("✅ No valid profiles with LinkedIn URLs found to research."));
        setResearchOutcome(false, true, QStringLiteral("No valid investors to research."));
        co_return;
    }
    setStep2ResearchStatus(QStringLiteral("Initializing research agents..."));

    WorkflowResearchRun *run = m_context.makeResearchRun ? m_context.makeResearchRun(this) : nullptr;
    if (!run) {
        setResearchOutcome(false, false, QStringLiteral("Research could not start: no research agent is available."));
        co_return;
    }
    // The run is watched before it starts, so that a signal sent from within start is not lost.
    // The refusal path below has to undo this.
    watchResearchRun(run);
    // The run carries the step's full list, the earlier count and, further down, the attempts.
    // takeUpResearchRunInProgress reads them back when another view model takes over the run.
    run->setInvestorIds(m_step2InvestorsToResearch);
    run->setResearchedInEarlierBatches(m_researchedInEarlierBatches);
    QStringList linkTexts;
    for (const InvestorData &record : std::as_const(records))
        linkTexts.append(record.linkedinLink);
    QString refusal;
    if (!run->start(linkTexts, researchTurn(), &refusal)) {
        // Lets go of the refused run before the outcome is set; otherwise m_researchRun would stay
        // set and block the next start.
        stopResearchRun();
        setResearchOutcome(false, false, QStringLiteral("Research could not start: %1").arg(refusal));
        co_return;
    }
    // Attempts are counted after the run has accepted the start, so a refusal costs an investor
    // none of its tries. The run gets the counts afterwards, with this attempt included.
    for (const QString &id : std::as_const(researchedIds))
        ++m_researchAttempts[WorkflowLists::idKey(id)];
    run->setAttempts(m_researchAttempts);
}

// Gives the researched count and the total for display, or 0 and 0 when no research is going on.
// With 30 from earlier batches, 12 from the present run and a list of 100, the result is 42 of
// 100. If the list held 40, the total would rise to 42, so the count never passes it.
std::pair<qint64, qint64> DashboardViewModel::step2ResearchedOfTotal() const
{
    if (!m_step2IsResearching)
        return {0, 0};
    const qint64 researched = m_researchedInEarlierBatches + (m_researchRun ? m_researchRun->researchedCount() : 0);
    return {researched, std::max<qint64>(researched, m_step2InvestorsToResearch.size())};
}

// Adds the run's count to the earlier batches before dropping the pointer, so the progress does
// not fall back between runs. This can be called from one of the run's own signals, hence
// deleteLater instead of delete; stopResearchRun also uses the run once more after this call.
void DashboardViewModel::letGoOfResearchRun(WorkflowResearchRun *run)
{
    m_researchedInEarlierBatches += run->researchedCount();
    m_researchRun = nullptr;
    disconnect(run, nullptr, this, nullptr);
    run->deleteLater();
}

// Makes the run the current one and ties its signals to this object. The new run number lets
// startPollingVerification accept one verification for this run, and the cleared started flag lets
// researchRunEnded tell a failed start from a later failure.
void DashboardViewModel::watchResearchRun(WorkflowResearchRun *run)
{
    ++m_researchRunNumber;
    m_researchRun = run;
    m_researchRunStarted = false;
    connect(run, &WorkflowResearchRun::started, this, [this] {
        m_researchRunStarted = true;
        setStep2ResearchStatus(QStringLiteral("Research agents running..."));
    });
    // The run is passed along so that the handlers can compare it with m_researchRun and ignore a
    // run that is no longer the current one.
    connect(run, &WorkflowResearchRun::ended, this, [this, run](const QString &failure) { researchRunEnded(run, failure); });
    connect(run, &WorkflowResearchRun::stopped, this, [this, run] { researchRunStopped(run); });
    connect(run, &WorkflowResearchRun::pauseChanged, this, [this, run] { setStep2PauseStatus(run->pauseStatus()); });
    connect(run, &WorkflowResearchRun::researchedCountChanged, this, &DashboardViewModel::step2Changed);
    // The signal reports changes only; a run taken up in the middle may already be paused, so its
    // present state is read once.
    setStep2PauseStatus(run->pauseStatus());
    m_researchObservers.append(NotificationCenter::shared().observe(QStringLiteral("BrowserLogUpdate"), this, [this](const QVariantMap &info) {
        const QVariant log = info.value(QStringLiteral("log"));
        if (log.typeId() != QMetaType::QString)
            return;
        setStep2ResearchStatus(log.toString());
        // These closing lines change the status text and nothing else here. The outcome is left to
        // the verification of the stored profiles.
        if (log.toString().contains(QStringLiteral("Processing completed")) || log.toString().contains(QStringLiteral("All profiles processed"))) {
            setStep2ResearchStatus(QStringLiteral("Research complete! Waiting for all data to load..."));
            printConsoleLine(QStringLiteral("✅ [DashboardViewModel] Python process completed. ShortListView will continue polling until all profiles have complete data."));
        }
    }));
}

// Joins a run that is already going, restoring the list, the counts and the step from it instead
// of starting anew. Without such a run it shows how one ended in the meantime, if that is worth
// telling.
void DashboardViewModel::takeUpResearchRunInProgress()
{
    WorkflowResearchRun *run = m_context.attachResearchRun ? m_context.attachResearchRun(this) : nullptr;
    if (!run) {
        showResearchOutcomeKeptWhileAway();
        return;
    }
    printConsoleLine(QStringLiteral("🔄 Taking up the research run still in progress"));
    m_step2InvestorsToResearch = run->investorIds();
    // The count goes on from the batches researched before this run.
    m_researchedInEarlierBatches = run->researchedInEarlierBatches();
    // Each investor's tries go on too: none is tried past its limit.
    m_researchAttempts = run->attempts();
    m_currentStep = 1;
    watchResearchRun(run);
    // The run started before this object began to watch it, so its started signal may never arrive
    // here. Left false, a later failure would be reported as research that could not start, and
    // the verification would be skipped.
    m_researchRunStarted = true;
    setResearchOutcome(true, false, QStringLiteral("Research agents running..."));
}

void DashboardViewModel::showResearchOutcomeKeptWhileAway()
{
    const std::optional<RunOutcome> outcome = SessionServices::currentRuns().takeOutcome(RunFlow::Workflow);
    if (!outcome)
        return;
    // A finished or stopped run needs no notice and leaves the step's state untouched. A failure
    // or a reached daily limit ends the step as not completed, with the reason in words.
    switch (outcome->end) {
    case RunEnd::Finished:
    case RunEnd::Stopped:
        return;
    case RunEnd::Failed:
        setResearchOutcome(false, false, QStringLiteral("Research stopped while you were away: %1").arg(outcome->message));
        return;
    case RunEnd::DailyLimit:
        setResearchOutcome(false, false, QStringLiteral("Research stopped while you were away: today's research limit is reached. It can go on tomorrow."));
        return;
    }
}

// Clearing the list makes a second call do nothing, which matters because several ending paths
// call this one after another.
void DashboardViewModel::removeResearchObservers()
{
    for (int observer : std::as_const(m_researchObservers))
        NotificationCenter::shared().removeObserver(observer);
    m_researchObservers.clear();
}

// Drops the current run without setting an outcome; the caller does that. The run is disconnected
// first, so the signals that stop may cause do not come back to researchRunStopped or
// researchRunEnded. The local pointer is still valid for stop, because the deletion is deferred.
void DashboardViewModel::stopResearchRun()
{
    removeResearchObservers();
    setStep2PauseStatus({});
    if (!m_researchRun)
        return;
    WorkflowResearchRun *run = m_researchRun;
    letGoOfResearchRun(run);
    run->stop();
}

void DashboardViewModel::stopResearch()
{
    if (!canStopResearch())
        return;
    // Through the run's record, as every screen that shows the run stops it: the batch going on
    // hears it too.
    if (RunRecord *record = researchTurn())
        record->requestStop();
    else
        stopResearchWhereItIs();
}

// Ends the research according to where it stands. With a run, the run is asked to stop and its
// stopped signal finishes the work in researchRunStopped. During a start, the request waits for
// the next endsForStop. Otherwise a verification is under way, and the research ends here at once.
void DashboardViewModel::stopResearchWhereItIs()
{
    if (!canStopResearch())
        return;
    printConsoleLine(QStringLiteral("🛑 Step 2 Stop pressed - stopping the research"));
    m_researchStopRequested = true;
    // A verification or a retry under way ends here.
    ++m_verificationGeneration;
    Q_EMIT step2Changed();
    if (m_researchRun)
        m_researchRun->stop();
    else if (!m_researchStarting)
        endStoppedResearch();
}

// This is more than a test: when a stop was requested it also ends the research and clears the
// request. A second call would then return false, so the caller must act on the first true and
// return.
bool DashboardViewModel::endsForStop()
{
    if (!m_researchStopRequested)
        return false;
    endStoppedResearch();
    return true;
}

// The request is cleared along with the outcome; left set, it would end the next start at its
// first check.
void DashboardViewModel::endStoppedResearch()
{
    removeResearchObservers();
    setStep2PauseStatus({});
    m_researchStopRequested = false;
    setResearchOutcome(false, false, QStringLiteral("Research stopped. \"Refine Selection\" researches the investors not researched yet."));
}

void DashboardViewModel::researchRunStopped(WorkflowResearchRun *run)
{
    if (run != m_researchRun)
        return;
    printConsoleLine(QStringLiteral("🛑 The research run was stopped"));
    letGoOfResearchRun(run);
    endStoppedResearch();
}

// Decides what follows a run that ended by itself. A failure before the run had started ends the
// research with that reason. After a start, even a failed run goes on to verification, since part
// of its investors may have been researched. The run is let go first, because researchInvestors
// refuses to start the next batch while m_researchRun is set.
void DashboardViewModel::researchRunEnded(WorkflowResearchRun *run, const QString &failure)
{
    if (run != m_researchRun)
        return;
    const bool started = m_researchRunStarted;
    removeResearchObservers();
    setStep2PauseStatus({});
    letGoOfResearchRun(run);
    // The founder's Stop came as the run was ending by itself: it stands.
    if (endsForStop())
        return;
    if (!started && !failure.isEmpty()) {
        printConsoleLine(QStringLiteral("❌ Research run failed to start: %1").arg(failure));
        setResearchOutcome(false, false, QStringLiteral("Research could not start: %1").arg(failure));
        return;
    }
    // A verification that the run's closing lines started has already ended the research.
    if (!m_step2IsResearching)
        return;
    // The run failed as a whole: the investors it left are retried, and if they stay
    // unresearched the end says why.
    if (!failure.isEmpty())
        m_lastRunFailure = failure;
    // The research goes on through the check of what the batch researched and the next batch:
    // it keeps its turn (a run taken up from an earlier screen takes it here), and every screen
    // that shows research shows it going on.
    if (!holdResearchTurn()) {
        setResearchOutcome(false, false, QStringLiteral("Research could not go on: %1").arg(CSVUploadViewModel::refusalWhileAnotherRuns()));
        return;
    }
    // Needs the record that holdResearchTurn has just secured; without one it would show nothing.
    showResearchGoingOnBetweenBatches();
    startPollingVerification();
}

// Checks the stored profiles up to verificationAttempts times, pausing between checks, and ends in
// one of four ways: finished, failed, next batch or retry. A run number already verified is
// refused, so the run's closing lines and its end cannot both start a verification of the same
// run.
QCoro::Task<> DashboardViewModel::startPollingVerification()
{
    QPointer<DashboardViewModel> self(this);
    if (m_verifiedRunNumber == m_researchRunNumber) {
        printConsoleLine(QStringLiteral("⚠️ VERIFICATION: Already verifying this research run - ignoring"));
        co_return;
    }
    m_verifiedRunNumber = m_researchRunNumber;
    // A Stop or a newer verification raises the generation. After each wait in this loop the two
    // values are compared, and an outdated loop leaves without touching the outcome.
    const quint64 generation = ++m_verificationGeneration;
    for (int attempt = 1; attempt <= verificationAttempts; ++attempt) {
        printConsoleLine(QStringLiteral("🔍 VERIFICATION: Attempt %1/%2").arg(attempt).arg(verificationAttempts));
        const IntegrityCheck check = co_await checkDataIntegrity();
        if (!self || generation != m_verificationGeneration)
            co_return;
        if (check.complete) {
            printConsoleLine(QStringLiteral("✅ VERIFICATION: All profiles have complete data - finalizing research"));
            finalizeResearch();
            co_return;
        }
        // Without a user, waiting cannot help, so this fails at once. A failed read is tolerated
        // until the last attempt; before that its list of incomplete links is empty, no batch
        // starts and the loop simply pauses and checks again.
        if (!currentUser() || (attempt == verificationAttempts && check.failure)) {
            failVerification(check.failure.value_or(nobodySignedIn()));
            co_return;
        }
        printConsoleLine(QStringLiteral("⏳ VERIFICATION: %1 profiles still incomplete").arg(check.incompleteUrls.size()));
        if (!m_researchRun) {
            // Investors no batch has researched yet are the next batch's, at once: only the
            // profiles of investors researched already are waited for, after the last batch.
            const auto ids = co_await convertURLsToInvestorIds(check.incompleteUrls);
            if (!self || generation != m_verificationGeneration)
                co_return;
            // If the ids cannot be read, the list stays empty and the loop goes on as if there
            // were no next batch; a later attempt asks again.
            const QStringList next = ids ? notResearchedYet(ids.value()) : QStringList();
            if (!next.isEmpty()) {
                printConsoleLine(QStringLiteral("➡️ VERIFICATION: %1 investors not researched yet - starting the next batch").arg(next.size()));
                // Passed as a retry so that the step's list keeps the investors already
                // researched. The run this starts has a new number, so its end can begin a
                // verification of its own.
                co_await researchInvestors(next, true);
                co_return;
            }
        }
        if (attempt == verificationAttempts) {
            if (m_researchRun) {
                // Started by the run's closing lines while its process still writes: no retry can
                // start beside it, so the run's end verifies afresh.
                printConsoleLine(QStringLiteral("⏳ VERIFICATION: The research run is still going - verifying again when it ends"));
                m_verifiedRunNumber.reset();
                co_return;
            }
            printConsoleLine(QStringLiteral("⏰ VERIFICATION: Polling timeout reached - proceeding with retry"));
            co_await handleIncompleteProfiles(check.incompleteUrls);
            co_return;
        }
        co_await DelayScale::sleep(std::chrono::milliseconds(verificationPauseMs));
        if (!self || generation != m_verificationGeneration)
            co_return;
    }
}

// Compares the links of the step's whole list, not just the last batch, with the stored profiles.
// The result keeps two cases apart: a failure means the check could not be made, while incomplete
// links without a failure mean it was made and data is still lacking.
QCoro::Task<DashboardViewModel::IntegrityCheck> DashboardViewModel::checkDataIntegrity()
{
    QPointer<DashboardViewModel> self(this);
    const std::optional<QUuid> user = currentUser();
    if (!user) {
        printConsoleLine(QStringLiteral("❌ VERIFICATION: No user ID available"));
        co_return IntegrityCheck{false, {}, nobodySignedIn()};
    }
    const auto expected = co_await getExpectedURLs();
    if (!self)
        co_return IntegrityCheck{};
    if (!expected)
        co_return IntegrityCheck{false, {}, Failure::fromBackend(expected.error())};
    if (expected.value().isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ VERIFICATION: No expected URLs found"));
        // With no link to expect there is nothing to wait for, so the check counts as complete.
        co_return IntegrityCheck{true, {}, {}};
    }
    const auto researched = co_await researchedProfileChecks(*user);
    if (!self)
        co_return IntegrityCheck{};
    if (!researched) {
        printConsoleLine(QStringLiteral("❌ VERIFICATION: Error checking data integrity: %1").arg(researched.error().description()));
        co_return IntegrityCheck{false, {}, Failure::fromBackend(researched.error())};
    }
    // The pointers refer to rows inside researched, which must stay alive and unchanged while the
    // hash is used. For several rows with the same link the first one decides and the later ones
    // are ignored.
    QHash<QString, const WorkflowRows::ProfileCheck *> firstRowByLink;
    for (const WorkflowRows::ProfileCheck &row : researched.value()) {
        const QString link = canonicalLinkedInURL(row.profile_url);
        if (!firstRowByLink.contains(link))
            firstRowByLink.insert(link, &row);
    }
    QStringList incomplete;
    for (const QString &url : expected.value()) {
        // A link without a row yields a null pointer, which stands for a missing profile. Missing
        // and incomplete profiles are both waited for and differ in the log only.
        const WorkflowRows::ProfileCheck *row = firstRowByLink.value(canonicalLinkedInURL(url));
        if (!row) {
            printConsoleLine(QStringLiteral("❌ VERIFICATION: Missing profile: %1").arg(url));
            incomplete.append(url);
        } else if (row->isComplete()) {
            printConsoleLine(QStringLiteral("✅ VERIFICATION: Complete profile: %1").arg(url));
        } else {
            printConsoleLine(QStringLiteral("⏳ VERIFICATION: Incomplete profile: %1").arg(url));
            incomplete.append(url);
        }
    }
    printConsoleLine(QStringLiteral("🔍 VERIFICATION: Data integrity check complete - %1")
                         .arg(incomplete.isEmpty() ? QStringLiteral("ALL COMPLETE") : QStringLiteral("%1 INCOMPLETE").arg(incomplete.size())));
    co_return IntegrityCheck{incomplete.isEmpty(), incomplete, {}};
}

// Reads the links of the step's investors in chunks of inFilterChunk ids. Were the chunk 100, 250
// ids would take three queries, the last with 50. One failed chunk fails the whole read: with a
// partial list, the verification could call the research complete while investors were left out.
QCoro::Task<BackendResult<QStringList>> DashboardViewModel::getExpectedURLs()
{
    if (!m_context.client)
        co_return BackendError::network(QStringLiteral("The backend is not available."));
    QStringList urls;
    for (qsizetype from = 0; from < m_step2InvestorsToResearch.size(); from += inFilterChunk) {
        BackendQuery query = m_context.client->from(QStringLiteral("angel_investors"));
        query.select(QStringLiteral("linkedin")).in(QStringLiteral("id"), m_step2InvestorsToResearch.mid(from, inFilterChunk));
        const BackendResult<QueryResponse> response = co_await query.execute();
        if (!response) {
            printConsoleLine(QStringLiteral("❌ VERIFICATION: Error getting expected URLs: %1").arg(response.error().description()));
            co_return response.error();
        }
        const auto rows = WorkflowRows::InvestorLink::listFromBody(response->body);
        if (!rows) {
            printConsoleLine(QStringLiteral("❌ VERIFICATION: Error getting expected URLs: %1").arg(rows.error().description()));
            co_return BackendError::decoding(rows.error().description());
        }
        for (const WorkflowRows::InvestorLink &row : rows.value()) {
            if (row.linkedin && !row.linkedin->isEmpty())
                urls.append(*row.linkedin);
        }
    }
    co_return urls;
}

// Ends the research as completed even when some investors ran out of tries, and names their number
// instead. One such investor with a kept failure reads "Research completed: 1 investor could not
// be researched: " followed by that failure; without one the sentence ends in a full stop.
void DashboardViewModel::finalizeResearch()
{
    // The outcome stands: the run's last log lines no longer replace it.
    removeResearchObservers();
    if (m_unresearchedKeys.isEmpty()) {
        setResearchOutcome(false, true, QStringLiteral("Research completed successfully!"));
        return;
    }
    const qsizetype count = m_unresearchedKeys.size();
    const QString unresearched = QStringLiteral("Research completed: %1 %2 could not be researched")
                                     .arg(count)
                                     .arg(count == 1 ? QStringLiteral("investor") : QStringLiteral("investors"));
    setResearchOutcome(false, true, m_lastRunFailure.isEmpty() ? unresearched + QLatin1Char('.') : unresearched + QStringLiteral(": ") + m_lastRunFailure);
}

// Ends the step as not completed, because the state of the profiles is unknown. The observers go
// first, so that a late log line cannot replace the message.
void DashboardViewModel::failVerification(const Failure &failure)
{
    printConsoleLine(QStringLiteral("❌ VERIFICATION: Could not verify the research"));
    removeResearchObservers();
    setResearchOutcome(false, false, FailureWords::say({.failed = QStringLiteral("Could not verify the research"), .retry = researchNotStarted.retry}, failure));
}

// Sorts the investors still incomplete after the last check into those with tries left, which go
// into another run, and those that have used them up, which finalizeResearch counts. Were the
// limit 2, an investor already sent out twice would land in m_unresearchedKeys. The limit is what
// ends the cycle of run, verification and retry.
QCoro::Task<> DashboardViewModel::handleIncompleteProfiles(QStringList incompleteUrls)
{
    QPointer<DashboardViewModel> self(this);
    const auto ids = co_await convertURLsToInvestorIds(incompleteUrls);
    // A Stop meanwhile ended the research: no retry starts.
    if (!self || !m_step2IsResearching)
        co_return;
    if (!ids) {
        failVerification(Failure::fromBackend(ids.error()));
        co_return;
    }
    QStringList retry;
    for (const QString &id : ids.value()) {
        const QString key = WorkflowLists::idKey(id);
        if (m_researchAttempts.value(key) >= researchAttemptsPerInvestor) {
            m_unresearchedKeys.insert(key);
        } else if (!retry.contains(id)) {
            retry.append(id);
        }
    }
    // Also reached when none of the links could be matched to an investor of the step.
    if (retry.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ RETRY: No investor IDs left to retry - finalizing"));
        finalizeResearch();
        co_return;
    }
    printConsoleLine(QStringLiteral("🔄 RETRY: Starting automatic retry for %1 investors").arg(retry.size()));
    setStep2ResearchStatus(QStringLiteral("Retrying failed profiles..."));
    co_await researchInvestors(retry, true);
}

QStringList DashboardViewModel::notResearchedYet(const QStringList &ids) const
{
    QStringList next;
    for (const QString &id : ids) {
        // An investor missing from the attempts reads as 0, so one that was never handed to a run
        // counts as new. Those tried before are left to the retry after the last check.
        if (m_researchAttempts.value(WorkflowLists::idKey(id)) == 0 && !next.contains(id))
            next.append(id);
    }
    return next;
}

// Turns profile links back into investor ids by reading the links of the step's list and comparing
// canonical forms. A link that matches nobody in the list is dropped without an error. Two
// spellings of one link give the same id twice, so both callers drop duplicates themselves.
QCoro::Task<BackendResult<QStringList>> DashboardViewModel::convertURLsToInvestorIds(QStringList urls)
{
    if (urls.isEmpty())
        co_return QStringList();
    const auto links = co_await investorLinks(m_step2InvestorsToResearch);
    if (!links) {
        printConsoleLine(QStringLiteral("❌ RETRY: Error converting URLs to investor IDs: %1").arg(links.error().description()));
        co_return links.error();
    }
    QHash<QString, QString> idByLink;
    for (const WorkflowRows::InvestorIdLink &row : links.value()) {
        // Where investors share a link, the first row's id is kept.
        if (row.linkedin && !idByLink.contains(canonicalLinkedInURL(*row.linkedin)))
            idByLink.insert(canonicalLinkedInURL(*row.linkedin), row.id);
    }
    QStringList ids;
    for (const QString &url : std::as_const(urls)) {
        const QString id = idByLink.value(canonicalLinkedInURL(url));
        if (!id.isEmpty())
            ids.append(id);
    }
    co_return ids;
}
