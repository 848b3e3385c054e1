// The search screen's answer to a timed-out Match: analyses again the investors its table holds,
// skipping those the founder has matched already, and adds the newly matched number to the
// founder's counter. Works from copies of the context and the page, so a run that started
// finishes when its screen is gone and never leaves the engine's run flagged. It is a matching
// run of its own in the session's run centre (count, Stop, outcome); it does not start while
// another match runs.
#pragma once

#include "features/search/SearchContext.h"
#include "models/AngelInvestor.h"

#include <QList>

#include <QCoro/QCoroTask>

class PageReanalysisRun
{
public:
    static QCoro::Task<> run(SearchContext context, QList<AngelInvestor> page);

    // "Completed processing 20 investors: 15 newly processed, 5 already processed".
    static QString completedStatus(qsizetype listed, int newlyProcessed, int skipped);

private:
    static QCoro::Task<> addToProcessedCounter(SearchContext context, QUuid userId, int newlyProcessed);
};
