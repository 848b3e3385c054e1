// The mutual connections of the founder's researched investors, gathered for the
// warm-introduction popup.
#include "features/outreach/InvestorOutreachViewModel.h"

#include "models/JsonRowReader.h"
#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"

#include <QSet>

#include <algorithm>

namespace {

// The ids of one row's "warm_connections_all": a list of UUID texts; anything else adds nothing.
void collectWarmConnectionIds(const QJsonValue &value, QList<QUuid> &ids, QSet<QUuid> &seen, const Logger &logger)
{
    // A missing or null field means no connections and passes without a log line; a value of the
    // wrong type is reported below.
    if (value.isNull() || value.isUndefined())
        return;
    const QJsonArray list = value.toArray();
    // toArray() turns a non-array into an empty list, which all_of would accept, so isArray() has
    // to be tested too. A real empty list passes and adds nothing, while one non-text entry drops
    // the whole row.
    const bool allText = value.isArray() && std::all_of(list.begin(), list.end(), [](const QJsonValue &id) { return id.isString(); });
    if (!allText) {
        logger.error(QStringLiteral("warm_connections_all is not a list of ids; skipping the row"));
        return;
    }
    for (const QJsonValue &text : list) {
        // Text that is no UUID costs just this entry; the rest of the row is still gathered.
        const std::optional<QUuid> id = UuidText::parse(text.toString());
        if (!id) {
            logger.error(QStringLiteral("Skipping a mutual connection id that is not a UUID: %1").arg(text.toString()));
            continue;
        }
        // The caller passes the same set for each row, so rows [A, B] and [B, C] give A, B, C in
        // the order first met.
        if (!seen.contains(*id)) {
            seen.insert(*id);
            ids.append(*id);
        }
    }
}

} // namespace

// The fields are set before mutualsChanged, so a listener reads the new list, heading and loading
// state together. The popup opens last, for empty and failed results as well; the heading tells
// them apart.
void InvestorOutreachViewModel::publishMutuals(const QList<MutualConnectionProfile> &connections, const QString &heading)
{
    m_isLoadingMutuals = false;
    m_currentMutualConnections = connections;
    m_currentlyProcessedInvestorName = heading;
    Q_EMIT mutualsChanged();
    setShowSummaryPopup(true);
}

// Works in two steps: gathers the connection ids from the user's investor rows, then lets
// fetchMutualConnections load and publish the people.
QCoro::Task<> InvestorOutreachViewModel::fetchAndShowAggregatedMutuals()
{
    // The view model can be destroyed while a request is awaited; this pointer then reads null,
    // and no member may be touched before it is checked.
    QPointer<InvestorOutreachViewModel> self(this);
    m_logger.info(QStringLiteral("Starting fetchAndShowAggregatedMutuals"));
    // Each load takes a new number. If load 1 is still waiting when load 2 starts, load 1 resumes,
    // finds 1 != 2 and leaves without publishing.
    const int generation = ++m_mutualsGeneration;
    m_isLoadingMutuals = true;
    Q_EMIT mutualsChanged();
    AuthService &auth = SessionServices::currentSession();
    if (!auth.isAuthenticated()) {
        m_logger.error(QStringLiteral("Cannot fetch aggregated mutuals, user is not authenticated."));
        publishMutuals({}, QStringLiteral("Mutual Connections (Auth Error)"));
        co_return;
    }
    const std::optional<BackendUser> user = auth.currentUser();
    if (!user) {
        m_logger.error(QStringLiteral("Cannot fetch aggregated mutuals, authenticated user ID not found."));
        publishMutuals({}, QStringLiteral("Mutual Connections (User ID Error)"));
        co_return;
    }
    m_logger.info(QStringLiteral("Fetching all investor profiles to aggregate warm connection IDs..."));
    BackendQuery query = auth.supabase()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("id, warm_connections_all")).eq(QStringLiteral("user_id"), user->id.toLower());
    const BackendResult<QJsonArray> rows = co_await query.selectAllByKey(PageOrder::by(QStringLiteral("created_at")), pageSize);
    // The pointer is tested first because the generation is itself a member. A superseded load
    // leaves the loading flag alone, since the newer load or the cancel has already set it.
    if (!self || generation != m_mutualsGeneration)
        co_return;
    if (!rows.ok()) {
        m_logger.error(QStringLiteral("Error fetching profiles to aggregate mutual IDs: %1").arg(rows.error().description()));
        publishMutuals({}, QStringLiteral("Mutual Connections (Error)"));
        co_return;
    }
    m_logger.info(QStringLiteral("Fetched %1 profiles to process for IDs.").arg(rows->size()));
    QList<QUuid> ids;
    QSet<QUuid> seen;
    for (const QJsonValue &row : rows.value())
        collectWarmConnectionIds(row.toObject().value(QStringLiteral("warm_connections_all")), ids, seen, m_logger);
    m_logger.info(QStringLiteral("Found %1 unique mutual connection ids").arg(ids.size()));
    // Ending here gives the popup its "(Empty)" heading; fetchMutualConnections would answer an
    // empty list with the plain one.
    if (ids.isEmpty()) {
        m_logger.error(QStringLiteral("No valid mutual connections found in warm_connections_all"));
        publishMutuals({}, QStringLiteral("Mutual Connections (Empty)"));
        co_return;
    }
    co_await fetchMutualConnections(ids);
    if (!self)
        co_return;
    m_logger.info(QStringLiteral("LOG: fetchAndShowAggregatedMutuals - Final viewModel.currentMutualConnections count: %1")
                      .arg(m_currentMutualConnections.size()));
}

// The ids are taken by value so that the coroutine keeps its own copy across the await.
QCoro::Task<> InvestorOutreachViewModel::fetchMutualConnections(QList<QUuid> profileIds)
{
    QPointer<InvestorOutreachViewModel> self(this);
    if (profileIds.isEmpty()) {
        m_logger.error(QStringLiteral("Cannot fetch mutual connections, profileIDs list is empty."));
        publishMutuals({}, QStringLiteral("Mutual Connections"));
        co_return;
    }
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    if (!user) {
        m_logger.error(QStringLiteral("Cannot fetch mutual connections, user ID not found."));
        // Unlike the other early exits, this one keeps the connections and heading already held
        // and just ends the loading and opens the popup.
        m_isLoadingMutuals = false;
        Q_EMIT mutualsChanged();
        setShowSummaryPopup(true);
        co_return;
    }
    // The current number is read, not raised: this step belongs to the load that called it, and a
    // later load or cancel makes it stale.
    const int generation = m_mutualsGeneration;
    QList<FilterValue> values;
    for (const QUuid &id : profileIds)
        values.append(FilterValue(id));
    BackendQuery query = SessionServices::currentSession().supabase()->from(QStringLiteral("mutual_connections"));
    // People without a name come last, and equal names are ordered by id.
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("user_id"), user->id.toLower())
        .inValues(QStringLiteral("profile_id"), values)
        .order(QStringLiteral("name"), true, TableRequest::Nulls::Last)
        .order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll(pageSize);
    if (!self || generation != m_mutualsGeneration)
        co_return;
    if (!rows.ok()) {
        m_logger.error(QStringLiteral("Error fetching mutual connections: %1").arg(rows.error().description()));
        publishMutuals({}, QStringLiteral("Mutual Connections (Error)"));
        co_return;
    }
    const Decoded<QList<MutualConnectionProfile>> connections = decodeRowArray<MutualConnectionProfile>(rows.value(), &MutualConnectionProfile::fromJson);
    if (!connections.ok()) {
        m_logger.error(QStringLiteral("Error decoding mutual connections: %1").arg(connections.error().description()));
        publishMutuals({}, QStringLiteral("Mutual Connections (Error)"));
        co_return;
    }
    // A person found through several investors is stored once per investor: list them once.
    QList<MutualConnectionProfile> people;
    // The first row of each id is kept and the query's order stays: ids 7, 7, 9 become 7, 9.
    QSet<QUuid> listed;
    for (const MutualConnectionProfile &connection : connections.value()) {
        if (!listed.contains(connection.id)) {
            listed.insert(connection.id);
            people.append(connection);
        }
    }
    m_logger.info(QStringLiteral("Fetched %1 mutual connections").arg(people.size()));
    publishMutuals(people, QStringLiteral("Mutual Connections"));
}

// The request itself is not stopped; raising the number makes its result be ignored. This happens
// before the loading test, because fetchMutualConnections does not set that flag when called on
// its own.
void InvestorOutreachViewModel::cancelMutualsLoad()
{
    ++m_mutualsGeneration;
    if (!m_isLoadingMutuals)
        return;
    m_isLoadingMutuals = false;
    Q_EMIT mutualsChanged();
}
