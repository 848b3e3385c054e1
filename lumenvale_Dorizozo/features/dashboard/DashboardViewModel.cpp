/*
 * Holds the workflow's state across its three steps and announces changes by signals. Construction
 * hooks up the notifications and the outreach run, restores the founder's stored step and takes up
 * research already in progress; updateSteps() later fills the step list and finds out whether step
 * three may be entered directly. Coroutines that use members after an await keep a guarded pointer
 * to this object and check it first, because the screen may be gone by then. One workflow at a
 * time can outlive its screen in a session-wide slot.
 */
#include "features/dashboard/DashboardViewModel.h"

#include "features/dashboard/ShortListViewModel.h"
#include "features/dashboard/WorkflowLists.h"
#include "models/UuidText.h"
#include "platform/Defaults.h"
#include "platform/ApplicationKeeper.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/automation/OutreachEnd.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileRowWriter.h"
#include "services/research/WorkflowResearchRun.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <QJsonObject>

#include <utility>

using namespace std::chrono_literals;

namespace {

QPointer<DashboardViewModel> &keptWorkflow()
{
    // The guarded pointer turns null by itself if the kept workflow is destroyed elsewhere, so
    // takeKept() finds nothing rather than a dangling address.
    static QPointer<DashboardViewModel> kept;
    return kept;
}

// Holds the workflow's view model while no workflow screen is shown.
QObject &workflowKeeper()
{
    return applicationKeeper(QStringLiteral("workflowKeeper"));
}

} // namespace

DashboardViewModel::DashboardViewModel(WorkflowContext context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_founder(currentUser())
{
    // No view can be connected yet, so signals emitted from here reach none; a screen must read
    // the state once after construction. m_founder remembers who was signed in at this point, and
    // takeKept() later compares it with the current user.
    setupNotificationObservers();
    followOutreachRun();
    restoreStoredStep();
    takeUpResearchRunInProgress();
}

DashboardViewModel::~DashboardViewModel()
{
    removeNotificationObservers();
    removeResearchObservers();
}

void DashboardViewModel::keepWhileStepTwoNeedsIt()
{
    // Research under way, or its results waiting on step two for the founder's "Next".
    if (!m_step2IsResearching && !(m_currentStep == 1 && m_step2ResearchCompleted))
        return;
    printConsoleLine(QStringLiteral("ℹ️ The workflow's screen goes while step two researches or holds its results; the session keeps the workflow"));
    QPointer<DashboardViewModel> &kept = keptWorkflow();
    // The slot holds one workflow. A different one still in it would be forgotten under the
    // keeper, so it is deleted before being replaced.
    if (kept && kept != this)
        kept->deleteLater();
    // Nothing is shown while kept: the outreach's end takes nobody to the board from here.
    removeNotificationObservers();
    // Leaving the screen's list of children is what lets this object outlive the screen. The
    // keeper owns it until takeKept() passes it on and the caller sets a new parent.
    setParent(&workflowKeeper());
    kept = this;
}

DashboardViewModel *DashboardViewModel::takeKept()
{
    DashboardViewModel *kept = keptWorkflow().data();
    // The slot is emptied before the checks, so a workflow dropped below cannot be handed out by a
    // later call.
    keptWorkflow() = nullptr;
    if (!kept)
        return nullptr;
    // A workflow created with nobody signed in is never handed on, and one whose founder has since
    // signed out or changed is dropped too, since an empty user differs from a set one.
    if (!kept->m_founder || kept->currentUser() != kept->m_founder) {
        printConsoleLine(QStringLiteral("ℹ️ The workflow kept for another account is dropped"));
        kept->deleteLater();
        return nullptr;
    }
    printConsoleLine(QStringLiteral("🔄 The workflow screen takes up the workflow kept while it was away"));
    // Only the notification observers were removed for the time away; the connections to the run
    // centre stayed, so run starts and ends were still followed.
    kept->setupNotificationObservers();
    return kept;
}

std::optional<QUuid> DashboardViewModel::currentUser() const
{
    // The callback is optional; without it the workflow behaves as if nobody were signed in.
    return m_context.currentUserId ? m_context.currentUserId() : std::nullopt;
}

// --- setters ---

void DashboardViewModel::setCurrentStep(int step)
{
    if (m_currentStep == step)
        return;
    m_currentStep = step;
    // Saved before the signal, so whoever reacts to the change finds the new step already stored.
    storeCurrentStep();
    Q_EMIT currentStepChanged(step);
}

void DashboardViewModel::storeCurrentStep() const
{
    // The key contains the user, so accounts sharing a machine each return to their own step. With
    // nobody signed in, nothing is stored.
    if (const std::optional<QUuid> user = currentUser())
        Defaults::standard().setInteger(UuidText::userKey(storedStepKey, *user), m_currentStep);
}

void DashboardViewModel::restoreStoredStep()
{
    const std::optional<QUuid> user = currentUser();
    if (!user)
        return;
    // A missing entry reads as 0, and values other than 1 and 2 leave the initial step untouched.
    const qint64 stored = Defaults::standard().integer(UuidText::userKey(storedStepKey, *user), 0);
    if (stored == 1) {
        printConsoleLine(QStringLiteral("🎯 Opening at step 2, where the founder left the workflow"));
        m_currentStep = 1;
    } else if (stored == 2) {
        printConsoleLine(QStringLiteral("🎯 Opening at step 3, where the founder left the workflow"));
        // Step three needs its review list loaded, so it is not enough to set the number as for
        // step two. The task starts at once and enters the step before its first await, so the
        // step is already set when this call returns; the loading goes on by itself.
        moveToStep3DirectJump();
    }
}

void DashboardViewModel::setShowPythonInstallationWarning(bool show)
{
    if (m_showPythonInstallationWarning == show)
        return;
    m_showPythonInstallationWarning = show;
    Q_EMIT warningsChanged();
}

void DashboardViewModel::setStep2InvestorsToResearch(const QStringList &ids)
{
    m_step2InvestorsToResearch = ids;
    Q_EMIT step2Changed();
}

void DashboardViewModel::setStep2PauseStatus(const QString &status)
{
    if (m_step2PauseStatus == status)
        return;
    m_step2PauseStatus = status;
    Q_EMIT step2Changed();
}

void DashboardViewModel::setStep2ResearchStatus(const QString &status)
{
    if (m_step2ResearchStatus == status)
        return;
    m_step2ResearchStatus = status;
    Q_EMIT step2Changed();
}

void DashboardViewModel::setStep2IsResearching(bool researching)
{
    // Done ahead of the equality check, so the turn is given back even when the flag was already
    // false.
    if (!researching)
        releaseResearchTurn();
    if (m_step2IsResearching == researching)
        return;
    m_step2IsResearching = researching;
    Q_EMIT step2IsResearchingChanged(researching);
    Q_EMIT step2Changed();
}

void DashboardViewModel::setSelectionNotice(const QString &notice)
{
    if (m_selectionNotice == notice)
        return;
    m_selectionNotice = notice;
    Q_EMIT step2Changed();
}

void DashboardViewModel::reportNothingToResearch(const QString &why)
{
    const QString wayForward = m_hasUncontactedInvestors ? QStringLiteral(" Go on to step three to contact the researched investors, or qualify more investors.")
                                                         : QStringLiteral(" Qualify more investors to find new matches.");
    // The outcome is reset first and the notice set after it, then the founder is sent back to the
    // first step. The notice names whichever way is open: step three if uncontacted investors
    // exist, otherwise qualifying more.
    setResearchOutcome(false, false, QString());
    setSelectionNotice(why + wayForward);
    setCurrentStep(0);
}

void DashboardViewModel::startNewSelection()
{
    m_researchAttempts.clear();
    m_unresearchedKeys.clear();
    // Cleared directly, without the setter's signal, because setResearchOutcome() ends by emitting
    // step2Changed for all of it.
    m_selectionNotice.clear();
    setResearchOutcome(false, false, QString());
}

void DashboardViewModel::setResearchOutcome(bool researching, bool completed, const QString &status)
{
    m_step2ResearchCompleted = completed;
    m_step2ResearchStatus = status;
    // A status becomes the lasting notice only once research is over; while it runs, the notice is
    // empty.
    m_step2Notice = researching ? QString() : status;
    // Comes after the fields because it may emit, and listeners must see the new outcome. If the
    // flag does not change it emits nothing, hence the signal below; if it does, step2Changed goes
    // out twice.
    setStep2IsResearching(researching);
    Q_EMIT step2Changed();
}

void DashboardViewModel::setStep2LoadingState(Step2LoadingState state)
{
    m_step2LoadingState = state;
    // A stored failure belongs to the Error state alone, so a retry that moves to another state
    // also removes the old message.
    if (state != Step2LoadingState::Error)
        m_step2Failure.reset();
    Q_EMIT step2ListChanged();
}

void DashboardViewModel::failStep2(const Failure &failure)
{
    // The words are set before the state, so the one signal sent by setStep2LoadingState() already
    // carries them.
    m_step2Failure = FailureWords::say({.failed = QStringLiteral("Your high-match investors could not be loaded"), .retry = QStringLiteral("press Retry")},
                                       failure);
    setStep2LoadingState(Step2LoadingState::Error);
}

void DashboardViewModel::setStep2FinalCount(qint64 count)
{
    m_step2FinalCount = count;
    Q_EMIT step2ListChanged();
}

void DashboardViewModel::setStep2ProgressiveInvestors(const QList<AngelInvestor> &rows)
{
    m_step2ProgressiveInvestors = rows;
    Q_EMIT step2ListChanged();
}

void DashboardViewModel::appendStep2ProgressiveInvestors(const QList<AngelInvestor> &rows)
{
    printConsoleLine(QStringLiteral("🏁 [STEP2_FINALIZE] Adding %1 investors to step2ProgressiveInvestors (current: %2)")
                         .arg(rows.size())
                         .arg(m_step2ProgressiveInvestors.size()));
    m_step2ProgressiveInvestors.append(rows);
    Q_EMIT step2ListChanged();
}

void DashboardViewModel::setShouldStopBackgroundLoading(bool stop)
{
    m_shouldStopBackgroundLoading = stop;
}

void DashboardViewModel::setStep2CompletedProfiles(const QList<Investor> &profiles)
{
    m_step2CompletedProfiles = profiles;
    Q_EMIT step2Changed();
}

void DashboardViewModel::setCurrentReviewIndex(int index)
{
    m_currentReviewIndex = index;
    Q_EMIT reviewChanged();
}

void DashboardViewModel::startInvestorReview()
{
    // "Started" stays true when setInvestorReviewActive(false) closes the review; enterStep3()
    // resets both flags.
    m_hasStartedInvestorReview = true;
    m_isInvestorReviewActive = true;
    Q_EMIT reviewChanged();
}

void DashboardViewModel::setInvestorReviewActive(bool active)
{
    m_isInvestorReviewActive = active;
    Q_EMIT reviewChanged();
}

void DashboardViewModel::setIsLoadingOutreach(bool loading)
{
    m_isLoadingOutreach = loading;
    Q_EMIT outreachChanged();
}

void DashboardViewModel::setHasStartedOutreach(bool started)
{
    m_hasStartedOutreach = started;
    Q_EMIT outreachChanged();
}

void DashboardViewModel::setOutreachError(const QString &error)
{
    m_outreachError = error;
    Q_EMIT outreachChanged();
}

bool DashboardViewModel::allInvestorsReviewed() const
{
    return WorkflowLists::allInvestorsReviewed(m_investorsForReview, m_approvedInvestors, m_rejectedInvestors);
}

// --- observers ---

void DashboardViewModel::setupNotificationObservers()
{
    // Removing first makes repeated calls harmless; otherwise a second set of observers would
    // handle each notification twice.
    removeNotificationObservers();
    NotificationCenter &center = NotificationCenter::shared();
    m_profileCompletionObserver = center.observe(QStringLiteral("ProfileOutreachComplete"), this, [this](const QVariantMap &info) {
        const QVariant url = info.value(QStringLiteral("profileUrl"));
        const QVariant status = info.value(QStringLiteral("status"));
        // A notification without both values as strings is ignored.
        if (url.typeId() != QMetaType::QString || status.typeId() != QMetaType::QString)
            return;
        printConsoleLine(QStringLiteral("🔄 Individual profile completed: %1 with status: %2").arg(url.toString(), status.toString()));
        refreshSingleInvestorStatus(url.toString());
    });
    m_outreachCompleteObserver = center.observe(QStringLiteral("OutreachProcessComplete"), this, [this](const QVariantMap &info) {
        // The end of a child the founder stopped: the step said so when the run ended.
        if (!m_isLoadingOutreach)
            return;
        // An early end leaves the founder on this step with the message; any other end goes on to
        // the outreach board. Both clear the loading flag first, so a repeated notification stops
        // at the check above.
        if (const std::optional<QString> endedEarly = outreachEndedEarlyMessage(info)) {
            printConsoleLine(QStringLiteral("❌ Outreach process ended early: %1").arg(info.value(QStringLiteral("error")).toString()));
            setIsLoadingOutreach(false);
            setOutreachError(*endedEarly);
            return;
        }
        printConsoleLine(QStringLiteral("🎉 Complete outreach process finished - redirecting to InvestorOutreachView"));
        setIsLoadingOutreach(false);
        NotificationCenter::shared().post(QStringLiteral("NavigateToInvestorOutreach"));
    });
}

void DashboardViewModel::followOutreachRun()
{
    RunCenter &runs = SessionServices::currentRuns();
    // runStarted announces only later starts, so a run already going when the workflow is built
    // has to be looked up here.
    m_isLoadingOutreach = runs.runOf(RunKind::ColdOutreach) != nullptr;
    connect(&runs, &RunCenter::runStarted, this, [this](RunRecord *record) {
        if (record->kind() == RunKind::ColdOutreach)
            setIsLoadingOutreach(true);
    });
    connect(&runs, &RunCenter::runEnded, this, [this](RunFlow, RunKind kind) {
        if (kind == RunKind::ColdOutreach)
            outreachRunEnded();
    });
}

void DashboardViewModel::outreachRunEnded()
{
    setIsLoadingOutreach(false);
    // The board takes the outcome when it shows next; a finished run sends the founder there.
    const std::optional<RunOutcome> outcome = SessionServices::currentRuns().keptOutcome(RunFlow::Outreach);
    // A finished run, or none kept, leaves the current error text as it is.
    if (outcome && outcome->end != RunEnd::Finished)
        setOutreachError(outcome->message);
}

qint64 DashboardViewModel::outreachProfileCount() const
{
    // During a run the count comes from the run itself, because the review list may be empty or
    // different, for instance after step three was entered afresh.
    if (const RunRecord *run = SessionServices::currentRuns().runOf(RunKind::ColdOutreach))
        return run->progress().totalProfiles();
    return m_investorsForReview.size();
}

void DashboardViewModel::removeNotificationObservers()
{
    if (m_profileCompletionObserver)
        NotificationCenter::shared().removeObserver(*m_profileCompletionObserver);
    if (m_outreachCompleteObserver)
        NotificationCenter::shared().removeObserver(*m_outreachCompleteObserver);
    // Resetting the handles makes a second removal do nothing, which setup and the destructor rely
    // on.
    m_profileCompletionObserver.reset();
    m_outreachCompleteObserver.reset();
}

// --- steps and moves ---

QCoro::Task<> DashboardViewModel::updateSteps()
{
    // The steps appear at once, the executing flag follows after the delay, and a last signal
    // comes when the uncontacted investors are known. The object may be destroyed during either
    // wait, hence the check after each.
    QPointer<DashboardViewModel> self(this);
    m_steps = WorkflowStep::workflowSteps();
    Q_EMIT stepsChanged();
    co_await DelayScale::sleep(1000ms);
    if (!self)
        co_return;
    m_isExecuting = true;
    Q_EMIT stepsChanged();
    const QList<Investor> uncontacted = co_await checkForUncontactedInvestors();
    if (!self)
        co_return;
    m_hasUncontactedInvestors = !uncontacted.isEmpty();
    if (m_hasUncontactedInvestors)
        printConsoleLine(QStringLiteral("🎯 [TIMELINE] Found uncontacted investors - enabling direct Step 3 access"));
    Q_EMIT stepsChanged();
}

void DashboardViewModel::navigateToStep(int index)
{
    // Going back, or staying, is open to any step. Forward, 0 to 1 is free, while a jump to 2
    // needs uncontacted investors; without them the call does nothing. Choosing the step already
    // shown keeps its state, so a review in progress is not cleared.
    if (m_currentStep >= index) {
        printConsoleLine(QStringLiteral("🎯 Navigating to step %1").arg(index));
        setCurrentStep(index);
    } else if (index == 2) {
        if (m_hasUncontactedInvestors) {
            printConsoleLine(QStringLiteral("🎯 Direct jump to Step 3 - uncontacted investors available"));
            moveToStep3DirectJump();
        }
    } else if (index == 1 && m_currentStep == 0) {
        printConsoleLine(QStringLiteral("🎯 Fast navigation from Step 1 to Step 2"));
        setCurrentStep(1);
    }
}

DashboardViewModel::TimelineStepState DashboardViewModel::timelineStepState(int index) const
{
    // Uncontacted investors make the timeline look as if step three were reached. At step 0 with
    // such investors, indexes 0 and 1 count as completed, 0 is also active, and 2 is tappable but
    // neither completed nor active. At step 1 without them, 0 is completed, 1 active and 2 closed.
    const int effectiveStep = m_hasUncontactedInvestors ? 2 : m_currentStep;
    TimelineStepState state;
    state.isCompleted = effectiveStep > index;
    state.isActive = m_currentStep == index;
    state.isTappable = state.isCompleted || state.isActive || (index == 2 && m_hasUncontactedInvestors);
    return state;
}

void DashboardViewModel::enterStep3(bool directJump)
{
    ++m_reviewLoadGeneration;
    // Step three is the way forward the notice offered: it has done its work.
    setSelectionNotice(QString());
    setCurrentStep(2);
    m_isExecuting = false;
    m_isDirectJumpToStep3 = directJump;
    // Each entry starts the review from nothing, so decisions made on an earlier list cannot count
    // towards the new one.
    m_hasStartedInvestorReview = false;
    m_isInvestorReviewActive = false;
    m_currentReviewIndex = 0;
    m_approvedInvestors.clear();
    m_rejectedInvestors.clear();
    m_investorsForReview.clear();
    // currentStepChanged went out before the review was cleared, and not at all if the step was
    // already 2, so these signals make the views read the emptied state.
    Q_EMIT stepsChanged();
    Q_EMIT reviewChanged();
}

QCoro::Task<> DashboardViewModel::moveToStep3()
{
    QPointer<DashboardViewModel> self(this);
    // Entering first shows the step while its profiles are still loading.
    enterStep3(false);
    // "Next" shows as soon as the run is verified, while the short list may still be loading the
    // researched profiles (and leaving step two ends that load): then they are loaded here.
    if (m_step2ResearchCompleted && m_step2CompletedProfiles.isEmpty()) {
        ShortListViewModel loader(this);
        co_await loader.loadExistingDataImmediately();
        if (!self)
            co_return;
    }
    // Runs after the loader above, so profiles it has fetched are there to be taken over.
    co_await loadCompletedProfilesFromStep2();
}

QCoro::Task<> DashboardViewModel::moveToStep3DirectJump()
{
    enterStep3(true);
    co_await loadUncontactedInvestorsForStep3();
}

QCoro::Task<> DashboardViewModel::refreshSingleInvestorStatus(QString profileUrl)
{
    // profileUrl is taken by value because the caller passes a temporary string, which is gone
    // before the query answers.
    QPointer<DashboardViewModel> self(this);
    const std::optional<QUuid> user = currentUser();
    if (!user || !m_context.client)
        co_return;
    BackendQuery query = m_context.client->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("id, outreach_status, contacted")).eq(QStringLiteral("user_id"), *user).eq(QStringLiteral("profile_url"), profileUrl);
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self)
        co_return;
    if (!response) {
        printConsoleLine(QStringLiteral("❌ Error refreshing single investor status: %1").arg(response.error().description()));
        co_return;
    }
    const auto rows = WorkflowRows::InvestorStatusUpdate::listFromBody(response->body);
    if (!rows) {
        printConsoleLine(QStringLiteral("❌ Error refreshing single investor status: %1").arg(rows.error().description()));
        co_return;
    }
    if (rows.value().isEmpty())
        co_return;
    const WorkflowRows::InvestorStatusUpdate &row = rows.value().first();
    const QString key = WorkflowLists::idKey(row.id);
    // Both ids go through idKey() so they are compared in the same form. Only the first returned
    // row and the first matching investor are used; an investor who is not in the list changes
    // nothing and sends no signal.
    for (Investor &investor : m_investorsForReview) {
        if (WorkflowLists::idKey(investor.supabaseId()) == key) {
            investor.status = row.outreach_status;
            printConsoleLine(QStringLiteral("✅ Updated investor status: %1").arg(row.outreach_status));
            Q_EMIT reviewChanged();
            break;
        }
    }
}

// --- stops ---

QCoro::Task<> DashboardViewModel::stopAllBackgroundProcesses()
{
    printConsoleLine(QStringLiteral("🛑 Stopping all background processes..."));
    ++m_verificationGeneration;
    stopResearchRun();
    if (m_step2IsResearching) {
        printConsoleLine(QStringLiteral("🛑 Stopping research agent..."));
        setStep2IsResearching(false);
    }
    // The callbacks in the context are optional; one that is unset is skipped and the other stops
    // still happen.
    if (m_context.cancelMatching)
        m_context.cancelMatching();
    NotificationCenter::shared().post(QStringLiteral("StopAllPolling"));
    printConsoleLine(QStringLiteral("✅ Background processes stopped"));
    // Nothing is awaited, so the whole body has run by the time the caller receives the task.
    co_return;
}

QCoro::Task<> DashboardViewModel::stopOutreachProcess()
{
    printConsoleLine(QStringLiteral("🛑 Stopping outreach process..."));
    // Cleared before the requests are stopped: the observer of OutreachProcessComplete ignores an
    // end that arrives while this flag is false, so stopping does not send the founder to the
    // board.
    setIsLoadingOutreach(false);
    if (m_context.stopConnectionRequests)
        m_context.stopConnectionRequests();
    printConsoleLine(QStringLiteral("✅ Outreach process stopped"));
    co_return;
}

QCoro::Task<> DashboardViewModel::markInitialRunCompleted()
{
    QPointer<DashboardViewModel> self(this);
    printConsoleLine(QStringLiteral("🚀 Setting initial_run_completed to true"));
    const std::optional<QUuid> user = currentUser();
    if (!user || !m_context.client) {
        printConsoleLine(QStringLiteral("❌ No user ID available to mark initial run as completed"));
        co_return;
    }
    const QJsonObject completed{{QStringLiteral("initial_run_completed"), true}};
    // The temporary writer lives until the whole co_await expression is finished, so it lasts as
    // long as the request.
    const BackendResult<bool> response = co_await ProfileRowWriter(m_context.client).update(*user, completed);
    if (!self)
        co_return;
    if (!response) {
        printConsoleLine(QStringLiteral("❌ Error marking initial run as completed: %1").arg(response.error().description()));
        co_return;
    }
    printConsoleLine(QStringLiteral("✅ Successfully marked initial_run_completed as true for user %1").arg(UuidText::upper(*user)));
    // Fetched again only after a successful write, so the refresh comes after the flag is stored;
    // a failed write returns above and leaves the session's profile alone.
    if (m_context.refreshProfile)
        co_await m_context.refreshProfile();
}
