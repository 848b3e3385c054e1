/*
 * Loads a user's fits from matched_investors, batch by batch, into a hash keyed by investor.
 * loadMatches() sends the ids as filterIds() spells them, decodes the rows, turns each into a
 * score, flag and reason with fitOf(), and files it under matchKey(). Look results up through
 * matchKey() too, since a key may be spelled unlike the id passed in. The first failing batch ends
 * the load with its error and no partial result.
 */
#include "features/dashboard/StepMatches.h"

#include "models/JsonRowReader.h"
#include "models/UuidText.h"
#include "platform/backend/BackendQuery.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace StepMatches {

Decoded<MatchRow> MatchRow::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    MatchRow made;
    made.investor_id = reader.requiredText(QStringLiteral("investor_id"));
    const std::optional<QJsonValue> score = reader.requiredValue(QStringLiteral("similarity_score"), QJsonValue::Double);
    made.similarity_score = score ? score->toDouble() : 0;
    made.is_match = reader.optionalFlag(QStringLiteral("is_match"));
    made.reasoning = reader.optionalText(QStringLiteral("reasoning"));
    if (reader.failed())
        return reader.error();
    return made;
}

MatchedInvestorData fitOf(const MatchRow &row)
{
    MatchedInvestorData fit;
    const double percent = std::trunc(row.similarity_score * 100);
    // Clamped before the cast, since converting a double outside int's range is undefined; NaN and
    // infinity become 0.
    const int score = std::isfinite(percent) ? static_cast<int>(std::clamp(percent, -1000.0, 1000.0)) : 0;
    fit.score = score;
    // A stored flag wins over the score. Without one, 0.66 gives 66 and matches, while 0.659 is
    // cut to 65 and does not.
    fit.isMatch = row.is_match.value_or(score >= 66);
    fit.reasoning = row.reasoning;
    return fit;
}

QString matchKey(const QString &investorId)
{
    // Upper case gives one key to a UUID however its letters are cased; other text is compared
    // exactly.
    if (const std::optional<QUuid> uuid = UuidText::parse(investorId))
        return UuidText::upper(*uuid);
    return investorId;
}

QStringList filterIds(const QStringList &ids)
{
    QStringList sent;
    sent.reserve(ids.size());
    for (const QString &id : ids) {
        const std::optional<QUuid> uuid = UuidText::parse(id);
        sent.append(uuid ? UuidText::lower(*uuid) : id);
    }
    return sent;
}

QCoro::Task<BackendResult<QHash<QString, MatchedInvestorData>>> loadMatches(QPointer<BackendClient> client, QUuid userId,
                                                                            QStringList investorIds)
{
    QHash<QString, MatchedInvestorData> fits;
    QHash<QString, int> rowsPerInvestor;
    for (qsizetype start = 0; start < investorIds.size(); start += idsPerRequest) {
        // Checked for each batch, because the client can be destroyed while the coroutine waits.
        if (!client)
            co_return BackendError::network(QStringLiteral("The backend client is gone."));
        BackendQuery query(client, QStringLiteral("matched_investors"));
        query.select(QStringLiteral("investor_id, similarity_score, is_match, reasoning"))
            .eq(QStringLiteral("user_id"), userId)
            .in(QStringLiteral("investor_id"), filterIds(investorIds.mid(start, idsPerRequest)));
        const BackendResult<QJsonArray> rows = co_await query.selectAll();
        if (!rows)
            co_return rows.error();
        const Decoded<QList<MatchRow>> decoded = decodeRowArray<MatchRow>(rows.value(), &MatchRow::fromJson);
        if (!decoded)
            co_return BackendError::decoding(decoded.error().description());
        for (const MatchRow &row : decoded.value()) {
            const QString key = matchKey(row.investor_id);
            fits.insert(key, fitOf(row));
            // Counted across batches, so the ids must be distinct: one repeated in two batches
            // brings its row twice and loses its fit.
            ++rowsPerInvestor[key];
        }
    }
    // A single-row read fails on several rows: such an investor keeps no fit.
    for (auto it = rowsPerInvestor.cbegin(); it != rowsPerInvestor.cend(); ++it) {
        if (it.value() > 1)
            fits.remove(it.key());
    }
    co_return fits;
}

} // namespace StepMatches
