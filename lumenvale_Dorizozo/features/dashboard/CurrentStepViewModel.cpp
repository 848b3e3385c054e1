/*
 * Drives the workflow's three steps behind the dashboard: finding and matching investors,
 * shortlisting and researching them, then reviewing them and starting outreach. Button handlers
 * start QCoro coroutines, which read the backend, consult the matching engine or Python check, and
 * push results into DashboardViewModel; changes of this object's own state are announced with
 * stateChanged. Qualifying looks for stored matches first and runs a new matching only when none
 * is left to research. Refining must pass the profile questions, the Python check and the daily
 * limit, in that order, before research starts. The flags m_qualifying and m_validating keep
 * repeated clicks from starting the same work twice, and coroutines test a QPointer after a wait
 * because their object may have been destroyed meanwhile.
 */
#include "features/dashboard/CurrentStepViewModel.h"

#include "features/dashboard/WorkflowLists.h"
#include "models/JsonRowReader.h"
#include "platform/NotificationCenter.h"
#include "services/automation/PythonBridgeService.h"
#include "services/automation/PythonChecker.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/UpdateManager.h"
#include "services/infra/UserActionTracker.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <QLocale>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace {

const QString dashboardViewName = QStringLiteral("DashboardView");

// An answer counts only when the column holds a non-empty string. A missing column, a JSON null or
// a number gives false, while a string of blanks alone still gives true because nothing is
// trimmed.
bool isAnswered(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    return value.isString() && !value.toString().isEmpty();
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// The workflow's search applies the founder's industries by itself on every start-up: it keeps
// its filters apart, so that the search screen opens with the filters the founder chose there.
SearchContext workflowSearchContext(SearchContext context)
{
    // The context was taken by value, so changing the key here leaves the caller's context as it
    // was.
    context.savedFiltersKey = QStringLiteral("WorkflowSavedFilters");
    return context;
}

} // namespace

// Binds the application-wide singletons to plain function objects, so the rest of the class
// reaches tracking, the Python check and the browser through m_services alone. The callers below
// test an entry before calling it, so these may be left empty.
CurrentStepViewModel::Services CurrentStepViewModel::Services::fromApplication()
{
    Services services;
    services.trackAction = [](QString actionName, int stepNumber, QVariantMap metadata) {
        UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Dashboard, actionName, stepNumber, dashboardViewName, metadata);
    };
    services.isPythonInstalled = [] { return PythonChecker::shared().isPythonInstalled(); };
    services.pythonInstallerUrl = [] { return SessionServices::currentBridge().pythonInstallerUrl(); };
    services.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    services.forceUpdateCheck = [] { UpdateManager::shared().forceUpdateCheck(false); };
    services.openAI = OpenAIService::orFromSettings({});
    return services;
}

CurrentStepViewModel::CurrentStepViewModel(DashboardViewModel *dashboard, SearchContext searchContext, Services services, QObject *parent)
    : QObject(parent)
    , m_dashboard(dashboard)
    , m_searchContext(searchContext)
    , m_services(std::move(services))
    , m_explore(std::make_unique<ExploreInvestorsViewModel>(workflowSearchContext(std::move(searchContext))))
{
    // The returned token has to be kept, because the destructor needs it to end the observation;
    // the callback captures this and must not outlive it.
    m_onboardingObserver = NotificationCenter::shared().observe(QStringLiteral("OnboardingFiltersCompleted"), this,
                                                                [this](const QVariantMap &info) { onOnboardingFiltersCompleted(info); });
    // Without an engine there is nothing to follow, and isRunningMatching() then reports false
    // throughout.
    if (m_searchContext.engine) {
        connect(m_searchContext.engine, &LLMMatchingService::isRunningMatchingChanged, this, &CurrentStepViewModel::runningMatchingChanged);
        connect(m_searchContext.engine, &LLMMatchingService::analysisCountsChanged, this, &CurrentStepViewModel::stateChanged);
    }
    // An outcome that arrives while the matching step is hidden is not taken here. It is asked for
    // when setShowsMatchingStep(true) is called, so the notice appears once the founder can see
    // it.
    connect(&SessionServices::currentRuns(), &RunCenter::runEnded, this, [this](RunFlow flow, RunKind) {
        if (flow == RunFlow::Search && m_showsMatchingStep)
            takeMatchingOutcome();
    });
}

CurrentStepViewModel::~CurrentStepViewModel()
{
    if (m_onboardingObserver)
        NotificationCenter::shared().removeObserver(*m_onboardingObserver);
}

// Gives nullopt both when no user provider was set and when the provider has no user; callers
// treat the two alike.
std::optional<QUuid> CurrentStepViewModel::currentUser() const
{
    return m_searchContext.currentUserId ? m_searchContext.currentUserId() : std::nullopt;
}

BackendClient *CurrentStepViewModel::client() const
{
    return m_searchContext.session.client;
}

void CurrentStepViewModel::track(const QString &actionName, int stepNumber, const QVariantMap &metadata) const
{
    if (m_services.trackAction)
        m_services.trackAction(actionName, stepNumber, metadata);
}

void CurrentStepViewModel::setShowProfileQuestions(bool show)
{
    // Leaving early on an unchanged value avoids a needless stateChanged and the redraw that would
    // follow it.
    if (m_showProfileQuestions == show)
        return;
    m_showProfileQuestions = show;
    Q_EMIT stateChanged();
}

QString CurrentStepViewModel::matchingCountText() const
{
    // isRunningMatching() also proves that the engine exists, so it has to come first. A total of
    // 0 means the run has not counted its work yet, and the text stays empty instead of showing "0
    // / 0".
    if (!isRunningMatching() || m_searchContext.engine->analysesTotal() == 0)
        return {};
    // The English locale is fixed so that the digits are grouped the same on every machine: 1200
    // of 15000 reads "1,200 / 15,000".
    const QLocale grouped(QLocale::English);
    return QStringLiteral("Matching investors: %1 / %2")
        .arg(grouped.toString(m_searchContext.engine->analysesDone()), grouped.toString(m_searchContext.engine->analysesTotal()));
}

// Turns false as soon as a stop has been requested, even though the run may still be winding down,
// so a second click on stop does nothing.
bool CurrentStepViewModel::canStopMatching() const
{
    return isRunningMatching() && !m_searchContext.engine->isStopRequested();
}

void CurrentStepViewModel::stopMatching()
{
    if (!canStopMatching())
        return;
    m_searchContext.engine->stopMatching();
    Q_EMIT stateChanged();
}

void CurrentStepViewModel::setShowsMatchingStep(bool shown)
{
    m_showsMatchingStep = shown;
    if (shown)
        takeMatchingOutcome();
}

void CurrentStepViewModel::takeMatchingOutcome()
{
    // With no outcome waiting, the notice already on show is left alone and no signal goes out.
    const std::optional<RunOutcome> outcome = SessionServices::currentRuns().takeOutcome(RunFlow::Search);
    if (!outcome)
        return;
    m_matchingNotice = outcome->message;
    Q_EMIT stateChanged();
}

// Start-up during a matching run would show the list before its matches are in. It is therefore
// only noted here, and runningMatchingChanged() makes up for it when the run ends.
void CurrentStepViewModel::startUpStepOne()
{
    if (isRunningMatching()) {
        m_startUpAfterMatching = true;
        return;
    }
    checkInitialRunStatus();
}

void CurrentStepViewModel::runningMatchingChanged()
{
    // A new run clears the notice of the one before. At the end of a run std::exchange reads and
    // resets the postponed start-up in one go, so it is used up even if the matching step is no
    // longer shown and cannot fire after some later run.
    if (isRunningMatching())
        m_matchingNotice.clear();
    else if (std::exchange(m_startUpAfterMatching, false) && m_showsMatchingStep)
        // The matches that the run made show on the step that followed it.
        checkInitialRunStatus();
    Q_EMIT stateChanged();
}

bool CurrentStepViewModel::isRunningMatching() const
{
    return m_searchContext.engine && m_searchContext.engine->isRunningMatching();
}

std::pair<qsizetype, qsizetype> CurrentStepViewModel::reviewProgress() const
{
    // Distinct non-empty ids, so that a repeated or empty id cannot hold the count back.
    const QSet<QString> ids = WorkflowLists::reviewIds(m_dashboard->investorsForReview());
    // The union holds ids that were approved or rejected, so an id found in both lists still
    // counts once.
    const QSet<QString> decided = WorkflowLists::idKeys(m_dashboard->approvedInvestors()) | WorkflowLists::idKeys(m_dashboard->rejectedInvestors());
    const qsizetype total = ids.size();
    const qsizetype pending = std::count_if(ids.cbegin(), ids.cend(), [&](const QString &id) { return !decided.contains(id); });
    // Gives the position of the investor now under review and the total. With 5 ids of which 2 are
    // decided, pending is 3 and the result is 5 - 3 + 1 = 3 of 5. The minimum matters at the end:
    // with all 5 decided the sum would be 6 and is held at 5, and with no ids it gives 0 of 0.
    return {std::min(total - pending + 1, total), total};
}

// The order of the tests decides which control wins. Outreach under way comes first unless a
// review is open, then an unfinished review, then approved investors ready for outreach. For
// example, 3 approved, none left to decide and no review open gives Outreach, while the same with
// nobody approved gives None.
CurrentStepViewModel::StepThreeControl CurrentStepViewModel::stepThreeControl(bool isExecuting) const
{
    // An empty review list counts as decided, so that step three does not offer to start a review
    // of nobody.
    const bool allDecided = m_dashboard->allInvestorsReviewed() || m_dashboard->investorsForReview().isEmpty();
    const bool reviewing = m_dashboard->isInvestorReviewActive();
    // Connection requests going on can be stopped from here, whatever the review has left.
    if (m_dashboard->isLoadingOutreach() && !reviewing)
        return StepThreeControl::Outreach;
    if (!allDecided)
        return reviewing ? (isExecuting ? StepThreeControl::Processing : StepThreeControl::None) : StepThreeControl::StartReview;
    if (!m_dashboard->approvedInvestors().isEmpty() && !reviewing)
        return StepThreeControl::Outreach;
    return StepThreeControl::None;
}

// --- step one ---

void CurrentStepViewModel::handleQualifyInvestors()
{
    // The label is worked out before the flag is set, so the first click is tracked as "Qualify
    // Investors" and later ones as "Continue".
    const QString label = m_hasStartedMatching ? QStringLiteral("Continue") : QStringLiteral("Qualify Investors");
    track(QStringLiteral("qualify_investor_clicked"), 1, {{QStringLiteral("button_text"), label}});
    m_hasStartedMatching = true;
    Q_EMIT stateChanged();
    checkExistingMatches();
}

// Decides between going straight to the short list and matching anew. It is started without being
// awaited, from the step one button and from reloadShortList(), so it reports its results through
// the dashboard and guards its own lifetime.
QCoro::Task<> CurrentStepViewModel::checkExistingMatches()
{
    QPointer<CurrentStepViewModel> self(this);
    printConsoleLine(QStringLiteral("🚀 [CHECK_EXISTING] ===== FUNCTION ENTRY ====="));
    const std::optional<QUuid> user = currentUser();
    if (!user || !client()) {
        printConsoleLine(QStringLiteral("❌ [CHECK_EXISTING] No user ID available for checking existing matches"));
        co_return;
    }
    // The flag is raised before the first co_await, so a second call that arrives while this one
    // is suspended ends here. From then on each path on which this object survives has to lower it
    // again, or qualifying would stay blocked.
    if (m_qualifying) {
        printConsoleLine(QStringLiteral("⚠️ [CHECK_EXISTING] Qualification already running - ignoring"));
        co_return;
    }
    m_qualifying = true;
    // Matches that could not be read are not "no matches": step two says the list did not load
    // instead of matching again.
    std::optional<Failure> failure;
    // The address of the local failure may be handed over because this coroutine's frame stays
    // alive while it waits for the call.
    const QList<WorkflowRows::MatchedInvestor> matches = co_await getExistingMatches(*user, &failure);
    if (!self)
        co_return;
    QStringList ids;
    for (const auto &match : matches)
        ids.append(match.investor_id);
    qsizetype unprocessed = 0;
    if (!failure && !ids.isEmpty()) {
        // Matches without a LinkedIn link cannot be researched: they do not count here.
        const ResearchState state = co_await getResearchState(*user, ids, &failure);
        if (!self)
            co_return;
        // Counts what is still worth researching. With 40 matches, 30 of them with a link and 12
        // of those already processed, 18 are left and no new matching is needed.
        unprocessed = WorkflowLists::researchableMatches(matches, state.linked, state.processed).size();
    } else if (!failure) {
        printConsoleLine(QStringLiteral("⚠️ [CHECK_EXISTING] No high-score matches found - triggering new matching"));
    }
    // Catches a failure of either read. Without this branch unprocessed would still be 0 and the
    // code below would start a new matching over matches that merely could not be loaded.
    if (failure) {
        if (m_dashboard) {
            // The dashboard counts steps from 0, so 1 is step two, whereas the numbers passed to
            // track() count from 1.
            m_dashboard->setCurrentStep(1);
            m_dashboard->failStep2(*failure);
        }
        m_qualifying = false;
        co_return;
    }
    printConsoleLine(QStringLiteral("🎯 [CHECK_EXISTING] DECISION POINT: %1 unprocessed high-score investors").arg(unprocessed));
    if (unprocessed > 0) {
        printConsoleLine(QStringLiteral("✅ [CHECK_EXISTING] DECISION: Found %1 unprocessed high-score matches").arg(unprocessed));
        printConsoleLine(QStringLiteral("🚀 [CHECK_EXISTING] DECISION: Going directly to Step 2 without new matching"));
        if (m_dashboard)
            m_dashboard->setCurrentStep(1);
        co_await performSmartInvestorSelection();
    } else {
        co_await triggerNewMatching();
    }
    if (self)
        m_qualifying = false;
}

QCoro::Task<> CurrentStepViewModel::triggerNewMatching()
{
    QPointer<CurrentStepViewModel> self(this);
    // A run may have been started elsewhere, for instance from the search screen's engine, and is
    // not doubled. The caller still lowers m_qualifying after this early return.
    if (isRunningMatching())
        co_return;
    printConsoleLine(QStringLiteral("🔄 [CHECK_EXISTING] DECISION: Triggering new matching to find more investors"));
    // Waits for the whole matching, then checks self, because the object can go away during so
    // long a wait. The selection afterwards works on the matches this run has stored.
    co_await m_explore->matchAllFilteredInvestors(matchingQuota);
    if (!self)
        co_return;
    co_await performSmartInvestorSelection();
}

// Reads the user's matches at or above the threshold, which is inclusive. An empty list stands for
// "none" as well as for "could not be read"; only failure tells them apart, so callers have to
// look at it before trusting the list.
QCoro::Task<QList<WorkflowRows::MatchedInvestor>> CurrentStepViewModel::getExistingMatches(QUuid userId, std::optional<Failure> *failure)
{
    printConsoleLine(QStringLiteral("🔍 [GET_EXISTING_MATCHES] Getting all existing matches with ≥50% scores..."));
    if (!client())
        co_return {};
    BackendQuery query = client()->from(QStringLiteral("matched_investors"));
    query.select(QStringLiteral("investor_id, similarity_score"))
        .eq(QStringLiteral("user_id"), userId)
        .gte(QStringLiteral("similarity_score"), highScoreThreshold)
        .order(QStringLiteral("investor_id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!rows) {
        printConsoleLine(QStringLiteral("❌ [GET_EXISTING_MATCHES] Error getting existing matches: %1").arg(rows.error().description()));
        keepFirstFailure(failure, Failure::fromBackend(rows.error()));
        co_return {};
    }
    const auto matches = decodeRowArray<WorkflowRows::MatchedInvestor>(rows.value(), &WorkflowRows::MatchedInvestor::fromJson);
    // The rows arrived but do not have the expected shape. That is reported as an unreadable
    // answer, apart from the backend errors above.
    if (!matches) {
        printConsoleLine(QStringLiteral("❌ [GET_EXISTING_MATCHES] Error getting existing matches: %1").arg(matches.error().description()));
        keepFirstFailure(failure, Failure::because(Failure::Cause::AnswerUnreadable, matches.error().description()));
        co_return {};
    }
    printConsoleLine(QStringLiteral("🔍 [GET_EXISTING_MATCHES] Total matches found: %1").arg(matches.value().size()));
    co_return matches.value();
}

void CurrentStepViewModel::onOnboardingFiltersCompleted(const QVariantMap &info)
{
    printConsoleLine(QStringLiteral("📬 OnboardingFiltersCompleted notification received"));
    const QVariant industries = info.value(QStringLiteral("selectedIndustries"));
    // Only a plain string triggers the reload; a missing key or a list of industries is ignored.
    // The value itself is just logged, as checkInitialRunStatus() is called without it.
    if (industries.typeId() != QMetaType::QString)
        return;
    printConsoleLine(QStringLiteral("📬 Reloading Dashboard table with industries: %1").arg(industries.toString()));
    checkInitialRunStatus();
}

// --- step two ---

void CurrentStepViewModel::reloadShortList()
{
    // Takes the same road as the step one button, so a reload also ends in a new matching if no
    // stored match is left to research.
    checkExistingMatches();
}

// One button with two meanings: once the research is complete it moves on to step three, before
// that it starts the checks that lead to the research.
void CurrentStepViewModel::handleRefineSelection()
{
    if (!m_dashboard)
        return;
    if (m_dashboard->step2ResearchCompleted()) {
        track(QStringLiteral("next_step_clicked"), 3,
              {{QStringLiteral("from_step"), QStringLiteral("Short List")}, {QStringLiteral("to_step"), QStringLiteral("CRM & Outreach")}});
        const QList<Investor> &completed = m_dashboard->step2CompletedProfiles();
        for (qsizetype index = 0; index < completed.size(); ++index)
            printConsoleLine(QStringLiteral("🚀 [STEP2→STEP3] Completed Profile %1: %2 (ID: %3)").arg(index + 1).arg(completed[index].name, completed[index].supabaseId()));
        m_dashboard->moveToStep3();
        return;
    }
    track(QStringLiteral("step_completed"), 2, {{QStringLiteral("action"), QStringLiteral("refine_selection_started")}});
    printConsoleLine(QStringLiteral("🔬 ===== REFINE SELECTION BUTTON PRESSED ====="));
    runRefineSelectionValidation();
}

QCoro::Task<> CurrentStepViewModel::runRefineSelectionValidation()
{
    QPointer<CurrentStepViewModel> self(this);
    printConsoleLine(QStringLiteral("🔬 TASK: Starting validation checks task"));
    QElapsedTimer elapsed;
    elapsed.start();
    // Both the checks and a research in progress block a new request, since either would change
    // the selection while the other is using it.
    if (!m_dashboard || m_validating || m_dashboard->step2IsResearching()) {
        printConsoleLine(QStringLiteral("🛡️ SAFETY: Checks or research already under way - ignoring duplicate request"));
        co_return;
    }
    m_validating = true;
    const bool questionsNeeded = co_await checkIfProfileQuestionsNeeded();
    if (!self)
        co_return;
    // Lowered before the branches below, which can return early; the founder must be able to try
    // again after answering the questions or installing Python. Nothing is awaited until the flag
    // is raised again for the daily limit.
    m_validating = false;
    if (questionsNeeded) {
        printConsoleLine(QStringLiteral("⚠️ Profile questions needed."));
        setShowProfileQuestions(true);
        co_return;
    }
    printConsoleLine(QStringLiteral("✅ Profile questions OK."));
    // A missing check function counts as Python not being installed, so the research cannot start
    // without a positive answer.
    if (!m_services.isPythonInstalled || !m_services.isPythonInstalled()) {
        printConsoleLine(QStringLiteral("❌ Python not installed"));
        m_dashboard->setShowPythonInstallationWarning(true);
        co_return;
    }
    printConsoleLine(QStringLiteral("✅ Python installation OK."));
    printConsoleLine(QStringLiteral("🔬 VALIDATION: All checks passed, applying daily limit and sorting"));
    m_validating = true;
    co_await m_dashboard->applyDailyLimitAndSorting();
    if (!self || !m_dashboard)
        co_return;
    m_validating = false;
    // The limit has just been applied, so an empty list here means that nothing may be researched
    // now, not that the selection has yet to be made.
    if (m_dashboard->step2InvestorsToResearch().isEmpty()) {
        // No warning for a research that would have nothing to do.
        m_dashboard->reportNothingToResearch(
            QStringLiteral("Nothing in this selection can be researched now: today's research limit is reached, or no investor left in it has a LinkedIn profile."));
        co_return;
    }
    printConsoleLine(QStringLiteral("🔬 TASK: Validation checks completed in %1 seconds").arg(elapsed.elapsed() / 1000.0));
    // The scripts open no browser: the research starts at once, with no warning about closing one.
    printConsoleLine(QStringLiteral("🚀 Starting the research"));
    co_await m_dashboard->startResearch();
}

// Whenever the profile cannot be checked, be it for want of a user, a failed query or an
// unexpected answer, the result is true: asking once too often is preferred to researching with a
// profile that may be incomplete.
QCoro::Task<bool> CurrentStepViewModel::checkIfProfileQuestionsNeeded()
{
    const std::optional<QUuid> user = currentUser();
    if (!user || !client()) {
        printConsoleLine(QStringLiteral("❌ User ID not found, assuming profile questions are needed"));
        co_return true;
    }
    BackendQuery query = client()->from(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("business_details, product_description, achievements, billboard")).eq(QStringLiteral("user_id"), *user).single();
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response) {
        printConsoleLine(QStringLiteral("❌ Error checking onboarding profile: %1, assuming questions are needed").arg(response.error().description()));
        co_return true;
    }
    if (!response->data.isObject()) {
        printConsoleLine(QStringLiteral("❌ Could not decode profile response, assuming questions are needed"));
        co_return true;
    }
    const QJsonObject row = response->object();
    const bool business = isAnswered(row, QStringLiteral("business_details"));
    const bool product = isAnswered(row, QStringLiteral("product_description"));
    const bool achievements = isAnswered(row, QStringLiteral("achievements"));
    const bool billboard = isAnswered(row, QStringLiteral("billboard"));
    // One unanswered column is enough. If only billboard is empty, needed is true and the log
    // shows Billboard=true, because the line below prints what is missing, not what is there.
    const bool needed = !business || !product || !achievements || !billboard;
    printConsoleLine(QStringLiteral("Profile Questions Check: Business=%1, Product=%2, Achievements=%3, Billboard=%4 -> Needs Questions: %5")
                         .arg(flagText(!business), flagText(!product), flagText(!achievements), flagText(!billboard), flagText(needed)));
    co_return needed;
}

// Picks up where runRefineSelectionValidation() stopped to ask the questions. That run ended
// before its Python check and daily limit, so both are done here before the research starts.
QCoro::Task<> CurrentStepViewModel::onProfileQuestionsCompleted()
{
    QPointer<CurrentStepViewModel> self(this);
    if (!m_dashboard)
        co_return;
    printConsoleLine(QStringLiteral("🔬 PROFILE_QUESTIONS_COMPLETED: Applying daily limit and sorting"));
    co_await m_dashboard->applyDailyLimitAndSorting();
    if (!self || !m_dashboard)
        co_return;
    if (!m_services.isPythonInstalled || !m_services.isPythonInstalled()) {
        printConsoleLine(QStringLiteral("❌ PROFILE_QUESTIONS_COMPLETED: Python not installed, showing warning"));
        m_dashboard->setShowPythonInstallationWarning(true);
        co_return;
    }
    printConsoleLine(QStringLiteral("✅ PROFILE_QUESTIONS_COMPLETED: Python installation OK"));
    printConsoleLine(QStringLiteral("🚀 Starting the research after the profile questions"));
    co_await m_dashboard->startResearch();
}

void CurrentStepViewModel::cancelPythonInstallation()
{
    m_dashboard->setShowPythonInstallationWarning(false);
    printConsoleLine(QStringLiteral("❌ Python installation cancelled"));
}

void CurrentStepViewModel::downloadPythonInstaller()
{
    const QUrl url(m_services.pythonInstallerUrl ? m_services.pythonInstallerUrl() : QString());
    // Only http and https addresses go to the system's opener, which would otherwise also act on
    // other schemes, such as a file: address. With no address provider the URL is empty, hence not
    // valid, and ends here too.
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) {
        printConsoleLine(QStringLiteral("❌ The Python installer address is not a web address"));
        return;
    }
    if (m_services.openUrl)
        m_services.openUrl(url);
}

// The warning stays up while Python is not found, so the founder can install it and check again.
void CurrentStepViewModel::recheckPythonInstallation()
{
    if (!m_services.isPythonInstalled || !m_services.isPythonInstalled()) {
        printConsoleLine(QStringLiteral("❌ Python still not found"));
        return;
    }
    m_dashboard->setShowPythonInstallationWarning(false);
    printConsoleLine(QStringLiteral("✅ Python installation verified - proceeding to the research"));
    // On to what the founder asked for: the selection within the day's limit, then the research.
    runRefineSelectionValidation();
}

// --- step three ---

void CurrentStepViewModel::handleStartInvestorReview()
{
    printConsoleLine(QStringLiteral("🚀 Step 3 play button pressed - starting investor review"));
    m_dashboard->startInvestorReview();
}

void CurrentStepViewModel::handleOutreachPlayStop()
{
    // Read once, so that the tracked button name and the branch taken below agree.
    const bool running = m_dashboard->isLoadingOutreach();
    track(QStringLiteral("next_step_clicked"), 3,
          {{QStringLiteral("button_clicked"), running ? QStringLiteral("stop_outreach") : QStringLiteral("start_outreach")},
           {QStringLiteral("approved_investors_count"), m_dashboard->approvedInvestors().size()}});
    if (running) {
        printConsoleLine(QStringLiteral("🛑 Stop button pressed - stopping outreach process"));
        m_dashboard->stopOutreachProcess();
        return;
    }
    printConsoleLine(QStringLiteral("🚀 Step 3 CRM play button pressed - starting outreach agent directly"));
    startOutreach();
}

QCoro::Task<> CurrentStepViewModel::startOutreach()
{
    // The coroutine watches the dashboard instead of this object: after this line it uses no
    // member, so it may finish even if the view model is gone.
    QPointer<DashboardViewModel> dashboard = m_dashboard;
    if (!dashboard)
        co_return;
    // The order matters: background work is stopped first, then the initial run is marked as
    // completed, and only then is outreach announced. The dashboard is tested again after each
    // wait, and if it has gone the notification is not sent.
    co_await dashboard->stopAllBackgroundProcesses();
    if (!dashboard)
        co_return;
    co_await dashboard->markInitialRunCompleted();
    if (!dashboard)
        co_return;
    NotificationCenter::shared().post(QStringLiteral("StartOutreachFromPlayButton"));
}
