#include "features/search/InvestorFitCache.h"

#include "models/JsonRowReader.h"
#include "platform/backend/BackendQuery.h"
#include "services/infra/ConsoleLine.h"

#include <QPointer>

#include <utility>

InvestorFitCache::InvestorFitCache(SearchContext context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
{
}

std::optional<InvestorFit> InvestorFitCache::fitFor(const QUuid &investorId) const
{
    const auto found = m_fits.constFind(investorId);
    if (found == m_fits.constEnd())
        return std::nullopt;
    return *found;
}

void InvestorFitCache::load(const QList<QUuid> &investorIds)
{
    for (qsizetype start = 0; start < investorIds.size(); start += idsPerRequest)
        loadBatch(investorIds.mid(start, idsPerRequest));
}

void InvestorFitCache::loadSoon(const QList<QUuid> &investorIds)
{
    const bool flushScheduled = !m_pending.isEmpty();
    for (const QUuid &id : investorIds) {
        if (!m_pendingIds.contains(id)) {
            m_pendingIds.insert(id);
            m_pending.append(id);
        }
    }
    if (!flushScheduled && !m_pending.isEmpty())
        QMetaObject::invokeMethod(this, &InvestorFitCache::flushPending, Qt::QueuedConnection);
}

void InvestorFitCache::flushPending()
{
    const QList<QUuid> ids = std::exchange(m_pending, {});
    m_pendingIds.clear();
    load(ids);
}

QCoro::Task<> InvestorFitCache::loadBatch(QList<QUuid> investorIds)
{
    const std::optional<QUuid> user = m_context.currentUserId ? m_context.currentUserId() : std::nullopt;
    if (!user || investorIds.isEmpty() || !m_context.session.client)
        co_return;
    const quint64 load = ++m_nextLoad;
    QList<FilterValue> values;
    for (const QUuid &id : investorIds) {
        m_latestLoad.insert(id, load);
        values.append(FilterValue(id));
    }
    ++m_requestCount;
    ++m_unanswered;
    BackendQuery query(m_context.session.client, QStringLiteral("matched_investors"));
    query.select(QStringLiteral("investor_id, similarity_score, is_match, reasoning"))
        .eq(QStringLiteral("user_id"), *user)
        .inValues(QStringLiteral("investor_id"), values);
    QPointer<InvestorFitCache> self(this);
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self)
        co_return;
    --m_unanswered;
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("Error loading match data: ") + response.error().description());
        co_return;
    }
    QSet<QUuid> changed;
    for (const QJsonValue &value : response.value().rows()) {
        JsonRowReader reader(value.toObject());
        const QUuid id = reader.requiredUuid(QStringLiteral("investor_id"));
        const std::optional<double> score = reader.optionalNumber(QStringLiteral("similarity_score"));
        const std::optional<bool> isMatch = reader.optionalFlag(QStringLiteral("is_match"));
        const std::optional<QString> reasoning = reader.optionalText(QStringLiteral("reasoning"));
        // A row without a score is no match to show; the investor keeps what it showed.
        if (reader.failed() || !score || m_latestLoad.value(id) != load)
            continue;
        m_fits.insert(id, InvestorFit::fromStored(*score, isMatch, reasoning));
        changed.insert(id);
    }
    if (!changed.isEmpty())
        Q_EMIT fitsChanged(changed);
}
