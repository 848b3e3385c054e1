/*
 * Decides what step two's short list shows and loads the data behind it. It compares each
 * dashboard change with the values seen last and starts coroutines that load the chosen investors
 * with their match data, then their stored profiles. The results collect in member lists, and the
 * changed signal makes the view read them again. Objects may be gone and requests outdated after a
 * co_await, so the loaders check both before they write, with a generation counter for each kind
 * of load. When a run has ended, investors still without a profile are recorded as missing.
 */
#include "features/dashboard/ShortListViewModel.h"

#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/RealTimeInvestorTableViewModel.h"
#include "features/dashboard/StepMatches.h"
#include "features/dashboard/WorkflowLists.h"
#include "models/JsonRowReader.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "platform/backend/BackendQuery.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/LinkedInLinkNormalizers.h"

#include <QJsonArray>

#include <algorithm>

namespace {

bool hasShortReason(const SupabaseProfile &profile)
{
    // A reason of nothing but white space counts as no reason.
    return profile.short_reason && !profile.short_reason->trimmed().isEmpty();
}

QString nameOrUnknown(const std::optional<QString> &name)
{
    return name ? *name : QStringLiteral("Unknown");
}

} // namespace

// --- Mode and rows ---

ShortListViewModel::Mode ShortListViewModel::modeFor(bool isResearching, bool researchCompleted, const QString &researchStatus)
{
    // One of the three is enough. The status is searched for this exact wording, upper and lower
    // case included, so a reworded status would leave the list in preparation mode until research
    // starts.
    if (isResearching || researchCompleted || researchStatus.contains(QLatin1String("Ready to research")))
        return Mode::research;
    return Mode::preparation;
}

ShortListViewModel::PreparationRows ShortListViewModel::preparationRows(Step2LoadingState state, qsizetype loadedRows, qint64 finalCount)
{
    switch (state) {
    case Step2LoadingState::Idle:
        return {PreparationContent::readyToLoad, 0};
    case Step2LoadingState::Calculating:
        return {PreparationContent::placeholders, calculatingPlaceholders};
    case Step2LoadingState::LoadingRows:
        // With a final count of 20 and 12 rows loaded, 8 placeholders remain if the maximum allows
        // them; with 22 rows loaded, the difference of -2 becomes 0. The cast comes after the
        // clamp, when the value is already bounded.
        return {PreparationContent::rows, static_cast<int>(std::clamp<qint64>(finalCount - loadedRows, 0, maximumPlaceholders))};
    case Step2LoadingState::Completed:
        return {PreparationContent::rows, 0};
    case Step2LoadingState::Error:
        return {PreparationContent::failed, 0};
    }
    return {};
}

ShortListViewModel::ResearchRow ShortListViewModel::researchRowFor(const AngelInvestor &investor, const QList<Investor> &researched,
                                                                   bool isProcessingComplete, const QSet<QString> &missingProfiles,
                                                                   bool researchCompleted)
{
    // One investor in gives one row out, so constFirst() has an element to return. Each call
    // indexes all researched profiles again, so a whole list belongs in a single researchRows()
    // call.
    return researchRows({investor}, researched, isProcessingComplete, missingProfiles, researchCompleted).constFirst();
}

// Gives one row per investor, in the order of the investors. The tests run from strongest to
// weakest: a researched profile wins even over an entry in missingProfiles, then comes
// unavailable, and only an investor with neither depends on researchCompleted, which turns its
// placeholder into nothing. An index of -1 means that there is no researched profile to look up.
QList<ShortListViewModel::ResearchRow> ShortListViewModel::researchRows(const QList<AngelInvestor> &investors, const QList<Investor> &researched,
                                                                        bool isProcessingComplete, const QSet<QString> &missingProfiles,
                                                                        bool researchCompleted)
{
    // Maps a canonical link to a position in researched. Inserting replaces an earlier entry, so
    // for a link at positions 0 and 3 the 3 goes in first and the 0 takes its place.
    QHash<QString, qsizetype> firstResearched;
    // Walked backwards so that the first investor of a link wins.
    for (qsizetype i = researched.size() - 1; i >= 0; --i)
        firstResearched.insert(canonicalLinkedInURL(researched[i].linkedInUrl), i);
    QList<ResearchRow> rows;
    rows.reserve(investors.size());
    for (const AngelInvestor &investor : investors) {
        const QString key = canonicalLinkedInURL(investor.linkedin.value_or(QString()));
        // Without the test for an empty key, an investor without a link could be given a
        // researched profile whose link is empty too.
        if (!key.isEmpty() && firstResearched.contains(key))
            rows.append({ResearchRowKind::researched, firstResearched.value(key)});
        else if (isProcessingComplete && missingProfiles.contains(key))
            rows.append({ResearchRowKind::unavailable, -1});
        else if (researchCompleted)
            rows.append({ResearchRowKind::nothing, -1});
        else
            rows.append({ResearchRowKind::placeholder, -1});
    }
    return rows;
}

bool ShortListViewModel::isEndOfRunLine(const QString &line)
{
    return line.contains(QLatin1String("PROGRESS:ALL_COMPLETE")) || line.contains(QLatin1String("PROGRESS:FINISHED"))
        || line.contains(QLatin1String("PROGRESS:REDIRECT:INVESTOR_TABLE"));
}

// --- Life ---

ShortListViewModel::ShortListViewModel(DashboardViewModel *dashboard, QObject *parent)
    : QObject(parent)
    , m_dashboard(dashboard)
{
    m_completionTimer.setSingleShot(true);
    m_completionTimer.setInterval(DelayScale::scaledMs(completionDelayMs));
    connect(&m_completionTimer, &QTimer::timeout, this, &ShortListViewModel::checkForMissingProfilesAfterCompletion);
    // The current values are taken before the connections are made, so a run already going at this
    // moment is not mistaken for one that has just started.
    m_seenResearching = dashboard->step2IsResearching();
    m_seenCompleted = dashboard->step2ResearchCompleted();
    m_seenInvestorsToResearch = dashboard->step2InvestorsToResearch();
    // step2Changed may call for a load, so followDashboard() first finds out what changed;
    // step2ListChanged only needs a redraw and is passed straight on.
    connect(dashboard, &DashboardViewModel::step2Changed, this, &ShortListViewModel::followDashboard);
    connect(dashboard, &DashboardViewModel::step2ListChanged, this, &ShortListViewModel::changed);
    NotificationCenter::shared().observe(QStringLiteral("BrowserLogUpdate"), this, [this](const QVariantMap &info) {
        const QVariant line = info.value(QStringLiteral("log"));
        // A missing entry or one of another type is ignored rather than converted to text.
        if (line.typeId() == QMetaType::QString)
            onBrowserLogUpdate(line.toString());
    });
}

ShortListViewModel::~ShortListViewModel() = default;

DashboardViewModel *ShortListViewModel::dashboard() const
{
    return m_dashboard;
}

ShortListViewModel::Mode ShortListViewModel::mode() const
{
    return modeFor(m_dashboard->step2IsResearching(), m_dashboard->step2ResearchCompleted(), m_dashboard->step2ResearchStatus());
}

std::optional<QUuid> ShortListViewModel::currentUser() const
{
    const WorkflowContext &context = m_dashboard->context();
    // The callback itself may be unset, which counts as having no user, just like an empty answer
    // from it.
    return context.currentUserId ? context.currentUserId() : std::nullopt;
}

void ShortListViewModel::followDashboard()
{
    if (!m_dashboard)
        return;
    const bool researching = m_dashboard->step2IsResearching();
    const bool completed = m_dashboard->step2ResearchCompleted();
    const QStringList ids = m_dashboard->step2InvestorsToResearch();
    if (researching != m_seenResearching) {
        // The new value is stored before its handler runs, so a change signal raised from inside
        // the handler does not start the same work again. The two blocks below keep the same
        // order.
        m_seenResearching = researching;
        onResearchStateChange(researching);
    }
    if (ids != m_seenInvestorsToResearch) {
        m_seenInvestorsToResearch = ids;
        onInvestorsToResearchChange();
    }
    if (completed != m_seenCompleted) {
        m_seenCompleted = completed;
        onResearchCompletedChange(completed);
    }
    // Sent even if none of the three values changed, because the view also reads others, such as
    // the loading state.
    Q_EMIT changed();
}

// Each visit starts with empty research results and then takes one of three ways: completed
// research loads everything and looks for missing profiles, research still running starts no load
// here, and otherwise loadOnAppear() fetches the investors.
void ShortListViewModel::appear()
{
    printConsoleLine(QStringLiteral("👁️ ShortListView onAppear called"));
    printConsoleLine(QStringLiteral("👁️ step2InvestorsToResearch: %1 %2, step2IsResearching: %3, currentStep: %4")
                         .arg(m_dashboard->step2InvestorsToResearch().size())
                         .arg(m_dashboard->step2InvestorsToResearch().join(QStringLiteral(", ")))
                         .arg(m_dashboard->step2IsResearching())
                         .arg(m_dashboard->currentStep()));
    m_expectedProfileCount = m_dashboard->step2InvestorsToResearch().size();
    m_progressiveInvestors.clear();
    m_processedLinkedInUrls.clear();
    // The ids have to go together with the rows: an id left behind would make
    // loadCompleteProfilesIntoUI() skip its profile as a duplicate, and the row would not come
    // back.
    m_processedProfileIds.clear();
    m_isProcessingComplete = false;
    m_missingProfilesAfterCompletion.clear();
    if (m_dashboard->step2ResearchCompleted())
        loadAfterResearchCompleted();
    else if (!m_dashboard->step2IsResearching())
        loadOnAppear();
    printConsoleLine(QStringLiteral("👁️ OnAppear complete, letting onChange handler manage progressive loading"));
    Q_EMIT changed();
}

QCoro::Task<> ShortListViewModel::loadOnAppear()
{
    // The pointer lives in the coroutine's own frame and turns null when this object is destroyed,
    // so it can still be tested after the wait, when the members may be gone.
    QPointer<ShortListViewModel> self(this);
    co_await loadFilteredLongListInvestors();
    // Research may have completed during the wait; only then are the profiles loaded as well.
    if (!self || !m_dashboard || !m_dashboard->step2ResearchCompleted())
        co_return;
    printConsoleLine(QStringLiteral("🔄 [ONAPPEAR] Research already completed, loading final data"));
    co_await loadExistingDataImmediately();
}

// Loads under way are not cancelled and still store their results after the list has been left.
void ShortListViewModel::disappear()
{
    stopCompletionDetectionTimer();
}

// --- Loaders ---

QCoro::Task<> ShortListViewModel::loadFilteredLongListInvestors()
{
    printConsoleLine(QStringLiteral("📋 ===== LOAD FILTERED LONG LIST INVESTORS ====="));
    // A load whose number is no longer the latest when its data is complete throws that data away,
    // so a slow old request cannot replace a newer list. The number rises before the checks below,
    // so even a call that returns early makes older loads stale.
    const quint64 generation = ++m_longListGeneration;
    QPointer<ShortListViewModel> self(this);
    // Clears a stop request left from an earlier cycle, which would otherwise suppress the match
    // data; a stop requested while the batches load is still seen further down.
    m_dashboard->setShouldStopBackgroundLoading(false);
    printConsoleLine(QStringLiteral("🔄 RESET: Set shouldStopBackgroundLoading = false for new loading cycle"));
    const std::optional<QUuid> user = currentUser();
    if (!user) {
        printConsoleLine(QStringLiteral("❌ VALIDATION FAILED: No user ID available"));
        co_return;
    }
    const QStringList ids = m_dashboard->step2InvestorsToResearch();
    // With nothing selected the function returns without touching the list, so rows loaded before
    // stay as they are.
    if (ids.isEmpty()) {
        printConsoleLine(QStringLiteral("❌ VALIDATION FAILED: step2InvestorsToResearch is empty"));
        co_return;
    }
    // The client can be destroyed while a batch is awaited, so it is held weakly and tested before
    // each request.
    const QPointer<BackendClient> client = m_dashboard->context().client;
    // Rounds up so that a last, partly filled batch is counted: 250 ids at 100 per request would
    // give (250 + 99) / 100 = 3, and mid() shortens the third slice to 50.
    const qsizetype batches = (ids.size() + idsPerRequest - 1) / idsPerRequest;
    QList<AngelInvestor> loaded;
    for (qsizetype batch = 0; batch < batches; ++batch) {
        const QStringList batchIds = ids.mid(batch * idsPerRequest, idsPerRequest);
        printConsoleLine(QStringLiteral("📋 DATABASE: Batch %1/%2 (%3 ids)").arg(batch + 1).arg(batches).arg(batchIds.size()));
        if (!client)
            co_return;
        BackendQuery query(client, QStringLiteral("angel_investors"));
        // The order by id holds within one batch; the batches themselves follow the order of the
        // dashboard's ids.
        query.select(AngelInvestor::selectColumns).in(QStringLiteral("id"), StepMatches::filterIds(batchIds)).order(QStringLiteral("id"), true, TableRequest::Nulls::Last);
        const BackendResult<QJsonArray> rows = co_await query.selectAll();
        // self comes first because m_dashboard is a member of the object that self guards.
        if (!self || !m_dashboard)
            co_return;
        // One failed batch gives up the whole load. What arrived so far is only in the local list,
        // so the rows on screen do not change.
        if (!rows) {
            printConsoleLine(QStringLiteral("❌ ERROR in loadFilteredLongListInvestors: %1").arg(rows.error().description()));
            co_return;
        }
        const auto decoded = decodeRowArray<AngelInvestor>(rows.value(), &AngelInvestor::fromJson);
        if (!decoded) {
            printConsoleLine(QStringLiteral("❌ ERROR in loadFilteredLongListInvestors: %1").arg(decoded.error().description()));
            printConsoleLine(QStringLiteral("❌ Decoding error details: %1").arg(decoded.error().description()));
            co_return;
        }
        loaded.append(decoded.value());
        printConsoleLine(QStringLiteral("📋 DATABASE: Received %1 investors").arg(decoded.value().size()));
    }
    printConsoleLine(QStringLiteral("📋 DATABASE: Loaded %1 investors").arg(loaded.size()));

    // The fits of the whole list in one batched read, unless the workflow asked loading to stop.
    QHash<QString, MatchedInvestorData> fits;
    // A stop spares only the match data; the investors already fetched are still stored below.
    if (m_dashboard->shouldStopBackgroundLoading()) {
        printConsoleLine(QStringLiteral("🛑 STOP: Background loading cancelled - stopping match data loading"));
    } else {
        QStringList loadedIds;
        for (const AngelInvestor &investor : std::as_const(loaded))
            loadedIds.append(UuidText::upper(investor.id));
        const auto matches = co_await StepMatches::loadMatches(client, *user, loadedIds);
        if (!self || !m_dashboard)
            co_return;
        // Failing to load the fits is not fatal: the investors are stored without new match data.
        if (matches)
            fits = matches.value();
        else
            printConsoleLine(QStringLiteral("❌ Error loading match data for investors: %1").arg(matches.error().description()));
    }
    // Tested after the last co_await, so nothing can start a newer load between this test and the
    // writes below.
    if (generation != m_longListGeneration) {
        printConsoleLine(QStringLiteral("📋 SKIP: a newer long-list load replaced this one"));
        co_return;
    }
    // Merged rather than replaced: a fit read again overwrites its old value, and fits of
    // investors outside this list are kept.
    for (auto it = fits.cbegin(); it != fits.cend(); ++it)
        m_matchedInvestorData.insert(it.key(), it.value());
    m_filteredLongListInvestors = loaded;
    printConsoleLine(QStringLiteral("📋 COMPLETE: loadFilteredLongListInvestors completed with %1 investors").arg(loaded.size()));
    Q_EMIT changed();
}

// An empty set stands for no ids, no links and every failure alike, so the caller cannot tell them
// apart. Links of earlier batches are dropped when a later one fails; a partial set would make
// profiles of the remaining investors look unexpected.
QCoro::Task<QSet<QString>> ShortListViewModel::getExpectedLinkedInURLs()
{
    const QStringList ids = m_dashboard->step2InvestorsToResearch();
    if (ids.isEmpty())
        co_return {};
    QPointer<ShortListViewModel> self(this);
    const QPointer<BackendClient> client = m_dashboard->context().client;
    QSet<QString> links;
    for (qsizetype start = 0; start < ids.size(); start += idsPerRequest) {
        if (!client)
            co_return {};
        BackendQuery query(client, QStringLiteral("angel_investors"));
        query.select(QStringLiteral("linkedin")).in(QStringLiteral("id"), StepMatches::filterIds(ids.mid(start, idsPerRequest))).order(QStringLiteral("id"));
        const BackendResult<QJsonArray> rows = co_await query.selectAll();
        if (!self)
            co_return {};
        if (!rows) {
            printConsoleLine(QStringLiteral("❌ Error getting expected LinkedIn URLs: %1").arg(rows.error().description()));
            co_return {};
        }
        const auto decoded = decodeRowArray<WorkflowRows::InvestorLink>(rows.value(), &WorkflowRows::InvestorLink::fromJson);
        if (!decoded) {
            printConsoleLine(QStringLiteral("❌ Error getting expected LinkedIn URLs: %1").arg(decoded.error().description()));
            co_return {};
        }
        for (const WorkflowRows::InvestorLink &row : decoded.value()) {
            // Only trimmed here; the caller brings the links into canonical form before it
            // compares them.
            const QString link = row.linkedin.value_or(QString()).trimmed();
            if (!link.isEmpty())
                links.insert(link);
        }
    }
    co_return links;
}

// expectedKeys must already be canonical, because only the profile's own link is converted here.
// The optional is empty for a profile without a link as well as for one that is not expected.
std::optional<SupabaseProfile> ShortListViewModel::matchExpectedProfile(const SupabaseProfile &profile, const QSet<QString> &expectedKeys)
{
    if (profile.profile_url.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ IMMEDIATE: Skipping profile with empty URL: %1").arg(nameOrUnknown(profile.name)));
        return std::nullopt;
    }
    if (expectedKeys.contains(canonicalLinkedInURL(profile.profile_url))) {
        printConsoleLine(QStringLiteral("✅ IMMEDIATE: Found matching profile: %1 - %2").arg(nameOrUnknown(profile.name), profile.profile_url));
        return profile;
    }
    printConsoleLine(QStringLiteral("❌ IMMEDIATE: No match for profile: %1 - %2").arg(nameOrUnknown(profile.name), profile.profile_url));
    return std::nullopt;
}

// Keeps one profile per canonical link, with the links in order of first appearance, which the
// hash alone would not preserve. In each group the first profile with a reason wins, and without
// any the first of all: of A without a reason, then B and C with one, B is chosen.
QList<SupabaseProfile> ShortListViewModel::selectProfiles(const QList<SupabaseProfile> &matching)
{
    QStringList order;
    QHash<QString, QList<SupabaseProfile>> groups;
    for (const SupabaseProfile &profile : matching) {
        const QString key = canonicalLinkedInURL(profile.profile_url);
        if (!groups.contains(key))
            order.append(key);
        groups[key].append(profile);
    }
    QList<SupabaseProfile> selected;
    for (const QString &key : std::as_const(order)) {
        const QList<SupabaseProfile> &group = groups[key];
        const auto withReason = std::find_if(group.cbegin(), group.cend(), hasShortReason);
        // A group is created together with its first profile, so it is not empty and constFirst()
        // has something to return.
        const SupabaseProfile &chosen = withReason != group.cend() ? *withReason : group.constFirst();
        printConsoleLine(QStringLiteral("%1 IMMEDIATE: Selected %2 profile for %3: %4 (%5)")
                             .arg(withReason != group.cend() ? QStringLiteral("✅") : QStringLiteral("🔄"),
                                  withReason != group.cend() ? QStringLiteral("complete") : QStringLiteral("incomplete"), key,
                                  nameOrUnknown(chosen.name), chosen.id));
        selected.append(chosen);
    }
    return selected;
}

QCoro::Task<> ShortListViewModel::loadExistingDataImmediately()
{
    printConsoleLine(QStringLiteral("🔍 ===== LOAD EXISTING DATA IMMEDIATELY ====="));
    // Counted apart from the long-list loads, so that one kind of load does not make the other
    // stale.
    const quint64 generation = ++m_profilesGeneration;
    QPointer<ShortListViewModel> self(this);
    const std::optional<QUuid> user = currentUser();
    if (!user) {
        printConsoleLine(QStringLiteral("❌ GUARD FAILED: No user ID available for immediate data loading"));
        co_return;
    }
    const QSet<QString> expected = co_await getExpectedLinkedInURLs();
    if (!self || !m_dashboard)
        co_return;
    if (expected.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ IMMEDIATE: No expected LinkedIn URLs found"));
        co_return;
    }
    // The comparison is by canonical link on both sides: the expected ones are converted here, the
    // profile's in matchExpectedProfile().
    QSet<QString> expectedKeys;
    for (const QString &link : expected)
        expectedKeys.insert(canonicalLinkedInURL(link));
    const QPointer<BackendClient> client = m_dashboard->context().client;
    if (!client)
        co_return;
    BackendQuery query(client, QStringLiteral("linkedin_profiles"));
    // Asks for all of the user's profiles that are not archived; narrowing them to this step's
    // investors is left to the loop below, where links can be compared in canonical form.
    query.select().eq(QStringLiteral("user_id"), *user).eq(QStringLiteral("archived"), false).order(QStringLiteral("created_at"), false);
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!self || !m_dashboard)
        co_return;
    if (!rows) {
        printConsoleLine(QStringLiteral("❌ IMMEDIATE FATAL ERROR: %1").arg(rows.error().description()));
        co_return;
    }
    const auto profiles = decodeRowArray<SupabaseProfile>(rows.value(), &SupabaseProfile::fromJson);
    if (!profiles) {
        printConsoleLine(QStringLiteral("❌ IMMEDIATE FATAL ERROR: %1").arg(profiles.error().description()));
        printConsoleLine(QStringLiteral("❌ IMMEDIATE Decoding error details: %1").arg(profiles.error().description()));
        co_return;
    }
    // A newer profile load has begun during one of the waits, so this one leaves before it touches
    // the shared lists.
    if (generation != m_profilesGeneration)
        co_return;
    QList<SupabaseProfile> matching;
    for (const SupabaseProfile &profile : profiles.value()) {
        if (const std::optional<SupabaseProfile> kept = matchExpectedProfile(profile, expectedKeys))
            matching.append(*kept);
    }
    printConsoleLine(QStringLiteral("✅ IMMEDIATE: Found %1 matching profiles in database").arg(matching.size()));
    const QList<SupabaseProfile> selected = selectProfiles(matching);
    // This number is only logged. The function below filters the profiles itself and also drops
    // invalid ones, so it may add fewer.
    const qsizetype complete = std::count_if(selected.cbegin(), selected.cend(), [](const SupabaseProfile &profile) {
        return hasShortReason(profile) || WorkflowLists::isProfileNotFoundEntry(profile);
    });
    loadCompleteProfilesIntoUI(complete, selected);
    printConsoleLine(QStringLiteral("🔍 COMPLETE: loadExistingDataImmediately function completed"));
}

// Adds to the rows already there instead of replacing them, so the load after a start and the one
// after completion can both run: profiles whose id is known are skipped. The sorted result then
// goes to the dashboard and the view.
void ShortListViewModel::loadCompleteProfilesIntoUI(qsizetype completeCount, const QList<SupabaseProfile> &selectedProfiles)
{
    printConsoleLine(QStringLiteral("🔄 IMMEDIATE: Loading %1 complete profiles into UI").arg(completeCount));
    qsizetype added = 0;
    for (const SupabaseProfile &profile : selectedProfiles) {
        const bool notFound = WorkflowLists::isProfileNotFoundEntry(profile);
        // An entry for a profile that was not found passes without a reason; whether it gets a row
        // is decided by the validity test below.
        if (!hasShortReason(profile) && !notFound) {
            printConsoleLine(QStringLiteral("🔄 IMMEDIATE: Skipping profile without short_reason: %1").arg(nameOrUnknown(profile.name)));
            continue;
        }
        const bool valid = WorkflowLists::isProfileValid(profile);
        if (m_processedProfileIds.contains(profile.id) && valid) {
            printConsoleLine(QStringLiteral("⚠️ IMMEDIATE: Skipping duplicate profile: %1").arg(nameOrUnknown(profile.name)));
            continue;
        }
        if (!valid) {
            printConsoleLine(QStringLiteral("🚫 IMMEDIATE: Skipping profile that no longer exists: %1").arg(nameOrUnknown(profile.name)));
            continue;
        }
        const Investor investor = profile.toInvestor();
        m_progressiveInvestors.append(investor);
        // Marked only once the row exists, so a profile skipped for its missing reason can still
        // be added by a later load that finds one.
        m_processedProfileIds.insert(profile.id);
        ++added;
        printConsoleLine(QStringLiteral("📈 IMMEDIATE: Loaded %1: %2").arg(notFound ? QStringLiteral("profile not found entry") : QStringLiteral("complete profile"), investor.name));
    }
    // Unlike the ids, the links are recorded for all selected profiles, including those that were
    // skipped above.
    for (const SupabaseProfile &profile : selectedProfiles)
        m_processedLinkedInUrls.insert(canonicalLinkedInURL(profile.profile_url));
    // Equal names keep the order in which they were added. Upper-case letters sort before
    // lower-case ones, so "Zoe" comes before "adam". Positions change here, so an index from an
    // earlier researchRows() call no longer holds; the signal below makes the view compute new
    // ones.
    std::stable_sort(m_progressiveInvestors.begin(), m_progressiveInvestors.end(),
                     [](const Investor &a, const Investor &b) { return a.name < b.name; });
    printConsoleLine(QStringLiteral("📊 IMMEDIATE: Added %1, total %2").arg(added).arg(m_progressiveInvestors.size()));
    printConsoleLine(QStringLiteral("📊 IMMEDIATE: Loaded %1/%2 profiles from database").arg(m_progressiveInvestors.size()).arg(m_expectedProfileCount));
    m_dashboard->setStep2CompletedProfiles(m_progressiveInvestors);
    printConsoleLine(QStringLiteral("📝 IMMEDIATE: Stored %1 completed profiles for Step 3").arg(m_progressiveInvestors.size()));
    Q_EMIT changed();
}

// Runs when the completion timer fires or after the final load. With investors A, B and C and
// researched rows for A and C, the link of B is recorded, and researchRows() then shows B as
// unavailable.
void ShortListViewModel::checkForMissingProfilesAfterCompletion()
{
    printConsoleLine(QStringLiteral("🔍 MISSING PROFILES CHECK: Checking for missing profiles after completion..."));
    // Needed even if nothing is missing, since researchRows() consults the missing links only
    // while this is true.
    m_isProcessingComplete = true;
    QSet<QString> loaded;
    for (const Investor &investor : std::as_const(m_progressiveInvestors))
        loaded.insert(canonicalLinkedInURL(investor.linkedInUrl));
    QSet<QString> missing;
    for (const AngelInvestor &investor : std::as_const(m_filteredLongListInvestors)) {
        // An investor with no link at all has nothing to look up and is not counted as missing.
        if (investor.linkedin && !loaded.contains(canonicalLinkedInURL(*investor.linkedin)))
            missing.insert(canonicalLinkedInURL(*investor.linkedin));
    }
    if (missing.isEmpty()) {
        printConsoleLine(QStringLiteral("✅ MISSING PROFILES: All expected profiles were found"));
    } else {
        printConsoleLine(QStringLiteral("🔍 MISSING PROFILES: Found %1 missing profiles:").arg(missing.size()));
        for (const QString &link : std::as_const(missing))
            printConsoleLine(link);
        m_missingProfilesAfterCompletion = missing;
        printConsoleLine(QStringLiteral("🔍 MISSING PROFILES: These profiles will show as 'No Longer Available'"));
    }
    Q_EMIT changed();
}

// --- Changes ---

void ShortListViewModel::onResearchStateChange(bool isResearching)
{
    printConsoleLine(QStringLiteral("🔄 step2IsResearching changed to %1 (%2 investors to research)")
                         .arg(isResearching)
                         .arg(m_dashboard->step2InvestorsToResearch().size()));
    // Only a start resets and loads. The final load hangs on the completed flag, not on this one
    // turning false.
    if (!isResearching)
        return;
    printConsoleLine(QStringLiteral("🔄 RESET: Starting research - clearing all tracking arrays"));
    m_progressiveInvestors.clear();
    m_processedLinkedInUrls.clear();
    m_processedProfileIds.clear();
    m_expectedProfileCount = m_dashboard->step2InvestorsToResearch().size();
    loadAfterResearchStart();
}

// Loads the investors first and their profiles after them. The search for missing profiles is left
// out, as the run has only begun.
QCoro::Task<> ShortListViewModel::loadAfterResearchStart()
{
    QPointer<ShortListViewModel> self(this);
    co_await loadFilteredLongListInvestors();
    if (!self)
        co_return;
    co_await loadExistingDataImmediately();
}

void ShortListViewModel::onInvestorsToResearchChange()
{
    printConsoleLine(QStringLiteral("🔄 step2InvestorsToResearch changed - reloading filtered investors"));
    // The last check was made for another selection; without this reset its result could mark
    // investors of the new one as unavailable.
    m_isProcessingComplete = false;
    m_missingProfilesAfterCompletion.clear();
    QPointer<ShortListViewModel> self(this);
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures live in the lambda object, a temporary that is gone once the coroutine first
    // suspends.
    [](QPointer<ShortListViewModel> model) -> QCoro::Task<> {
        co_await model->loadFilteredLongListInvestors();
        if (!model || !model->m_dashboard)
            co_return;
        model->m_expectedProfileCount = model->m_dashboard->step2InvestorsToResearch().size();
        printConsoleLine(QStringLiteral("🔄 Updated expectedProfileCount to %1 to match new investor list").arg(model->m_expectedProfileCount));
    }(self);
}

void ShortListViewModel::onResearchCompletedChange(bool isCompleted)
{
    printConsoleLine(QStringLiteral("🔄 step2ResearchCompleted changed to %1 (%2 researched rows)").arg(isCompleted).arg(m_progressiveInvestors.size()));
    if (!isCompleted)
        return;
    printConsoleLine(QStringLiteral("🔄 COMPLETED: Research completed, loading final data from database"));
    loadAfterResearchCompleted();
}

// The order matters, because the closing check compares the results of both loads; run earlier, it
// would report profiles as missing that were just not loaded yet.
QCoro::Task<> ShortListViewModel::loadAfterResearchCompleted()
{
    QPointer<ShortListViewModel> self(this);
    co_await loadFilteredLongListInvestors();
    if (!self)
        co_return;
    co_await loadExistingDataImmediately();
    if (!self)
        co_return;
    printConsoleLine(QStringLiteral("🔄 COMPLETED: %1 researched rows").arg(m_progressiveInvestors.size()));
    // The run has ended: an investor of the step still without a researched row could not be
    // researched and shows as no longer available.
    checkForMissingProfilesAfterCompletion();
}

void ShortListViewModel::onBrowserLogUpdate(const QString &line)
{
    printConsoleLine(QStringLiteral("📬 Browser log update: %1").arg(line));
    // Only such a line has an effect beyond logging. The check waits for the timer instead of
    // running at once, which leaves time for results still on their way.
    if (isEndOfRunLine(line)) {
        printConsoleLine(QStringLiteral("🎯 COMPLETION DETECTED: %1").arg(line));
        startCompletionDetectionTimer();
    }
    if (RealTimeInvestorTableViewModel::isProfileSavedLine(line))
        printConsoleLine(QStringLiteral("🔄 Browser log indicates completion, ShortListView will handle refresh"));
}

void ShortListViewModel::startCompletionDetectionTimer()
{
    printConsoleLine(QStringLiteral("⏰ Starting completion detection timer..."));
    // Stopping first makes the full delay count from the latest end-of-run line, so several lines
    // in quick succession lead to one check.
    stopCompletionDetectionTimer();
    m_completionTimer.start();
}

void ShortListViewModel::stopCompletionDetectionTimer()
{
    // Returning early keeps the log from reporting a stop when no timer was running.
    if (!m_completionTimer.isActive())
        return;
    m_completionTimer.stop();
    printConsoleLine(QStringLiteral("⏰ Completion detection timer stopped"));
}
