// The work behind the bulk add by score: the founder's fit scores, how many filtered investors
// reach a threshold, and the adding of all of them to the research queue in one write. Each
// run needs the search model only for the filtered ids and the shortlist it keeps; it goes on
// when the model is gone.
#pragma once

#include "features/search/ExploreInvestorsViewModel.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>

#include <optional>

namespace AddBulkRun {

inline constexpr qsizetype batchSize = 500;

// The ids in consecutive batches of at most batchSize, in order.
QList<QList<QUuid>> batches(const QList<QUuid> &ids);

// Every fit score of the user by investor; rows whose id is not a UUID or whose score is not a
// number are left out. Nothing when the read failed.
QCoro::Task<std::optional<QHash<QUuid, double>>> fetchFounderScores(SearchContext context, QUuid user);

// How many filtered investors have a score at or above threshold (a fraction); nothing when
// the filtered ids or the scores could not be read.
QCoro::Task<std::optional<qint64>> countAtThreshold(QPointer<ExploreInvestorsViewModel> model, double threshold);

struct Summary
{
    qint64 added = 0;
    qint64 alreadyQueued = 0;
    qint64 belowThreshold = 0;
    qint64 withoutScore = 0;
    qint64 withoutLink = 0;
    qint64 failedToSave = 0;
    // Why the run queued nobody although it had investors to look at, in words for the founder;
    // empty when it ran to the end.
    QString failure;
};

// Adds every filtered investor whose score reaches thresholdPercent to the research queue, posts
// "InvestorAddedToLonglist" once when any was added and keeps their links in the model's shortlist.
// A read or the write that fails queues nobody and leaves the summary's failure.
QCoro::Task<Summary> addAtThreshold(QPointer<ExploreInvestorsViewModel> model, double thresholdPercent);

} // namespace AddBulkRun
