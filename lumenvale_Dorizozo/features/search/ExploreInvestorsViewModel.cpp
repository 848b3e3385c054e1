// The model's state: construction and restore, the saved filters, the option lists and the
// active columns. Loads, industries, the score sort, the Match and the research poll live in
// the ExploreInvestors*.cpp files beside this one.
#include "features/search/ExploreInvestorsViewModel.h"

#include "models/ContinentTable.h"
#include "models/IndustryTable.h"
#include "models/TextSorting.h"
#include "platform/Defaults.h"
#include "services/infra/ConsoleLine.h"
#include "services/matching/AsyncSemaphore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace {

// Base names that userKey turns into the keys of the stored values. Values already stored are
// found only while these texts stay the same.
const QString searchPendingIndustriesKey = QStringLiteral("PendingIndustryFilters");
const QString searchAddedInvestorsKey = QStringLiteral("AddedInvestors");

// Builds the industry tree from the table, with groups in sorted order and nothing ticked by
// default. Groups and industries are looked up in the same map by bare name, so an industry listed
// under two groups is ticked in both or in neither.
QList<HierarchicalFilter> freshIndustryTree(const QHash<QString, bool> &selection = {})
{
    QStringList groups = IndustryTable::industryHierarchy().keys();
    TextSorting::sortStrings(groups);
    QList<HierarchicalFilter> tree;
    for (const QString &group : groups) {
        QList<HierarchicalFilter> industries;
        for (const QString &industry : IndustryTable::industries(group))
            industries.append(HierarchicalFilter(industry, selection.value(industry, false)));
        tree.append(HierarchicalFilter(group, selection.value(group, false), industries));
    }
    return tree;
}

// The fresh tree with the stored selection laid on it by group name and group:industry name.
QList<HierarchicalFilter> industryTreeWithStoredSelection(const QList<HierarchicalFilter> &stored)
{
    // Groups and members have separate maps, and a member's key includes its group, so equal names
    // in different groups keep their own ticks.
    QHash<QString, bool> groups;
    QHash<QString, bool> members;
    for (const HierarchicalFilter &group : stored) {
        groups.insert(group.name, group.isSelected);
        if (group.children)
            for (const HierarchicalFilter &member : *group.children)
                members.insert(group.name + QLatin1Char(':') + member.name, member.isSelected);
    }
    // Starting from the table and not from the stored tree means that stored names the table no
    // longer has drop out, and names new to the table come in unticked.
    QList<HierarchicalFilter> tree = freshIndustryTree();
    for (HierarchicalFilter &group : tree) {
        group.isSelected = groups.value(group.name, false);
        // Dereferences the children without a check, relying on freshIndustryTree giving each
        // group a list of them.
        for (HierarchicalFilter &member : *group.children)
            member.isSelected = members.value(group.name + QLatin1Char(':') + member.name, false);
    }
    return tree;
}

// Distinct texts in code-point order, each ticked when it was ticked before.
QList<ColumnFilter> searchValueList(QStringList texts, const QList<ColumnFilter> &previous)
{
    // Ticks are matched by text. With A ticked and B unticked before, the texts C, A, C give A
    // ticked and C unticked; B is gone. A tick is lost as well when its text no longer occurs.
    QHash<QString, bool> ticks;
    for (const ColumnFilter &filter : previous)
        ticks.insert(filter.value, filter.isActive);
    texts.removeDuplicates();
    TextSorting::sortStrings(texts);
    QList<ColumnFilter> values;
    values.reserve(texts.size());
    for (const QString &text : texts)
        values.append(ColumnFilter(ticks.value(text, false), text));
    return values;
}

// Continents keep the table's own order, while countries come from a set without a fixed order and
// are sorted. Ticks are looked up by bare name for both levels.
QList<HierarchicalFilter> searchLocationTree(const QHash<QString, bool> &selection)
{
    QList<HierarchicalFilter> tree;
    for (const QString &continent : ContinentTable::continentOrder()) {
        const QSet<QString> countrySet = ContinentTable::countries(continent);
        QStringList countries(countrySet.cbegin(), countrySet.cend());
        TextSorting::sortStrings(countries);
        QList<HierarchicalFilter> members;
        for (const QString &country : countries)
            members.append(HierarchicalFilter(country, selection.value(country, false)));
        tree.append(HierarchicalFilter(continent, selection.value(continent, false), members));
    }
    return tree;
}

bool anySearchValueTicked(const QList<ColumnFilter> &filters)
{
    return std::any_of(filters.cbegin(), filters.cend(), [](const ColumnFilter &filter) { return filter.isActive; });
}

} // namespace

// The default industry tree is put in before the saved filters are read, because a successful
// restore replaces m_filters as a whole, while a missing or unreadable one leaves this default
// standing.
ExploreInvestorsViewModel::ExploreInvestorsViewModel(SearchContext context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_lastSupabaseSaveTime(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
    , m_categoryWrites(new AsyncSemaphore(1, this))
{
    restorePendingIndustries();
    restoreAddedInvestors();
    m_filters.industryFilters = freshIndustryTree();
    restoreSavedFilters();
}

ExploreInvestorsViewModel::~ExploreInvestorsViewModel() = default;

// Takes over the industries left for this user once: they move into the member and leave the
// store, so the next model built does not apply them again.
void ExploreInvestorsViewModel::restorePendingIndustries()
{
    const QString key = userKey(searchPendingIndustriesKey);
    if (key.isEmpty() || !Defaults::standard().contains(key))
        return;
    const QStringList industries = IndustryTable::splitNames(Defaults::standard().text(key));
    // A value without any name in it changes nothing and stays stored.
    if (industries.isEmpty())
        return;
    m_pendingIndustryFilters = industries;
    Defaults::standard().remove(key);
}

// Reads the shortlist and keeps the links that the research queue still holds. It may finish later
// than the constructor: while the queue loads, it returns and is called again when loading ends.
void ExploreInvestorsViewModel::restoreAddedInvestors()
{
    const QString key = userKey(searchAddedInvestorsKey);
    if (key.isEmpty())
        return;
    // The added people are those still queued: a queue still being read would drop them all.
    if (m_context.queue && m_context.queue->isLoading()) {
        // Fires once, so repeated loads do not pile up calls; if the queue is loading again at the
        // second call, that call connects anew. With this model as the context, the connection
        // ends when the model is destroyed.
        connect(
            m_context.queue, &ResearchQueueStore::loadingChanged, this,
            [this](bool loading) {
                if (!loading)
                    restoreAddedInvestors();
            },
            Qt::SingleShotConnection);
        return;
    }
    // A stored value that is not an array of texts counts as no shortlist.
    QSet<QString> stored;
    // Unreadable or missing data gives an empty document and so an empty array, which needs no
    // handling of its own.
    const QJsonArray links = QJsonDocument::fromJson(Defaults::standard().data(key)).array();
    for (const QJsonValue &link : links)
        stored.insert(link.toString());
    // One entry that is not a text discards them all. toString gives an empty text for a number,
    // so ["a", 7] would otherwise leave "a" and an empty link in the set.
    if (std::any_of(links.cbegin(), links.cend(), [](const QJsonValue &link) { return !link.isString(); }))
        stored.clear();
    // Each stored link is looked up in the queue's index: a set of every queued link, made at
    // each sign-in and visit, held the window for a quarter of a second over a long queue.
    if (!m_context.queue)
        stored.clear();
    // With nothing to look up, the queue's index is not asked for at all.
    if (!stored.isEmpty()) {
        const ResearchQueueIndex &queued = m_context.queue->index();
        stored.removeIf([&queued](const QString &link) { return queued.entriesOf(link) == 0; });
    }
    m_addedInvestors = std::move(stored);
    // Writes the reduced set back, so that links which have left the queue also leave the store.
    storeAddedInvestors();
}

// Restores the saved filters in full or not at all: text that cannot be decoded is logged and the
// current filters stay.
void ExploreInvestorsViewModel::restoreSavedFilters()
{
    const QString key = userKey(m_context.savedFiltersKey);
    if (key.isEmpty() || !Defaults::standard().contains(key))
        return;
    Decoded<SavedFilterState> saved = SavedFilterState::fromJson(Defaults::standard().data(key));
    if (!saved) {
        printConsoleLine(QStringLiteral("❌ Error loading saved filters: ") + saved.error().description());
        return;
    }
    SavedFilterState state = std::move(saved).value();
    // The stored tree may come from another state of the industry table, so only its ticks are
    // used, laid on a fresh tree.
    state.industryFilters = industryTreeWithStoredSelection(state.industryFilters);
    m_filters = std::move(state);
    // Works out the active columns from the restored state. False, because these filters were just
    // read: they need neither saving again nor sending to the backend.
    updateActiveFilters(false);
}

// The counterpart of rawValue for the same texts. The comparison is case-sensitive, and an unknown
// text gives no value instead of None, so the caller can tell the two apart.
std::optional<ExploreInvestorsViewModel::ScoreSortOrder> ExploreInvestorsViewModel::scoreSortOrderFromRaw(const QString &raw)
{
    if (raw == QLatin1String("none"))
        return ScoreSortOrder::None;
    if (raw == QLatin1String("ascending"))
        return ScoreSortOrder::Ascending;
    if (raw == QLatin1String("descending"))
        return ScoreSortOrder::Descending;
    return std::nullopt;
}

// None leaves the switch for the shared return at the end. There is no default label, which lets
// the compiler warn when an enumerator is added and not handled.
QString ExploreInvestorsViewModel::rawValue(ScoreSortOrder order)
{
    switch (order) {
    case ScoreSortOrder::Ascending:
        return QStringLiteral("ascending");
    case ScoreSortOrder::Descending:
        return QStringLiteral("descending");
    case ScoreSortOrder::None:
        break;
    }
    return QStringLiteral("none");
}

// Follows the same rule as the sort order: exact texts only, and nothing for an unknown one.
std::optional<ExploreInvestorsViewModel::ScoreFilterMode> ExploreInvestorsViewModel::scoreFilterModeFromRaw(const QString &raw)
{
    if (raw == QLatin1String("none"))
        return ScoreFilterMode::None;
    if (raw == QLatin1String("greaterThan"))
        return ScoreFilterMode::GreaterThan;
    if (raw == QLatin1String("lessThan"))
        return ScoreFilterMode::LessThan;
    return std::nullopt;
}

// Each text here must match one that scoreFilterModeFromRaw reads, or a stored mode could not be
// read back.
QString ExploreInvestorsViewModel::rawValue(ScoreFilterMode mode)
{
    switch (mode) {
    case ScoreFilterMode::GreaterThan:
        return QStringLiteral("greaterThan");
    case ScoreFilterMode::LessThan:
        return QStringLiteral("lessThan");
    case ScoreFilterMode::None:
        break;
    }
    return QStringLiteral("none");
}

// Goes through the set one by one, because its hash lookup tells case apart: "FinTech" has to be
// found for "fintech". The cost grows with the size of the set.
bool ExploreInvestorsViewModel::containsIgnoringCase(const QSet<QString> &texts, const QString &text)
{
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&text](const QString &element) { return element.compare(text, Qt::CaseInsensitive) == 0; });
}

// --- State ---

void ExploreInvestorsViewModel::setFilters(const SavedFilterState &filters)
{
    // Compared before the assignment, which overwrites the old query.
    const bool queryChanged = filters.searchQuery != m_filters.searchQuery;
    m_filters = filters;
    // Sent even when the new filters equal the old ones; only the query's signal depends on a real
    // change.
    Q_EMIT filtersChanged();
    if (queryChanged)
        Q_EMIT searchQueryChanged();
}

void ExploreInvestorsViewModel::setSearchQuery(const QString &query)
{
    // An unchanged text stops here, so it neither signals nor marks the filters as modified by the
    // user.
    if (query == m_filters.searchQuery)
        return;
    m_filters.searchQuery = query;
    Q_EMIT searchQueryChanged();
    // During the first load after onboarding, a new query does not count as the user's own change,
    // and this method then saves nothing.
    if (!m_isInitialLoadAfterOnboarding)
        markFiltersModifiedByUser();
}

// From here on rebuildFilters leaves the industry tree alone. The flag is set before saving, so it
// is stored with the filters and holds after a restore too.
void ExploreInvestorsViewModel::markFiltersModifiedByUser()
{
    printConsoleLine(QStringLiteral("Marking filters as user-modified"));
    m_filters.hasUserModifiedFilters = true;
    saveFilters(true);
}

void ExploreInvestorsViewModel::setIsInitialLoadAfterOnboarding(bool initial)
{
    m_isInitialLoadAfterOnboarding = initial;
}

// Sets order, mode and threshold together and signals once, so listeners never see a new mode with
// an old threshold. Equal values signal as well.
void ExploreInvestorsViewModel::setScoreSort(ScoreSortOrder order, ScoreFilterMode mode, std::optional<double> threshold)
{
    m_scoreSortOrder = order;
    m_scoreFilterMode = mode;
    m_scoreFilterThreshold = threshold;
    Q_EMIT scoreSortChanged();
}

void ExploreInvestorsViewModel::setIsLoading(bool loading)
{
    // This setter and the similar ones below signal real changes only, which spares their
    // listeners needless work.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void ExploreInvestorsViewModel::setIsLoadingMore(bool loading)
{
    if (m_isLoadingMore == loading)
        return;
    m_isLoadingMore = loading;
    Q_EMIT isLoadingMoreChanged();
}

void ExploreInvestorsViewModel::setError(std::optional<FailureSentence> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

FailureText ExploreInvestorsViewModel::investorsNotLoaded()
{
    return {.failed = QStringLiteral("The investors could not be loaded"), .retry = QStringLiteral("press Retry")};
}

// Borrows the retry words from investorsNotLoaded, so both messages name the same way out.
FailureSentence ExploreInvestorsViewModel::signedOutText()
{
    return FailureWords::notSignedIn(investorsNotLoaded().retry, QStringLiteral("User must be authenticated."));
}

void ExploreInvestorsViewModel::setTotalCount(qint64 count)
{
    if (m_totalCount == count)
        return;
    m_totalCount = count;
    Q_EMIT totalCountChanged();
}

// Replaces the whole list and signals each time without comparing. The option lists are not
// touched; they follow the new rows only when rebuildFilters is called.
void ExploreInvestorsViewModel::setInvestors(QList<AngelInvestor> investors)
{
    m_investors = std::move(investors);
    Q_EMIT investorsChanged();
}

void ExploreInvestorsViewModel::setIsApplyingPendingFilters(bool applying)
{
    if (m_isApplyingPendingFilters == applying)
        return;
    m_isApplyingPendingFilters = applying;
    Q_EMIT isApplyingPendingFiltersChanged();
}

void ExploreInvestorsViewModel::setHasInvestorFitScores(bool has)
{
    if (m_hasInvestorFitScores == has)
        return;
    m_hasInvestorFitScores = has;
    Q_EMIT hasInvestorFitScoresChanged();
}

// --- Saved filters and option lists ---

void ExploreInvestorsViewModel::saveFilters(bool allowSave)
{
    // Lets callers pass their own condition through; a skipped save shows only as a line in the
    // console.
    if (!allowSave) {
        printConsoleLine(QStringLiteral("⏭️ Skipping filter save"));
        return;
    }
    const QString key = userKey(m_context.savedFiltersKey);
    if (key.isEmpty())
        return;
    // Writes the complete filter state under the key that restoreSavedFilters reads.
    Defaults::standard().setData(key, m_filters.toJson());
}

// Makes the option lists of the column filters anew from the loaded investors, keeping ticks by
// text. It signals the change but neither saves it nor recomputes the active columns, which is the
// work of updateActiveFilters.
void ExploreInvestorsViewModel::rebuildFilters()
{
    QStringList names;
    QStringList roles;
    QStringList companies;
    QStringList categories;
    for (const AngelInvestor &investor : m_investors) {
        names.append(investor.name);
        if (investor.primary_job_title)
            roles.append(*investor.primary_job_title);
        if (investor.company_name)
            companies.append(*investor.company_name);
        // One investor can name several categories in a single text; it is split so that each
        // becomes an option of its own.
        if (investor.company_categories)
            categories.append(IndustryTable::splitNames(*investor.company_categories));
    }
    m_filters.nameFilters = searchValueList(names, m_filters.nameFilters);
    m_filters.roleFilters = searchValueList(roles, m_filters.roleFilters);
    // Locations come from the continent table and not from the rows, so places without a loaded
    // investor can be ticked too.
    m_filters.locationFilters = searchLocationTree(HierarchicalFilter::selectionByName(m_filters.locationFilters));
    m_filters.organizationFilters = searchValueList(companies, m_filters.organizationFilters);
    m_filters.categoryFilters = searchValueList(categories, m_filters.categoryFilters);
    // Once the user has changed filters, the industry tree stays exactly as it is; until then it
    // is rebuilt with its ticks carried over by name.
    if (!m_filters.hasUserModifiedFilters)
        m_filters.industryFilters = freshIndustryTree(HierarchicalFilter::selectionByName(m_filters.industryFilters));
    // The bands are a fixed list in an order of their own, so they are not sorted like the texts
    // above; only their ticks are carried over.
    QHash<QString, bool> bandTicks;
    for (const ColumnFilter &band : m_filters.fundingFilters)
        bandTicks.insert(band.value, band.isActive);
    QList<ColumnFilter> bands;
    for (const QString &band : FilterClauseBuilder::fundingBands())
        bands.append(ColumnFilter(bandTicks.value(band, false), band));
    m_filters.fundingFilters = bands;
    Q_EMIT filtersChanged();
}

// Derives from the filters which columns count as filtered, then saves and syncs if allowed. The
// set is built from nothing each time, so a column whose last tick was removed drops out.
void ExploreInvestorsViewModel::updateActiveFilters(bool allowSave)
{
    QSet<QString> active;
    // Role, location and name count as active through ticked options or through active search
    // terms, even when no option is ticked.
    if (anySearchValueTicked(m_filters.roleFilters) || !m_filters.activeSearchRoleFilters.isEmpty())
        active.insert(QStringLiteral("Role & Description"));
    if (HierarchicalFilter::anySelected(m_filters.locationFilters) || !m_filters.activeSearchLocationFilters.isEmpty())
        active.insert(QStringLiteral("Location"));
    if (anySearchValueTicked(m_filters.organizationFilters))
        active.insert(QStringLiteral("Company"));
    if (HierarchicalFilter::anySelected(m_filters.industryFilters))
        active.insert(QStringLiteral("Categories"));
    if (anySearchValueTicked(m_filters.descriptionFilters))
        active.insert(QStringLiteral("Company Description"));
    if (anySearchValueTicked(m_filters.fundingFilters))
        active.insert(QStringLiteral("Total Funding"));
    // This column also stands for the two investor type switches, either of which is enough to
    // make it active.
    if (anySearchValueTicked(m_filters.nameFilters) || !m_filters.activeSearchNameFilters.isEmpty()
        || m_filters.isIndividualAngelSelected || m_filters.isInvestmentPartnerSelected)
        active.insert(QStringLiteral("Name & Type"));
    m_activeFilters = active;
    Q_EMIT activeFiltersChanged();

    // Called in both cases, since saveFilters itself turns a false away. The backend sync has no
    // such parameter here and needs the condition below.
    saveFilters(allowSave);
    if (allowSave)
        syncCategoriesToBackend();
}

// Translates the current filters into clauses for the backend and logs them; the model's state
// stays as it is.
QList<BackendFilter> ExploreInvestorsViewModel::buildFilterClauses() const
{
    const QList<BackendFilter> clauses = FilterClauseBuilder::build(m_filters);
    printConsoleLine(QStringLiteral("🔍 [EXPLORE INVESTORS] Filter clauses: ") + FilterClauseBuilder::describe(clauses));
    return clauses;
}

void ExploreInvestorsViewModel::setAddedInvestors(const QSet<QString> &links)
{
    m_addedInvestors = links;
    // Listeners are told before the set is stored, so a slot that runs directly must read the
    // model and not the stored value.
    Q_EMIT addedInvestorsChanged();
    storeAddedInvestors();
}

void ExploreInvestorsViewModel::storeAddedInvestors() const
{
    const QString key = userKey(searchAddedInvestorsKey);
    // Without a key the shortlist lives in memory only.
    if (key.isEmpty())
        return;
    QStringList links(m_addedInvestors.cbegin(), m_addedInvestors.cend());
    // A set has no stable order; sorting makes the same shortlist give the same stored text each
    // time.
    TextSorting::sortStrings(links);
    // Stored as a plain array of texts, the one form that restoreAddedInvestors accepts.
    Defaults::standard().setData(key, QJsonDocument(QJsonArray::fromStringList(links)).toJson(QJsonDocument::Compact));
}
