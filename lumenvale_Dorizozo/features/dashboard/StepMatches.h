// The stored AI matches of the dashboard's investor tables: one matched_investors row decoded as
// the tables read it, turned into the row's fit, and loaded for many investors in one batched
// query per page instead of one request per row.
#pragma once

#include "models/Decoded.h"
#include "models/MatchedInvestorData.h"
#include "platform/backend/BackendClient.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

namespace StepMatches {

// matched_investors "investor_id, similarity_score, is_match, reasoning".
struct MatchRow
{
    QString investor_id;
    double similarity_score = 0;
    std::optional<bool> is_match;
    std::optional<QString> reasoning;

    static Decoded<MatchRow> fromJson(const QJsonObject &row);
};

// Score = similarity x 100 cut toward zero; the verdict is is_match, else score at least 66.
MatchedInvestorData fitOf(const MatchRow &row);

// The key of an investor in the match maps: the upper-case UUID text, else the text unchanged.
QString matchKey(const QString &investorId);

// Ids as filters send them: UUID texts in lower case, anything else unchanged.
QStringList filterIds(const QStringList &ids);

static constexpr qsizetype idsPerRequest = 500;

// The user's stored matches of these investors, keyed by matchKey; an investor with no row, or
// with several rows, has no entry. Ids go 500 to a request.
QCoro::Task<BackendResult<QHash<QString, MatchedInvestorData>>> loadMatches(QPointer<BackendClient> client, QUuid userId,
                                                                            QStringList investorIds);

} // namespace StepMatches
