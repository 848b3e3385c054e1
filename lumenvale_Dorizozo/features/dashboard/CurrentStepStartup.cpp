// CurrentStepViewModel: the dashboard start-up that applies the founder's industry filters to the
// step's investor search, and the widening of those filters through AI suggestions when too few
// unresearched investors are left under them.
#include "features/dashboard/CurrentStepViewModel.h"

#include "features/dashboard/WorkflowLists.h"
#include "models/JsonRowReader.h"
#include "models/IndustryTable.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileRowWriter.h"
#include "services/research/LinkedInLinkNormalizers.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Moves two indexes inward past blanks and copies what lies between them. "\t AI " has five
// characters: from stops at 2 and to at 4, so mid(2, 2) gives "AI". A name of blanks alone ends
// with from equal to to and comes back empty. Line breaks are kept, which QString::trimmed() would
// remove as well.
QString trimmedSpacesAndTabs(const QString &name)
{
    qsizetype from = 0;
    qsizetype to = name.size();
    auto isBlank = [](QChar character) { return character == QLatin1Char(' ') || character == QLatin1Char('\t'); };
    while (from < to && isBlank(name.at(from)))
        ++from;
    while (to > from && isBlank(name.at(to - 1)))
        --to;
    return name.mid(from, to - from);
}

// Selects the first node named wanted (any letter case), parents before their children.
bool selectIndustryNode(QList<HierarchicalFilter> &tree, const QString &wanted)
{
    const QString lowered = wanted.toLower();
    // The walk finishes one parent's children before it looks at the next parent, so a child under
    // an earlier parent wins over a later parent of the same name. One node at most is marked per
    // call, and a parent match leaves its children's own flags as they are.
    for (HierarchicalFilter &parent : tree) {
        if (parent.name.toLower() == lowered) {
            parent.isSelected = true;
            printConsoleLine(QStringLiteral("✅ [DASHBOARD_INIT] Applied parent industry filter: '%1' -> '%2'").arg(wanted, parent.name));
            return true;
        }
        if (!parent.children)
            continue;
        for (HierarchicalFilter &child : *parent.children) {
            if (child.name.toLower() == lowered) {
                child.isSelected = true;
                printConsoleLine(QStringLiteral("✅ [DASHBOARD_INIT] Applied child industry filter: '%1' -> '%2' (under '%3')").arg(wanted, child.name, parent.name));
                return true;
            }
        }
    }
    return false;
}

void deactivateAll(QList<ColumnFilter> &filters)
{
    for (ColumnFilter &filter : filters)
        filter.isActive = false;
}

} // namespace

// Runs the start-up in a fixed order: read the stored filters, put them on the search, load and
// count the investors, filter out the processed ones, then decide whether the filters need
// widening. Every step that waits is followed by a check that this run still counts, because the
// view model may have been destroyed or another start may have begun meanwhile.
QCoro::Task<> CurrentStepViewModel::checkInitialRunStatus()
{
    QPointer<CurrentStepViewModel> self(this);
    const std::optional<QUuid> user = currentUser();
    if (!user || !client()) {
        printConsoleLine(QStringLiteral("❌ No user ID available for initial industry filter check"));
        co_return;
    }
    // Each start takes a new number and hands it to isStartupReplaced() after a wait, which lets
    // an older run give up instead of writing its filters over those of a newer one.
    const quint64 generation = ++m_startupGeneration;
    // self is tested first on purpose: isStartupReplaced() is a member call and must not be
    // reached once the object is gone.
    auto replaced = [&] { return !self || isStartupReplaced(generation); };
    // Started without co_await, so the count of the directory does not hold up the filters. A
    // failed count leaves the total at 0, and the next start tries again.
    if (m_directoryTotal == 0)
        loadDirectoryTotal();
    printConsoleLine(QStringLiteral("🔍 [DASHBOARD_INIT] Checking for app updates..."));
    if (m_services.forceUpdateCheck)
        m_services.forceUpdateCheck();
    BackendQuery query = client()->from(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("initial_run_completed, industry, company_description, business_details, product_description, "
                                "current_active_filters, already_processed_filters"))
        .eq(QStringLiteral("user_id"), *user)
        .single();
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (replaced())
        co_return;
    // A failed request is turned into a decode error here, so that a lost connection and an
    // unreadable row share the one error branch below.
    const auto profile = response ? WorkflowRows::OnboardingFilters::fromJson(response->object())
                                  : Decoded<WorkflowRows::OnboardingFilters>(DecodeError{DecodeError::Kind::DataCorrupted, {}, response.error().description()});
    if (!profile) {
        printConsoleLine(QStringLiteral("❌ [DASHBOARD_INIT] Error checking initial run status: %1").arg(profile.error().description()));
        // Without a profile there are no names to apply, so the list is loaded under the filters
        // the search already has and no expansion is tried.
        co_await reloadExploreList();
        co_return;
    }
    const QStringList processed = WorkflowLists::nameList(profile->already_processed_filters);
    QStringList active;
    // The set saved by an earlier session wins over the onboarding industries, since it may
    // already have been widened or replaced. The industries serve only as the first set, when no
    // active one is stored.
    if (profile->current_active_filters && !profile->current_active_filters->isEmpty()) {
        printConsoleLine(QStringLiteral("✅ [DASHBOARD_INIT] Found active filters from previous session: %1").arg(*profile->current_active_filters));
        active = WorkflowLists::nameList(profile->current_active_filters);
    } else if (profile->industry && !profile->industry->isEmpty()) {
        printConsoleLine(QStringLiteral("✅ [DASHBOARD_INIT] No active filters found, using initial onboarding industries."));
        active = WorkflowLists::nameList(profile->industry);
        // Stored at once so that the next start finds this set as the active one and takes the
        // branch above.
        co_await updateCurrentActiveFilters(*user, active);
        if (replaced())
            co_return;
    } else {
        printConsoleLine(QStringLiteral("⚠️ [DASHBOARD_INIT] No active or initial filters found. Waiting for user input or expansion."));
        co_await m_explore->loadInvestors();
        co_return;
    }
    // Clearing has to come before applying, because it also drops the industry selection. The
    // reload and the count have to come before the expansion check, which works from
    // m_explore->totalCount() and would otherwise judge the previous filters.
    clearAllFiltersForFreshStart();
    applyIndustryFilters(active);
    co_await reloadExploreList();
    if (replaced())
        co_return;
    co_await m_explore->updateFilteredCount();
    if (replaced())
        co_return;
    co_await filterProcessedInvestors(*user);
    if (replaced())
        co_return;
    co_await checkAndExpandFiltersIfNeeded(*user, active, processed, profile.value());
}

QCoro::Task<> CurrentStepViewModel::reloadExploreList()
{
    co_await m_explore->loadInvestors();
}

// Resets the search to the state the dashboard starts from, which is not an empty one:
// Individual/Angel ends up on and Investment Partner off. The industry selection is lost here, so
// callers follow it with applyIndustryFilters().
void CurrentStepViewModel::clearAllFiltersForFreshStart()
{
    printConsoleLine(QStringLiteral("🧹 [DASHBOARD_INIT] Clearing all existing filters for fresh start..."));
    // All changes are made on a local copy and handed back in a single setFilters() call, so the
    // search model is not given a half-cleared set.
    SavedFilterState filters = m_explore->filters();
    filters.searchQuery.clear();
    filters.roleSearchQuery.clear();
    filters.organizationSearchQuery.clear();
    filters.descriptionSearchQuery.clear();
    filters.locationSearchQuery.clear();
    filters.nameSearchQuery.clear();
    HierarchicalFilter::clearSelection(filters.locationFilters);
    HierarchicalFilter::clearSelection(filters.industryFilters);
    deactivateAll(filters.roleFilters);
    deactivateAll(filters.organizationFilters);
    deactivateAll(filters.categoryFilters);
    printConsoleLine(QStringLiteral("🎯 [DASHBOARD_INIT] Automatically applying Individual/Angel filter and excluding Investment Partner"));
    filters.isIndividualAngelSelected = true;
    filters.isInvestmentPartnerSelected = false;
    m_explore->setFilters(filters);
    m_explore->resetScoreSortState();
    printConsoleLine(QStringLiteral("✅ [DASHBOARD_INIT] All filters cleared successfully with Individual/Angel filter applied"));
}

// Adds the named industries to the current selection without clearing it first. A name with no
// node in the tree is logged and skipped, and the others still apply.
void CurrentStepViewModel::applyIndustryFilters(const QStringList &names)
{
    printConsoleLine(QStringLiteral("🔧 [DASHBOARD_INIT] Industries to apply: %1").arg(names.join(QStringLiteral(", "))));
    SavedFilterState filters = m_explore->filters();
    qsizetype applied = 0;
    for (const QString &name : names) {
        const QString wanted = trimmedSpacesAndTabs(name);
        if (selectIndustryNode(filters.industryFilters, wanted))
            ++applied;
        else
            printConsoleLine(QStringLiteral("⚠️ [DASHBOARD_INIT] No match found for industry: '%1'").arg(wanted));
    }
    printConsoleLine(QStringLiteral("🎯 [DASHBOARD_INIT] Successfully applied %1 of %2 industry filters").arg(applied).arg(names.size()));
    m_explore->setFilters(filters);
    // The workflow stores its own active set (current_active_filters); saving here would also
    // replace the search screen's stored filters and start the search model's category sync,
    // whose read-back would bring back the set the archival just replaced.
    m_explore->updateActiveFilters(false);
}

// The names are taken by value, as in the other coroutines here: a reference parameter could
// dangle once the coroutine is suspended and its caller has moved on. A failed save is only logged
// and not reported to the caller, which carries on with the new set on screen.
QCoro::Task<> CurrentStepViewModel::updateCurrentActiveFilters(QUuid userId, QStringList names)
{
    const QString joined = WorkflowLists::joinedNames(names);
    printConsoleLine(QStringLiteral("🔄 [DB_UPDATE] Updating current_active_filters to: %1").arg(joined));
    if (!client())
        co_return;
    const QJsonObject active{{QStringLiteral("current_active_filters"), joined}};
    const BackendResult<bool> response = co_await ProfileRowWriter(client()).update(userId, active);
    if (response)
        printConsoleLine(QStringLiteral("✅ [DB_UPDATE] Successfully updated current_active_filters."));
    else
        printConsoleLine(QStringLiteral("❌ [DB_UPDATE] Error updating current_active_filters: %1").arg(response.error().description()));
}

// --- filter expansion ---

QCoro::Task<> CurrentStepViewModel::checkAndExpandFiltersIfNeeded(QUuid userId, QStringList active, QStringList processed,
                                                                  WorkflowRows::OnboardingFilters profile)
{
    // The generation is read at entry rather than passed in. That is sound because the caller has
    // just checked its own run and a QCoro task starts at once, with no wait in between where
    // another start could slip in.
    QPointer<CurrentStepViewModel> self(this);
    const quint64 generation = m_startupGeneration;
    printConsoleLine(QStringLiteral("🔍 [FILTER_EXPANSION] Checking if filter expansion is needed..."));
    const qint64 unprocessed = co_await countUnprocessedFilteredInvestors(userId);
    if (!self || isStartupReplaced(generation))
        co_return;
    // Zero is tested first because it is also below enoughUnprocessed, yet needs the other
    // treatment: an exhausted set is replaced, while a small remainder keeps its filters and gains
    // more. With the limit of 500 named in the log, 0 archives, 1 to 499 expands and 500 or more
    // changes nothing.
    if (unprocessed == 0) {
        printConsoleLine(QStringLiteral("🚨 [FILTER_EXPANSION] Exhausted Search: 0 unprocessed investors. Archiving old filters and getting a new set."));
        co_await archiveFiltersAndFetchNewSet(userId, active, processed, profile);
    } else if (unprocessed >= enoughUnprocessed) {
        printConsoleLine(QStringLiteral("✅ [FILTER_EXPANSION] Found %1 unprocessed investors (≥500). No expansion needed.").arg(unprocessed));
    } else {
        printConsoleLine(QStringLiteral("🚨 [FILTER_EXPANSION] Narrow Search: %1 unprocessed investors (< 500). Expanding active filters.").arg(unprocessed));
        co_await expandCurrentFilters(userId, active, processed, profile);
    }
}

// Starts with a cheap estimate, the filtered total minus all processed profiles, and pays for the
// exact comparison only when the estimate is small. With 800 investors under the filters and 700
// processed profiles the estimate is 100, but if only 150 of those profiles are among the 800, the
// exact count finds 650 and no expansion follows.
QCoro::Task<qint64> CurrentStepViewModel::countUnprocessedFilteredInvestors(QUuid userId)
{
    QPointer<CurrentStepViewModel> self(this);
    const qint64 total = m_explore->totalCount();
    const qint64 processed = co_await countProcessedProfiles(userId);
    // The 0 is a mere placeholder: the caller checks its own pointer before it looks at the
    // number, so it is not taken for an exhausted search.
    if (!self)
        co_return 0;
    // Processed profiles from other filters can outnumber the investors under the present ones, so
    // the difference is held at 0.
    qint64 unprocessed = std::max<qint64>(0, total - processed);
    // The researched profiles need not all be under these filters: a small remainder is counted
    // link by link, so filters that still hold unresearched investors are not archived.
    if (unprocessed < enoughUnprocessed && total > 0) {
        const std::optional<qint64> exact = co_await countUnresearchedFilteredLinks(userId);
        if (!self)
            co_return 0;
        // When the exact count could not be made, the estimate stands.
        if (exact)
            unprocessed = *exact;
    }
    printConsoleLine(QStringLiteral("🔍 [FILTER_EXPANSION] Total filtered investors in DB: %1").arg(total));
    printConsoleLine(QStringLiteral("🔍 [FILTER_EXPANSION] Unprocessed: %1").arg(unprocessed));
    co_return unprocessed;
}

// Compares the links of the filtered investors with those of the founder's unarchived profiles.
// Failure is returned as nullopt and not as 0, because 0 means an exhausted search and would get
// the active filters archived.
QCoro::Task<std::optional<qint64>> CurrentStepViewModel::countUnresearchedFilteredLinks(QUuid userId)
{
    if (!client())
        co_return std::nullopt;
    const BackendResult<QJsonArray> investors = co_await filteredInvestorQuery(QStringLiteral("id, linkedin")).selectAll();
    const auto links = investors ? decodeRowArray<WorkflowRows::InvestorIdLink>(investors.value(), &WorkflowRows::InvestorIdLink::fromJson)
                                 : Decoded<QList<WorkflowRows::InvestorIdLink>>(DecodeError{DecodeError::Kind::DataCorrupted, {}, investors.error().description()});
    if (!links || !client()) {
        printConsoleLine(QStringLiteral("❌ [FILTER_EXPANSION] Error counting unresearched investors: %1").arg(links ? QString() : links.error().description()));
        co_return std::nullopt;
    }
    BackendQuery query = client()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("profile_url")).eq(QStringLiteral("user_id"), userId).eq(QStringLiteral("archived"), false).order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    const auto profiles = rows ? decodeRowArray<WorkflowRows::ProcessedProfile>(rows.value(), &WorkflowRows::ProcessedProfile::fromJson)
                               : Decoded<QList<WorkflowRows::ProcessedProfile>>(DecodeError{DecodeError::Kind::DataCorrupted, {}, rows.error().description()});
    if (!profiles) {
        printConsoleLine(QStringLiteral("❌ [FILTER_EXPANSION] Error counting unresearched investors: %1").arg(profiles.error().description()));
        co_return std::nullopt;
    }
    // Both sides go through canonicalLinkedInURL(), so that two spellings of one profile link
    // compare as equal. Without it a researched investor could be counted as new.
    QSet<QString> researched;
    for (const WorkflowRows::ProcessedProfile &profile : profiles.value())
        researched.insert(canonicalLinkedInURL(profile.profile_url));
    // A set, so investors that share a link count once. Rows without a link are left out: four
    // rows with links A, A, B and none, with B researched, give 1.
    QSet<QString> unresearched;
    for (const WorkflowRows::InvestorIdLink &row : links.value()) {
        if (row.linkedin && !row.linkedin->isEmpty() && !researched.contains(canonicalLinkedInURL(*row.linkedin)))
            unresearched.insert(canonicalLinkedInURL(*row.linkedin));
    }
    co_return unresearched.size();
}

// Counts the investor directory for the headline "out of ... Initial Investor Matches Found!". The
// total is written only on success, and stateChanged then makes the view redraw its headline.
QCoro::Task<> CurrentStepViewModel::loadDirectoryTotal()
{
    if (!client())
        co_return;
    QPointer<CurrentStepViewModel> self(this);
    BackendQuery query = client()->from(QStringLiteral("angel_investors"));
    // The number comes from the exact count that accompanies the answer, so one row is enough and
    // the directory itself is not transferred.
    query.select(QStringLiteral("id")).exactCount().limit(1);
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self)
        co_return;
    if (!response || !response->count) {
        printConsoleLine(QStringLiteral("❌ [DASHBOARD_INIT] Error counting the investor directory: %1")
                             .arg(response ? QStringLiteral("no count in the answer") : response.error().description()));
        co_return;
    }
    m_directoryTotal = *response->count;
    Q_EMIT stateChanged();
}

// Counts across all filters, which is why its caller treats the result as an estimate. A missing
// client, a failed request or an answer without a count gives 0, and the estimate then equals the
// filtered total.
QCoro::Task<qint64> CurrentStepViewModel::countProcessedProfiles(QUuid userId)
{
    if (!client())
        co_return 0;
    BackendQuery query = client()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("profile_url"))
        .exactCount()
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("archived"), false)
        .neq(QStringLiteral("short_reason"), QString())
        .limit(1);
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response) {
        printConsoleLine(QStringLiteral("❌ [FILTER_EXPANSION] Error counting processed profiles: %1").arg(response.error().description()));
        co_return 0;
    }
    co_return response->count.value_or(0);
}

// Replaces an exhausted set. The new names are fetched before anything is written, so when no
// suggestion arrives the stored filters stay as they were and a later start can try again.
QCoro::Task<> CurrentStepViewModel::archiveFiltersAndFetchNewSet(QUuid userId, QStringList active, QStringList processed,
                                                                 WorkflowRows::OnboardingFilters profile)
{
    QPointer<CurrentStepViewModel> self(this);
    const quint64 generation = m_startupGeneration;
    printConsoleLine(QStringLiteral("🔄 [FILTER_ARCHIVAL] Archiving current filters and fetching a new set..."));
    // The active names join the processed ones before the request, which keeps the set being
    // retired out of the suggestions. With "Biotech" processed and "FinTech" active, both are
    // excluded and both are stored as processed.
    const QStringList allProcessed = WorkflowLists::uniqueFilterNames(processed + active);
    const QStringList fresh = co_await getSuggestedFiltersSilently(allProcessed, profile);
    if (!self || isStartupReplaced(generation))
        co_return;
    if (fresh.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ [FILTER_ARCHIVAL] OpenAI returned no new filters. Expansion cannot proceed."));
        co_return;
    }
    // Both columns go into one update. Written separately, a failure between them could leave the
    // old names active and processed at once, or in neither list.
    const QJsonObject archived{{QStringLiteral("already_processed_filters"), WorkflowLists::joinedNames(allProcessed)},
                               {QStringLiteral("current_active_filters"), WorkflowLists::joinedNames(fresh)}};
    const BackendResult<bool> response = co_await ProfileRowWriter(client()).update(userId, archived);
    if (!self || isStartupReplaced(generation))
        co_return;
    // The screen is changed only after the save succeeded, so it does not show a set that the
    // profile lacks.
    if (!response) {
        printConsoleLine(QStringLiteral("❌ [DB_UPDATE] Error archiving filters: %1").arg(response.error().description()));
        co_return;
    }
    printConsoleLine(QStringLiteral("✅ [DB_UPDATE] Successfully archived old filters and set new active filters."));
    co_await applyFilterSet(userId, fresh);
}

// Widens a set that still holds some unresearched investors: the active names stay and the
// suggestions are added behind them. Nothing is moved to already_processed_filters, because these
// filters are still in use.
QCoro::Task<> CurrentStepViewModel::expandCurrentFilters(QUuid userId, QStringList active, QStringList processed,
                                                         WorkflowRows::OnboardingFilters profile)
{
    QPointer<CurrentStepViewModel> self(this);
    const quint64 generation = m_startupGeneration;
    printConsoleLine(QStringLiteral("🔄 [FILTER_EXPANSION] Expanding current filters with additional suggestions..."));
    const QStringList suggestions = co_await getSuggestedFiltersSilently(processed + active, profile);
    if (!self || isStartupReplaced(generation))
        co_return;
    if (suggestions.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ [FILTER_EXPANSION] OpenAI returned no additional filters. No expansion will occur."));
        co_return;
    }
    const QStringList expanded = WorkflowLists::uniqueFilterNames(active + suggestions);
    co_await updateCurrentActiveFilters(userId, expanded);
    if (!self || isStartupReplaced(generation))
        co_return;
    co_await applyFilterSet(userId, expanded);
}

// Repeats the clear, apply, reload, count and filter steps of the start-up for a new set of names.
// It does not call the expansion check again, so a new set that is still too narrow does not set
// off a further round of requests from here.
QCoro::Task<> CurrentStepViewModel::applyFilterSet(QUuid userId, QStringList names)
{
    QPointer<CurrentStepViewModel> self(this);
    const quint64 generation = m_startupGeneration;
    printConsoleLine(QStringLiteral("🎨 [UI_UPDATE] Applying filter set to the UI..."));
    clearAllFiltersForFreshStart();
    applyIndustryFilters(names);
    co_await reloadExploreList();
    if (!self || isStartupReplaced(generation))
        co_return;
    co_await m_explore->updateFilteredCount();
    if (!self || isStartupReplaced(generation))
        co_return;
    co_await filterProcessedInvestors(userId);
}

// Returns suggested names without touching the filters or the profile; the caller stores and
// applies them. An empty list stands for several cases that callers treat alike: no industry left,
// no service, a failed request, or no acceptable name in the reply.
QCoro::Task<QStringList> CurrentStepViewModel::getSuggestedFiltersSilently(QStringList excluded, WorkflowRows::OnboardingFilters profile)
{
    printConsoleLine(QStringLiteral("🤖 [OPENAI_SILENT] Getting suggested filters from OpenAI (no UI update)..."));
    const QStringList available = WorkflowLists::availableFilters(IndustryTable::allIndustries(), excluded);
    if (available.isEmpty() || !m_services.openAI) {
        printConsoleLine(QStringLiteral("⚠️ [OPENAI_SILENT] No more available filters."));
        co_return {};
    }
    // Kept as a local value so that the service stays alive in the coroutine while the request is
    // under way.
    const OpenAIService service = m_services.openAI();
    const QJsonObject body{{QStringLiteral("model"), service.configuration().smallModel},
                           {QStringLiteral("messages"),
                            QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                   {QStringLiteral("content"), filterSuggestionPrompt(excluded, available, profile)}}}}};
    const OpenAIResult<QString> reply = co_await service.sendChatBody(body);
    if (!reply.ok()) {
        printConsoleLine(QStringLiteral("❌ [OPENAI_SILENT] Error getting filters from OpenAI: %1").arg(reply.error().description()));
        co_return {};
    }
    // The reply is free text and may hold names outside the list despite the prompt, so it is
    // split and checked against the same available names that the prompt offered.
    const QStringList kept = WorkflowLists::acceptedSuggestions(IndustryTable::splitNames(reply.value()), available);
    printConsoleLine(QStringLiteral("🎯 [OPENAI_SILENT] OpenAI suggested %1 additional filters: %2").arg(kept.size()).arg(kept.join(QStringLiteral(", "))));
    co_return kept;
}

// Asks for bare names separated by commas, spelled as in the list, because the caller splits the
// reply and matches it against available. A change to the requested format has to be matched
// there.
QString CurrentStepViewModel::filterSuggestionPrompt(const QStringList &excluded, const QStringList &available,
                                                     const WorkflowRows::OnboardingFilters &profile)
{
    const QString quote = QStringLiteral("\"");
    // Joined with + rather than filled in through arg(), so that a "%1" in the founder's own text
    // stays plain text. Profile fields that are not set contribute an empty string.
    return QStringLiteral("You are helping find HIGHLY RELEVANT industry filters for investor matching. Be extremely selective and only "
                          "suggest industries that are DIRECTLY related to the company's core business.\n\nCOMPANY CONTEXT:\nCompany Description: ")
        + profile.company_description.value_or(QString()) + QStringLiteral("\nBusiness Details: ") + profile.business_details.value_or(QString())
        + QStringLiteral("\nProduct Description: ") + profile.product_description.value_or(QString())
        + QStringLiteral("\n\nALREADY PROCESSED FILTERS (DO NOT SUGGEST THESE):\n") + excluded.join(QStringLiteral(", "))
        + QStringLiteral("\n\nAVAILABLE ADDITIONAL FILTERS:\n") + available.join(QStringLiteral(", "))
        + QStringLiteral("\n\nCRITICAL REQUIREMENTS:\n"
                         "1. ONLY suggest industries that are DIRECTLY relevant to this company's core business model, technology, or target market\n"
                         "2. Do NOT suggest broad/generic industries unless they are specifically mentioned in the company description\n"
                         "3. Focus on industries where investors would have DIRECT expertise or interest in this exact type of business\n"
                         "4. If the company is B2B software, focus on software/tech industries, not the industries they serve\n"
                         "5. Be conservative - it's better to suggest 2-3 highly relevant filters than 5 loosely related ones\n\n"
                         "TASK:\n"
                         "Analyze the company description carefully and suggest ONLY 2-4 industry filters from the available list that are "
                         "DIRECTLY and HIGHLY relevant to finding investors who would specifically invest in this type of company. Return only "
                         "the filter names, separated by commas, exactly as they appear in the available filters list. No explanations or "
                         "additional text.\n\nExample for an AI company: ")
        + quote + QStringLiteral("Artificial Intelligence, Machine Learning") + quote + QStringLiteral("\nExample for a fintech company: ") + quote
        + QStringLiteral("FinTech, Financial Services") + quote;
}
