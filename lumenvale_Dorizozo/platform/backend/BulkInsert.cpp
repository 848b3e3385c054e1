#include "platform/backend/BulkInsert.h"

#include "platform/backend/BackendClient.h"
#include "platform/backend/EncodedRows.h"

#include <utility>

namespace {

BackendError clientGone()
{
    return BackendError::network(QStringLiteral("Dorizozo closed its connection to the server before this finished."));
}

} // namespace

BulkInsert::BulkInsert(BackendClient &client, QString table, QList<QJsonObject> rows)
    : m_client(&client)
    , m_table(std::move(table))
    , m_rows(std::move(rows))
{
    if (!m_rows.isEmpty())
        m_pending.append({0, m_rows.size()});
}

bool BulkInsert::refusesARow(const BackendError &error)
{
    return error.kind == BackendError::Kind::Conflict || error.kind == BackendError::Kind::BadRequest;
}

bool BulkInsert::refusesTheSize(const BackendError &error, qsizetype bodyBytes)
{
    return error.kind == BackendError::Kind::PayloadTooLarge || (error.closedBeforeAnswer && bodyBytes > smallestRefusedBody);
}

BulkInsert::Step BulkInsert::stop(qsizetype first, qsizetype count, BackendError error)
{
    for (const RowRange &range : std::as_const(m_pending))
        count += range.count;
    m_pending.clear();
    return {Step::Outcome::Stopped, first, count, std::move(error)};
}

QCoro::Task<std::optional<BulkInsert::Step>> BulkInsert::next()
{
    while (!m_pending.isEmpty()) {
        const RowRange range = m_pending.takeLast();
        if (!m_client)
            co_return stop(range.first, range.count, clientGone());
        const EncodedRows batch = co_await EncodedRows::inBackground(m_rows, range.first, range.count, m_client->requestBodyLimit());
        if (batch.count < range.count)
            m_pending.append({range.first + batch.count, range.count - batch.count});
        if (!m_client)
            co_return stop(batch.first, batch.count, clientGone());
        BackendQuery query = m_client->from(m_table);
        query.insert(batch).returningNothing();
        const BackendResult<QueryResponse> response = co_await query.execute();
        if (response.ok())
            co_return Step{Step::Outcome::Stored, batch.first, batch.count, {}};
        const BackendError &error = response.error();
        const qsizetype bodyBytes = batch.json.size();
        if (batch.count == 1 && (refusesARow(error) || refusesTheSize(error, bodyBytes)))
            co_return Step{Step::Outcome::Refused, batch.first, 1, error};
        if (refusesTheSize(error, bodyBytes) && m_client) {
            // Sent again at the lower limit, so that the rest of the session's requests fit too.
            m_client->learnBodyRefused(bodyBytes);
            m_pending.append({batch.first, batch.count});
            continue;
        }
        if (refusesARow(error)) {
            // Halved, so that the refused row costs only itself.
            const qsizetype half = batch.count / 2;
            m_pending.append({batch.first + half, batch.count - half});
            m_pending.append({batch.first, half});
            continue;
        }
        co_return stop(batch.first, batch.count, error);
    }
    co_return std::nullopt;
}
