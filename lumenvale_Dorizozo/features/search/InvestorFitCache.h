// The search screen's AI matches of the investors it shows, one entry per investor: read a page
// of rows at a time and one investor again when it was processed (both after the turn that asked,
// requests coalesced per event-loop turn), the shown rows again when a matching run ends. A newer
// load of an investor wins over an older one that ends later.
#pragma once

#include "features/search/InvestorRowCells.h"
#include "features/search/SearchContext.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

class InvestorFitCache : public QObject
{
    Q_OBJECT
public:
    // Investors per matched_investors request (one page of the table).
    static constexpr int idsPerRequest = 100;

    explicit InvestorFitCache(SearchContext context, QObject *parent = nullptr);

    std::optional<InvestorFit> fitFor(const QUuid &investorId) const;
    // Requests made so far, for tests and the bench.
    int requestCount() const { return m_requestCount; }
    // No read waits for its turn or for its answer.
    bool isSettled() const { return m_pending.isEmpty() && m_unanswered == 0; }

    // Reads the matches of these investors now, idsPerRequest at a time.
    void load(const QList<QUuid> &investorIds);
    // Reads these investors' matches at the end of the current event-loop turn, in order,
    // together with every other investor asked for in the same turn, idsPerRequest at a time:
    // the caller's turn (a page appended to the table) is not held up by the requests.
    void loadSoon(const QList<QUuid> &investorIds);
    void reloadSoon(const QUuid &investorId) { loadSoon({investorId}); }

Q_SIGNALS:
    // Entries of these investors changed.
    void fitsChanged(const QSet<QUuid> &investorIds);

private:
    QCoro::Task<> loadBatch(QList<QUuid> investorIds);
    void flushPending();

    SearchContext m_context;
    QHash<QUuid, InvestorFit> m_fits;
    // The number of the latest load that asked for each investor.
    QHash<QUuid, quint64> m_latestLoad;
    quint64 m_nextLoad = 0;
    QList<QUuid> m_pending;
    QSet<QUuid> m_pendingIds;
    int m_requestCount = 0;
    int m_unanswered = 0;
};
