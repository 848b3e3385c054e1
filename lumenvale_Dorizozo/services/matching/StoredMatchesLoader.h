// Reads back the signed-in founder's stored matches: the best rows of matched_investors with
// their investors, or, when there are none, the match list kept in the founder's profile row.
#pragma once

#include "models/AngelInvestor.h"
#include "platform/backend/BackendClient.h"

#include <QList>
#include <QPointer>
#include <QUuid>

#include <QCoro/QCoroTask>

class StoredMatchesLoader
{
public:
    static constexpr qint64 maxMatches = 20;

    // The matched investors in rank order (unranked rows by falling score); failures are
    // printed and give what was gathered so far.
    static QCoro::Task<QList<AngelInvestor>> load(QPointer<BackendClient> client, QUuid userId);

private:
    static QCoro::Task<QList<AngelInvestor>> loadFromProfile(QPointer<BackendClient> client, QUuid userId);
};
