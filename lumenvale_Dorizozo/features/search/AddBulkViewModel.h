// The bulk-add panel's state: the minimum fit score, the count of filtered investors reaching
// it (recounted once the slider rests) and the running add, which closes the panel as it ends,
// unless it failed: then the panel stays open and says why.
#pragma once

#include "features/search/ExploreInvestorsViewModel.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

class AddBulkViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr double initialThreshold = 80.0;
    static constexpr std::chrono::milliseconds countDelay{300};

    explicit AddBulkViewModel(ExploreInvestorsViewModel *model, QObject *parent = nullptr);

    double scoreThreshold() const { return m_scoreThreshold; }
    bool isAdding() const { return m_isAdding; }
    const std::optional<qint64> &matchingScoreCount() const { return m_matchingScoreCount; }
    bool isCalculatingCount() const { return m_isCalculatingCount; }
    // Why the last add queued nobody, in words for the founder; empty while an add runs.
    const QString &addFailure() const { return m_addFailure; }

    // The slider moved: counts for this threshold once it has rested for countDelay.
    void scheduleCountUpdate(double thresholdPercent);
    // Counts for a fraction; of overlapping counts only the latest publishes.
    QCoro::Task<> calculateMatchingCount(double threshold);
    QCoro::Task<> addAllMatchingToShortlist();

Q_SIGNALS:
    void changed();
    // The panel should close: a bulk add ended without a failure.
    void closeRequested();

private:
    QPointer<ExploreInvestorsViewModel> m_model;
    double m_scoreThreshold = initialThreshold;
    bool m_isAdding = false;
    QString m_addFailure;
    std::optional<qint64> m_matchingScoreCount;
    bool m_isCalculatingCount = false;
    quint64 m_countGeneration = 0;
};
