// Draws the short list's research rows: a researched investor (name, headline, location, fit
// badge, reason to contact), the shimmering placeholder of an investor still being researched
// (DashboardShortListSkeletonRow) and the greyed row of one research found no profile for
// (ProfileNoLongerAvailableRow). All three stand on the columns of the research header above
// them. The LinkedIn mark of the last two opens the investor's link.
#pragma once

#include <QStyledItemDelegate>
#include <QUrl>

#include <functional>
#include <optional>

class Investor;

class ShortListRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 84;
    static constexpr int rowSpacing = 6;
    static constexpr int inset = 8;

    // The researched row's badge: score = fit x 100 cut toward zero, a match from 65; none below 0.
    struct Fit
    {
        qint64 score = 0;
        bool isMatch = false;
    };
    static std::optional<Fit> researchedFit(const std::optional<double> &finalSimilarityScore);
    // The fit and reason cells of a researched row, as step two and the CRM table draw them: a
    // row with the founder's own messages holds no fit and says so, whatever score it stores.
    static void paintFitAndReason(QPainter *painter, const QRect &fitCell, const QRect &reasonCell, const Investor &investor);
    // The shimmer band's offset, -1 to 1 every 1.5 s, in units of 400 points.
    static double shimmerOffsetAt(qint64 elapsedMs);

    explicit ShortListRowDelegate(QObject *parent = nullptr);
    void setLinkOpener(std::function<void(const QUrl &)> opener) { m_openLink = std::move(opener); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override;

    // Where the LinkedIn mark of a placeholder or unavailable row sits.
    static QRect linkMarkRect(const QRect &itemRect);

private:
    std::function<void(const QUrl &)> m_openLink;
};
