// The shortlist's rows as one list model: the shown investors, then (while research runs) the
// queued investors' placeholders, then invisible filler rows up to ten. It also keeps which rows
// are ticked and expanded, so that the delegate paints them and expanding changes one row's height.
// New rows are worked into the old ones in place (rows changed, inserted, removed), so the list
// keeps its place and a refresh that changes nothing tells the view nothing.
#pragma once

#include "features/shortlist/ShortlistRowPlan.h"
#include "models/Investor.h"
#include "services/research/InvestorData.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

class ShortlistTableModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class RowKind { Investor, Queued, Filler };
    // A queue longer than this is put in whole rather than merged row by row when people come or go.
    static constexpr qsizetype longestMergedQueue = 10000;

    explicit ShortlistTableModel(QObject *parent = nullptr);

    // Takes these rows, announcing only what differs; the filler rows follow from the counts.
    void setRows(const QList<Investor> &investors, const QList<InvestorData> &queued);
    // setRows() with the investor rows worked out already (on a worker, for a long list); false,
    // changing nothing, when the plan was made against other rows than the ones shown now.
    bool setRows(ShortlistRowPlan investors, const QList<InvestorData> &queued);
    const QList<int> &investorHeights() const { return m_investorHeights; }
    const QList<Investor> &investors() const { return m_investors; }
    const QList<InvestorData> &queued() const { return m_queued; }

    RowKind kind(int row) const;
    const Investor &investorAt(int row) const { return m_investors.at(row); }
    const InvestorData &queuedAt(int row) const { return m_queued.at(row - m_investors.size()); }
    qsizetype fillerCount() const { return m_fillers; }

    void setSelected(const QSet<QString> &profileIds);
    bool isSelected(const QString &profileId) const { return m_selected.contains(profileId); }
    void setExpanded(const QSet<QString> &profileIds);
    const QSet<QString> &expanded() const { return m_expanded; }
    bool isExpanded(const QString &profileId) const { return m_expanded.contains(profileId); }
    void toggleExpanded(const QString &profileId);
    int investorRowHeight(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void expandedChanged();
    // This row is now taller or shorter; its neighbours keep their heights.
    void rowHeightChanged(const QModelIndex &index);

private:
    // How the queued rows become the wanted ones: values taken in place (same people, same
    // places), the block replaced (a long queue), merged row by row, or the whole model reset.
    enum class QueuedChange { Values, Replace, Merge, Reset };

    QueuedChange queuedChangeTo(const QList<InvestorData> &wanted) const;
    void takeQueuedValues(const QList<InvestorData> &wanted);
    void replaceQueuedRows(const QList<InvestorData> &wanted);
    void resetRows(ShortlistRowPlan investors, const QList<InvestorData> &queued);
    void applyInvestorChanges(ShortlistRowPlan investors);
    // Puts the plan's rows first to last in, where the plan has them.
    void insertRun(const ShortlistRowPlan &investors, qsizetype first, qsizetype last);
    // The rows expanded are measured again: the plans measure every row collapsed.
    void measureExpandedRows();
    void mergeQueuedRows(const QList<InvestorData> &wanted);
    void setFillerCount(qsizetype fillers);
    void announceInvestorRows(const QSet<QString> &profileIds);
    int investorRow(const QString &profileId) const;
    int investorHeight(const Investor &investor) const;

    QList<Investor> m_investors;
    // Each investor row's height, measured when the row arrives or changes.
    QList<int> m_investorHeights;
    QList<InvestorData> m_queued;
    qsizetype m_fillers = 0;
    QSet<QString> m_selected;
    QSet<QString> m_expanded;
};
