// The founder's industries: read from the founder's row as pending industries, the selected
// categories written back (one write a second at most, a later one waiting its turn), checked
// against the stored row, and the hand-over of the industries chosen in onboarding.
#include "features/search/ExploreInvestorsViewModel.h"

#include "models/IndustryTable.h"
#include "models/JsonRowReader.h"
#include "models/TextSorting.h"
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/Defaults.h"
#include "services/matching/AsyncSemaphore.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileDocument.h"
#include "services/session/SessionServices.h"

#include <algorithm>

namespace {

const QString searchOnboardingTable = QStringLiteral("onboarding_profiles");

} // namespace

// Finds the industries to preselect, giving up quietly when the user has already changed the
// filters, nobody is signed in, or the row is absent or unusable. The names are kept in
// m_pendingIndustryFilters, and the joined text in the user's defaults, until loadInvestors has
// applied them.
QCoro::Task<> ExploreInvestorsViewModel::fetchIndustryData()
{
    if (m_filters.hasUserModifiedFilters)
        co_return;
    // The model can be destroyed while the coroutine is suspended, so self is checked after each
    // wait before a member is touched.
    QPointer<ExploreInvestorsViewModel> self = this;
    const std::optional<QUuid> user = co_await m_context.session.signedInUser();
    if (!self || !user)
        co_return;
    BackendQuery query(m_context.session.client, searchOnboardingTable);
    query.select(QStringLiteral("industry,current_active_filters")).eq(QStringLiteral("user_id"), *user);
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self)
        co_return;
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("❌ Error fetching industry data: ") + response.error().description());
        co_return;
    }
    const QJsonArray rows = response.value().rows();
    if (rows.isEmpty())
        co_return;
    JsonRowReader reader(rows.first().toObject());
    const QString founderIndustry = reader.requiredText(QStringLiteral("industry"));
    const std::optional<QString> lastSelection = reader.optionalText(QStringLiteral("current_active_filters"));
    // The search's last stored selection is what the founder left, an emptied one included (the
    // founder's industry is kept for matching when the selection is emptied); the industry counts
    // only until a selection was ever stored.
    const QString industry = lastSelection.value_or(founderIndustry);
    if (reader.failed() || industry.isEmpty())
        co_return;
    const QStringList names = IndustryTable::splitNames(industry);
    if (names.isEmpty())
        co_return;
    m_pendingIndustryFilters = names;
    if (const QString key = userKey(QStringLiteral("PendingIndustryFilters")); !key.isEmpty())
        Defaults::standard().setText(key, industry);
}

// Writes the current selection and then reads the row back. The save returns nothing when it was
// left to another save or failed; there is then nothing to compare with, and the check is left
// out.
QCoro::Task<> ExploreInvestorsViewModel::syncCategoriesToBackend()
{
    QPointer<ExploreInvestorsViewModel> self = this;
    const std::optional<QUuid> user = co_await m_context.session.signedInUser();
    if (!self || !user)
        co_return;
    const std::optional<QStringList> written = co_await saveCategoriesToBackend(*user, selectedCategories());
    if (!self || !written)
        co_return;
    // The check gets the list that was really written: a save that had to wait reads the selection
    // again, so it can differ from the one passed above.
    co_await validateFiltersAgainstBackend(*user, *written);
}

// Only keeps the names and raises the flag; loadInvestors ticks the industries later and lowers
// the flag. Even an empty list set here keeps loadInvestors from asking the backend for the
// founder's industries.
void ExploreInvestorsViewModel::setPendingFilters(const QStringList &industries)
{
    m_pendingIndustryFilters = industries;
    setIsApplyingPendingFilters(true);
}

// A ticked group and its ticked industries are separate entries: group A with its industry B
// ticked gives both names. The result is sorted, which validateFiltersAgainstBackend needs because
// it compares the lists position by position.
QStringList ExploreInvestorsViewModel::selectedCategories() const
{
    QStringList names;
    for (const HierarchicalFilter &group : m_filters.industryFilters) {
        if (group.isSelected)
            names.append(group.name);
        if (group.children)
            for (const HierarchicalFilter &industry : *group.children)
                if (industry.isSelected)
                    names.append(industry.name);
    }
    // An industry listed under several groups is one category: stored and counted once.
    TextSorting::sortStrings(names);
    names.removeDuplicates();
    return names;
}

// Returns the names written, or nothing when this call left the write to another or the write
// failed. Calls that come too soon are first merged into one waiting save, then the semaphore puts
// the writes in order. The parameters are taken by value because the coroutine still uses them
// after it has been suspended.
QCoro::Task<std::optional<QStringList>> ExploreInvestorsViewModel::saveCategoriesToBackend(QUuid userId, QStringList categories)
{
    QPointer<ExploreInvestorsViewModel> self = this;
    const qint64 sinceLastSave = m_lastSupabaseSaveTime.msecsTo(Clock::now());
    const qint64 guardMs = categorySaveGuard.count();
    if (sinceLastSave < guardMs) {
        // One save waits out the rest of the second and then writes the selection of that
        // moment, so the latest choice is stored; saves arriving meanwhile leave it to that one.
        if (m_categorySaveWaiting) {
            printConsoleLine(QStringLiteral("⏭️ Category save left to the save already waiting"));
            co_return std::nullopt;
        }
        m_categorySaveWaiting = true;
        // With a guard of 1000 ms and a last save 300 ms ago the wait is 700 ms. If the clock was
        // set back, the elapsed time can be -5000, which would give 6000; the clamp holds it at
        // 1000.
        const qint64 waitMs = std::clamp<qint64>(guardMs - sinceLastSave, 0, guardMs);
        co_await DelayScale::sleep(std::chrono::milliseconds(waitMs));
        if (!self)
            co_return std::nullopt;
        // Lowered before the write begins, so a choice made during the write can start a save of
        // its own.
        m_categorySaveWaiting = false;
        categories = selectedCategories();
    }
    // A background sync still on its way must not land after a later choice: writes go one at a
    // time, and one overtaken while it waited leaves the write to the newer one.
    const quint64 save = ++m_latestCategorySave;
    // The permit lives until the coroutine returns, so it covers the whole write below.
    const AsyncSemaphore::Permit permit = co_await m_categoryWrites->acquire();
    if (!self)
        co_return std::nullopt;
    // If saves 6 and 7 queue behind save 5, the latest number is already 7 when 6 gets its turn: 6
    // returns nothing and 7 writes.
    if (save != m_latestCategorySave) {
        printConsoleLine(QStringLiteral("⏭️ Category save left to a newer one"));
        co_return std::nullopt;
    }
    // Taken before the request goes out, so the interval runs from the start of a write and a
    // failed write counts as well. A save that was overtaken never gets here and does not move it.
    m_lastSupabaseSaveTime = Clock::now();

    const QString joined = IndustryTable::joinNames(categories);
    QJsonObject values{{QStringLiteral("current_active_filters"), joined}};
    // The founder's industry is required by onboarding and read by matching: never emptied.
    if (!categories.isEmpty())
        values.insert(QStringLiteral("industry"), joined);
    // The industry is the founder's profile: the document writes it and shows it in the
    // settings too, as stored.
    ProfileDocument *document = m_context.profile ? m_context.profile.data() : &SessionServices::currentProfileDocument();
    const ProfileDocument::FormWriteStart begun = document->formWriteStart();
    const BackendResult<bool> response = co_await document->writeForm(m_context.session.client, userId, values, begun);
    if (!self)
        co_return std::nullopt;
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("❌ Error saving categories: ") + response.error().description());
        co_return std::nullopt;
    }
    printConsoleLine(QStringLiteral("✅ Saved categories: ") + joined);
    co_return categories;
}

// Makes the local selection follow the stored row when the two differ. The expected list must come
// sorted and free of duplicates, as selectedCategories returns it, because only the stored side is
// sorted here.
QCoro::Task<> ExploreInvestorsViewModel::validateFiltersAgainstBackend(QUuid userId, QStringList expected)
{
    QPointer<ExploreInvestorsViewModel> self = this;
    BackendQuery query(m_context.session.client, searchOnboardingTable);
    query.select(QStringLiteral("current_active_filters")).eq(QStringLiteral("user_id"), userId).single();
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self)
        co_return;
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("❌ Error validating filters: ") + response.error().description());
        co_return;
    }
    JsonRowReader reader(response.value().object());
    const std::optional<QString> storedText = reader.optionalText(QStringLiteral("current_active_filters"));
    if (reader.failed()) {
        printConsoleLine(QStringLiteral("❌ Error decoding stored filters: ") + reader.error().description());
        co_return;
    }
    // A row without stored text counts as an empty selection and so agrees with an empty expected
    // list.
    QStringList stored = storedText ? IndustryTable::splitNames(*storedText) : QStringList();
    TextSorting::sortStrings(stored);
    // The comparison is exact: stored names in another order still match after the sort, but a
    // different case or a repeated name counts as a difference.
    if (stored == expected)
        co_return;
    printConsoleLine(QStringLiteral("⚠️ Stored categories differ from the selection; adopting: ") + stored.join(QLatin1Char(',')));
    // Cleared first, because selectIndustryByName only adds ticks. A stored name that the tree
    // does not hold is logged and stays unselected.
    clearIndustryFilters();
    for (const QString &name : stored)
        if (!selectIndustryByName(name))
            printConsoleLine(QStringLiteral("⚠️ No industry named ") + name);
    updateActiveFilters(false);
}

// The same save and check as syncCategoriesToBackend, for a caller that already has the user's id.
QCoro::Task<> ExploreInvestorsViewModel::saveAndValidateFilters(QUuid userId)
{
    QPointer<ExploreInvestorsViewModel> self = this;
    const std::optional<QStringList> written = co_await saveCategoriesToBackend(userId, selectedCategories());
    if (!self || !written)
        co_return;
    co_await validateFiltersAgainstBackend(userId, *written);
}

// Ticks the first match in tree order, ignoring case, with a group tried before its own
// industries. An industry listed again under a later group is ticked only at its first place, and
// ticking a group leaves its industries as they were. Without a match nothing changes and no
// signal is sent.
bool ExploreInvestorsViewModel::selectIndustryByName(const QString &name)
{
    const QString wanted = IndustryTable::trimmedName(name);
    for (HierarchicalFilter &group : m_filters.industryFilters) {
        if (group.name.compare(wanted, Qt::CaseInsensitive) == 0) {
            group.isSelected = true;
            Q_EMIT filtersChanged();
            return true;
        }
        if (!group.children)
            continue;
        for (HierarchicalFilter &industry : *group.children) {
            if (industry.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                industry.isSelected = true;
                Q_EMIT filtersChanged();
                return true;
            }
        }
    }
    return false;
}

// Puts the ticks, trees, search texts, terms and score settings back to their starting state. The
// active filters are not recomputed here; the caller does that once it has made its new choices.
void ExploreInvestorsViewModel::resetFiltersForOnboarding()
{
    const auto untick = [](QList<ColumnFilter> &filters) {
        for (ColumnFilter &filter : filters)
            filter.isActive = false;
    };
    untick(m_filters.roleFilters);
    HierarchicalFilter::clearSelection(m_filters.locationFilters);
    untick(m_filters.organizationFilters);
    untick(m_filters.categoryFilters);
    untick(m_filters.descriptionFilters);
    untick(m_filters.fundingFilters);
    untick(m_filters.nameFilters);
    HierarchicalFilter::clearSelection(m_filters.industryFilters);
    // The starting state is not empty: one investor type stays on.
    m_filters.isIndividualAngelSelected = true;
    m_filters.isInvestmentPartnerSelected = false;
    setSearchQuery(QString());
    m_filters.roleSearchQuery.clear();
    m_filters.organizationSearchQuery.clear();
    m_filters.descriptionSearchQuery.clear();
    m_filters.nameSearchQuery.clear();
    m_filters.locationSearchQuery.clear();
    m_filters.activeSearchLocationFilters.clear();
    m_filters.activeSearchNameFilters.clear();
    m_filters.activeSearchRoleFilters.clear();
    m_scoreFilterThreshold.reset();
    m_scoreFilterMode = ScoreFilterMode::None;
    m_scoreSortOrder = ScoreSortOrder::None;
    m_isScoreSortActive = false;
    // Sent after the fields above are all reset, because the headers read the model as soon as
    // they are told.
    Q_EMIT scoreSortChanged();
    Q_EMIT filtersChanged();
}

// Clears the old choices, ticks the named industries, saves and checks them, and only then loads
// the list. The load has to come last because the check may replace the ticks with the stored
// ones.
QCoro::Task<> ExploreInvestorsViewModel::applyOnboardingFiltersWithValidation(QString industries)
{
    QPointer<ExploreInvestorsViewModel> self = this;
    const std::optional<QUuid> user = co_await m_context.session.signedInUser();
    if (!self || !user)
        co_return;
    QStringList names;
    for (const QString &part : IndustryTable::splitNames(industries))
        if (const QString name = part.trimmed(); !name.isEmpty())
            names.append(name);

    resetFiltersForOnboarding();
    for (const QString &name : names)
        if (!selectIndustryByName(name))
            printConsoleLine(QStringLiteral("⚠️ No industry named ") + name);
    updateActiveFilters(false);

    co_await saveAndValidateFilters(*user);
    if (!self)
        co_return;
    // loadInvestors may keep the rows it finds on the first load after onboarding, so rows from
    // the old filters are removed here.
    setInvestors({});
    m_currentOffset = 0;
    setTotalCount(0);
    co_await loadInvestors();
}
