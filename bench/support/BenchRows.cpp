/*
 * Sends the rows batch by batch, waiting for each answer before the next request, so rows arrive
 * in order.
 */
#include "BenchRows.h"

#include "TaskCompletion.h"
#include "platform/backend/BackendClient.h"
#include "support/TestProfileTables.h"

namespace {

QJsonArray benchRowsBatch(const QJsonArray &rows, qsizetype from)
{
    // The end is capped at the list's size: 1,200 rows go out as 500, 500 and 200, and an empty
    // list sends nothing.
    QJsonArray batch;
    for (qsizetype at = from; at < std::min(rows.size(), from + BenchRows::batchSize); ++at)
        batch.append(rows.at(at));
    return batch;
}

} // namespace

void BenchRows::insert(BackendClient &client, const QString &table, const QJsonArray &rows)
{
    for (qsizetype from = 0; from < rows.size(); from += batchSize) {
        BackendQuery query = TestProfileTables::from(client, table);
        query.insert(benchRowsBatch(rows, from)).returningNothing();
        if (!TaskCompletion::resultOf(query.execute()).ok())
            qFatal("insert into %s failed", qPrintable(table));
    }
}
