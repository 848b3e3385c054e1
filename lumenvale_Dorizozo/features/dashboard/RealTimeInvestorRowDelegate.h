// Draws the rows of an DashboardInvestorTableModel: one directory investor in the five investor columns
// (name and type, role and description, location, categories, fit), or a pulsing placeholder
// row in the same grid. The fit column shows the matching card while the investor is being
// matched, the fit badge once it has a score, and "Not analyzed" otherwise.
#pragma once

#include "models/MatchedInvestorData.h"

#include <QStyledItemDelegate>

#include <optional>

class RealTimeInvestorRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 84;
    static constexpr int rowSpacing = 6;
    static constexpr int inset = 16;

    enum class FitContent { Working, Scored, NotAnalyzed };
    // Working while this investor is matched, or while matching runs and it has no score yet.
    static FitContent fitContent(const std::optional<MatchedInvestorData> &match, bool matchingRuns);
    // The placeholder bars' opacity: 1.0 to 0.6 and back, 1.2 s each way.
    static double skeletonOpacityAt(qint64 elapsedMs);

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
