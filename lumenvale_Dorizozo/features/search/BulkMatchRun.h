// A Match over the filtered investors not yet matched: collects their ids, loads their rows and
// has the matching engine analyse them all at once. It works from a copy of the search's
// context and filter clauses, so it runs on when the screen that started it is gone; its state
// is the engine's run state, mirrored in its record in the session's run centre, which keeps its
// outcome for the search flow's screens. A Match while another match runs does not start.
#pragma once

#include "features/search/SearchContext.h"
#include "models/AngelInvestor.h"
#include "platform/backend/BackendFilter.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

class MatchingRun;

class BulkMatchRun
{
public:
    // Rows per request when reading id lists (the servers' cap) and when loading details.
    static constexpr int idPageSize = 1000;
    static constexpr int detailBatchSize = 100;

    static QCoro::Task<> run(SearchContext context, QList<BackendFilter> clauses, int quota);
    // The note a run that analyzed this many investors ends with.
    static QString completionText(qsizetype analyzed);
    // Every filtered investor's id, by name then id; nothing when a query failed.
    static QCoro::Task<std::optional<QList<QUuid>>> fetchFilteredInvestorIDs(SearchContext context, QList<BackendFilter> clauses);
    // The same ids in id order, read page after page from the last id on, which costs the server
    // an index step per page instead of a sort and a skip; for counts, where the order is moot.
    static QCoro::Task<std::optional<QList<QUuid>>> fetchFilteredInvestorIDsById(SearchContext context, QList<BackendFilter> clauses);
    // The directory rows of these ids (at most a request's worth), in the server's order.
    static QCoro::Task<BackendResult<QList<AngelInvestor>>> fetchInvestorRows(QPointer<BackendClient> client, QList<QUuid> ids);

private:
    // The first `quota` filtered ids not in `matched`, read a page at a time; nothing on failure.
    static QCoro::Task<std::optional<QList<QUuid>>> fetchNewInvestorIDs(SearchContext context, QList<BackendFilter> clauses,
                                                                        QSet<QUuid> matched, int quota);
    static QCoro::Task<QSet<QUuid>> fetchAlreadyMatchedInvestorIDs(SearchContext context, QUuid userId);
    static QCoro::Task<> processInvestorsByIds(SearchContext context, QList<QUuid> ids, QUuid userId, MatchingRun *run);
};
