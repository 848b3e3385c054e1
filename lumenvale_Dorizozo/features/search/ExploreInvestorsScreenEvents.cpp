// ExploreInvestorsScreenViewModel: the Match flow, appearing and disappearing, and the
// notifications of matching and onboarding.
#include "features/search/ExploreInvestorsScreenViewModel.h"

#include "features/search/MatchingRun.h"
#include "features/search/PageReanalysisRun.h"
#include "models/IndustryTable.h"
#include "models/UuidText.h"
#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "platform/backend/BackendQuery.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/UpdateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "services/tour/OnboardingTooltipManager.h"

#include <QPointer>
#include <QTimer>

namespace ExploreInvestorsScreenEvents {

// A missing column, a null, a non-string value and an empty string all count as unanswered.
bool isAnsweredText(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    return value.isString() && !value.toString().isEmpty();
}

} // namespace ExploreInvestorsScreenEvents

// Without an engine nothing is connected, and isMatchRunning stays false. The direct call at the
// end picks up a run that was already going when the screen was built, for which no signal would
// come.
void ExploreInvestorsScreenViewModel::observeEngine()
{
    LLMMatchingService *engine = m_context.engine;
    if (!engine)
        return;
    connect(engine, &LLMMatchingService::isRunningMatchingChanged, this, &ExploreInvestorsScreenViewModel::runningMatchingChanged);
    connect(engine, &LLMMatchingService::matchingStatusChanged, this, &ExploreInvestorsScreenViewModel::matchingStatusChanged);
    connect(engine, &LLMMatchingService::analysisCountsChanged, this, &ExploreInvestorsScreenViewModel::matchCountsChanged);
    runningMatchingChanged();
}

// Called both when the screen appears and when a run ends in view, so a run that ended out of
// sight has its outcome told at the next appearance.
void ExploreInvestorsScreenViewModel::takeMatchOutcome()
{
    if (const std::optional<RunOutcome> outcome = SessionServices::currentRuns().takeOutcome(RunFlow::Search))
        setMatchNote(outcome->message);
}

void ExploreInvestorsScreenViewModel::setMatchNote(const QString &note)
{
    if (m_matchNote == note)
        return;
    m_matchNote = note;
    Q_EMIT matchNoteChanged();
}

// Acts only on a real change of state, measured against the last one seen. A start clears the note
// of the previous run; an end reloads the fits of all shown rows, since the run may have changed
// them.
void ExploreInvestorsScreenViewModel::runningMatchingChanged()
{
    const bool running = isMatchRunning();
    if (running == m_lastRunningMatching)
        return;
    m_lastRunningMatching = running;
    if (running)
        setMatchNote(QString());
    // The run itself starts and stops the shared animation, so a run that ends while no search
    // screen is open stops it too.
    if (!running)
        m_fitCache->load(m_shownOrder);
    Q_EMIT rowsChanged();
    Q_EMIT screenChanged();
}

// The engine reports a finished investor only as status text, so the shown names are searched for
// in it and the matching rows have their fit reloaded.
void ExploreInvestorsScreenViewModel::matchingStatusChanged()
{
    const QString status = m_context.engine ? m_context.engine->matchingStatus() : QString();
    if (!status.contains(QStringLiteral("Completed processing")))
        return;
    // The test for an empty name is needed because every string contains the empty one; without it
    // each nameless investor would be reloaded on every such status.
    for (const AngelInvestor &investor : m_model->investors())
        if (!investor.name.isEmpty() && status.contains(investor.name))
            m_fitCache->reloadSoon(investor.id);
}

// These observers are registered once, from the constructor, unlike the restart observer, which
// comes and goes with the screen's appearance.
void ExploreInvestorsScreenViewModel::observeNotifications()
{
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(QStringLiteral("InvestorProcessed"), this, [this](const QVariantMap &info) { investorProcessed(info); });
    center.observe(QStringLiteral("AllInvestorsProcessed"), this, [this](const QVariantMap &) { m_model->checkInvestorFitScores(); });
    center.observe(QStringLiteral("ShowExploreInvestorsView"), this, [this](const QVariantMap &info) { handleShowExploreInvestors(info); });
    // For the screen's whole life, whichever form the table shows.
    center.observe(QStringLiteral("OnboardingFiltersCompleted"), this, [this](const QVariantMap &info) { onboardingFiltersCompleted(info); });
    // A matching run that ends while the screen is shown says how it ended here.
    connect(&SessionServices::currentRuns(), &RunCenter::runEnded, this, [this](RunFlow flow, RunKind) {
        // While the screen is hidden the outcome is not taken, which leaves it for screenAppeared.
        if (flow == RunFlow::Search && m_isShown)
            takeMatchOutcome();
    });
}

// The payload must carry the id as a string that parses as a UUID; anything else is ignored.
// Investors outside the current list are skipped, as no row would show their fit.
void ExploreInvestorsScreenViewModel::investorProcessed(const QVariantMap &info)
{
    const QVariant value = info.value(QStringLiteral("investorId"));
    if (value.typeId() != QMetaType::QString)
        return;
    const std::optional<QUuid> id = UuidText::parse(value.toString());
    if (id && m_shownIds.contains(*id))
        m_fitCache->reloadSoon(*id);
}

// A notification without the industries as a string changes no filters.
void ExploreInvestorsScreenViewModel::onboardingFiltersCompleted(const QVariantMap &info)
{
    const QVariant industries = info.value(QStringLiteral("selectedIndustries"));
    if (industries.typeId() == QMetaType::QString)
        m_model->applyOnboardingFiltersWithValidation(industries.toString());
}

// The shown flag is raised before the load begins, so a run that ends during the load is reported
// here. The load itself is not awaited.
void ExploreInvestorsScreenViewModel::screenAppeared()
{
    m_isShown = true;
    takeMatchOutcome();
    UpdateManager::shared().forceUpdateCheck(false);
    AnalyticsService::shared().logScreenView(QStringLiteral("ExploreInvestors"), QStringLiteral("ExploreInvestorsView"));
    // Guards against a second registration when the screen appears twice in a row; two observers
    // would start two page runs for one notification.
    if (!m_restartObserver) {
        m_restartObserver = NotificationCenter::shared().observe(QStringLiteral("RestartMatching"), this, [this](const QVariantMap &) {
            // The screen is the context: a restart whose screen is gone starts nothing; a page
            // run that started finishes on its own.
            QTimer::singleShot(DelayScale::scaledMs(restartDelayMs), this,
                               [this] { PageReanalysisRun::run(m_context, m_model->investors()); });
        });
    }
    runAppearanceLoad();
}

// Undoes what belongs to an appearance. The handle is cleared along with the observer, because
// screenAppeared registers a new one only when it is empty.
void ExploreInvestorsScreenViewModel::screenDisappeared()
{
    m_isShown = false;
    if (m_restartObserver)
        NotificationCenter::shared().removeObserver(*m_restartObserver);
    m_restartObserver.reset();
    m_model->stopProcessedInvestorsTimer();
}

// The steps run one after another: the list, the fit-score flag, then polling and the tour check.
// The screen may be destroyed during either wait, so it is tested before its members are used
// again.
QCoro::Task<> ExploreInvestorsScreenViewModel::runAppearanceLoad()
{
    QPointer<ExploreInvestorsScreenViewModel> self(this);
    co_await m_model->loadInvestors();
    if (!self)
        co_return;
    co_await m_model->checkInvestorFitScores();
    if (!self)
        co_return;
    m_model->startProcessedInvestorsTimer();
    scheduleTourCheck();
}

// The conditions are read when the delay has passed, not when it is set, so a tour begun or
// finished in between is respected. The tour starts only for an onboarded user with no current
// step who has neither started nor completed it.
void ExploreInvestorsScreenViewModel::scheduleTourCheck()
{
    QTimer::singleShot(DelayScale::scaledMs(tourCheckDelayMs), this, [] {
        OnboardingTooltipManager &tour = OnboardingTooltipManager::shared();
        const bool onboarded = Defaults::standard().flag(QStringLiteral("InitialOnboardingCompleted"));
        if (tour.currentStep() == OnboardingTooltipManager::OnboardingStep::none && !tour.tooltipOnboardingStarted()
            && !tour.hasCompletedTooltipOnboarding() && onboarded)
            tour.startTooltipOnboarding();
    });
}

// Takes the industries chosen in onboarding over into the list's filters. The flag raised here
// stays up until runHandOver has finished its load, and notifications arriving meanwhile are
// dropped, not queued.
void ExploreInvestorsScreenViewModel::handleShowExploreInvestors(const QVariantMap &info)
{
    if (m_isProcessingNotification) {
        printConsoleLine(QStringLiteral("Already processing a notification, skipping"));
        return;
    }
    m_model->resetLoadingState();
    m_isProcessingNotification = true;
    // Keeps showsEmptyState false, so the empty-list words do not appear while the handed-over
    // filters are being loaded.
    m_model->setIsInitialLoadAfterOnboarding(true);
    SavedFilterState filters = m_model->filters();
    // The filters are copied, changed and set back, then saved, so the cleared mark is stored as
    // well.
    filters.hasUserModifiedFilters = false;
    m_model->setFilters(filters);
    m_model->saveFilters(true);

    const QVariant received = info.value(QStringLiteral("selectedIndustries"));
    // Without a list of industries the hand-over still runs, as a plain reload; it must, because
    // it is what lowers the processing flag.
    if (received.typeId() != QMetaType::QString) {
        runHandOver(std::nullopt);
        return;
    }
    const QString text = received.toString();
    // Names that hold a comma stay whole.
    const QStringList industries = IndustryTable::splitNames(text);
    // An empty key means there is no place to store under, so the text is then only applied and
    // not kept.
    if (const QString key = m_context.userKey(QStringLiteral("PendingIndustryFilters")); !key.isEmpty())
        Defaults::standard().setText(key, text);
    runHandOver(industries);
    AnalyticsService::shared().logEvent(QStringLiteral("onboarding_industry_filters_received"),
                                        {{QStringLiteral("selected_industries"), text},
                                         {QStringLiteral("filter_count"), int(industries.size())}});
}

// Pending filters are set before the load, so that the load can take them up. No value means
// reload only, while an empty list is still passed on as a filter choice.
QCoro::Task<> ExploreInvestorsScreenViewModel::runHandOver(std::optional<QStringList> industries)
{
    QPointer<ExploreInvestorsScreenViewModel> self(this);
    if (industries)
        m_model->setPendingFilters(*industries);
    co_await m_model->loadInvestors();
    if (!self)
        co_return;
    if (industries)
        printConsoleLine(m_model->activeFilters().contains(QStringLiteral("Categories")) ? QStringLiteral("SUCCESS: Industry filters were applied")
                                                                                         : QStringLiteral("WARNING: Industry filters were NOT applied"));
    // Lowered only after the load, which reopens handleShowExploreInvestors for the next
    // notification.
    m_isProcessingNotification = false;
    m_model->resetLoadingState();
}

// Covers the time between the press and the engine's start, when isMatchRunning is still false: a
// second press during the sign-in and profile checks is ignored. As runMatch is awaited to its
// end, the gate stays shut until then.
QCoro::Task<> ExploreInvestorsScreenViewModel::startMatching()
{
    if (m_isMatchPressRunning)
        co_return;
    m_isMatchPressRunning = true;
    QPointer<ExploreInvestorsScreenViewModel> self(this);
    co_await runMatch();
    if (self)
        m_isMatchPressRunning = false;
}

// Checks in turn for a signed-in user, an answered profile and an idle engine; the first that
// fails ends the press. Only a press that passes all three moves the tour on and starts the match.
QCoro::Task<> ExploreInvestorsScreenViewModel::runMatch()
{
    QPointer<ExploreInvestorsScreenViewModel> self(this);
    const std::optional<QUuid> user = co_await m_context.session.signedInUser();
    if (!self)
        co_return;
    if (!user) {
        printConsoleLine(QStringLiteral("❌ Cannot proceed: User not authenticated"));
        co_return;
    }
    const bool questionsNeeded = co_await checkIfProfileQuestionsNeeded();
    if (!self)
        co_return;
    if (questionsNeeded) {
        setShowProfileQuestions(true);
        co_return;
    }
    // The button is busy while a match runs; one that started during this press's checks wins.
    if (isMatchRunning()) {
        setMatchNote(MatchingRun::refusalWhileAnotherRuns());
        co_return;
    }
    OnboardingTooltipManager::shared().moveToNextStep();
    co_await m_model->matchAllFilteredInvestors(matchQuota);
}

// Every doubt counts as "needed": no user, no client, a failed request or an unexpected answer all
// return true, so matching does not start on an unconfirmed profile.
QCoro::Task<bool> ExploreInvestorsScreenViewModel::checkIfProfileQuestionsNeeded()
{
    using namespace ExploreInvestorsScreenEvents;
    // The id comes from an optional callback, which is tested before it is called.
    const std::optional<QUuid> user = m_context.currentUserId ? m_context.currentUserId() : std::nullopt;
    if (!user || !m_context.session.client) {
        printConsoleLine(QStringLiteral("❌ User ID not found, assuming profile questions are needed"));
        co_return true;
    }
    BackendQuery query(m_context.session.client, QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("business_details, product_description, achievements, billboard")).eq(QStringLiteral("user_id"), *user).single();
    const BackendResult<QueryResponse> response = co_await query.execute();
    // The query asks for a single object and not an array, so an answer of another shape is
    // treated like a missing profile.
    if (!response.ok() || !response.value().data.isObject())
        co_return true;
    const QJsonObject row = response.value().object();
    // All four texts must be present, and the first gap ends the loop: three answers and a null
    // billboard still give true.
    for (const QString &column : {QStringLiteral("business_details"), QStringLiteral("product_description"),
                                  QStringLiteral("achievements"), QStringLiteral("billboard")})
        if (!isAnsweredText(row, column))
            co_return true;
    co_return false;
}
