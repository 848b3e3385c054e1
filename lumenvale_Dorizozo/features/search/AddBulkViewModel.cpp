/*
 * Turns slider moves into a delayed recount and runs the bulk add, announcing state changes
 * through changed(). A move stores the percentage and starts a timer, which passes the count a
 * fraction; the add reads the stored percentage. Both coroutines check a guarded pointer after
 * co_await, since the panel may be gone.
 */
#include "features/search/AddBulkViewModel.h"

#include "features/search/AddBulkRun.h"
#include "platform/DelayScale.h"
#include "services/infra/ConsoleLine.h"

#include <QTimer>

AddBulkViewModel::AddBulkViewModel(ExploreInvestorsViewModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
}

void AddBulkViewModel::scheduleCountUpdate(double thresholdPercent)
{
    m_scoreThreshold = thresholdPercent;
    Q_EMIT changed();
    QTimer::singleShot(DelayScale::scaled(countDelay), this, [this, thresholdPercent] {
        // Each move starts its own timer, so after quick moves to 70, 75 and 80 only the one
        // holding 80 matches, and counts with 0.8.
        if (m_scoreThreshold == thresholdPercent)
            calculateMatchingCount(thresholdPercent / 100.0);
    });
}

QCoro::Task<> AddBulkViewModel::calculateMatchingCount(double threshold)
{
    const quint64 generation = ++m_countGeneration;
    m_isCalculatingCount = true;
    m_matchingScoreCount.reset();
    Q_EMIT changed();
    printConsoleLine(QStringLiteral("🔄 Calculating matching count for threshold: %1%").arg(threshold * 100.0));
    QPointer<AddBulkViewModel> self = this;
    const std::optional<qint64> count = co_await AddBulkRun::countAtThreshold(m_model, threshold);
    // A newer count owns the busy flag by now, so an older one leaves it alone.
    if (!self || generation != m_countGeneration)
        co_return;
    m_matchingScoreCount = count;
    m_isCalculatingCount = false;
    Q_EMIT changed();
}

QCoro::Task<> AddBulkViewModel::addAllMatchingToShortlist()
{
    if (m_isAdding)
        co_return;
    m_isAdding = true;
    m_addFailure.clear();
    Q_EMIT changed();
    QPointer<AddBulkViewModel> self = this;
    const AddBulkRun::Summary summary = co_await AddBulkRun::addAtThreshold(m_model, m_scoreThreshold);
    if (!self)
        co_return;
    m_isAdding = false;
    m_addFailure = summary.failure;
    Q_EMIT changed();
    if (m_addFailure.isEmpty())
        Q_EMIT closeRequested();
}
