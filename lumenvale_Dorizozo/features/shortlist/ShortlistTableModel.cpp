#include "features/shortlist/ShortlistTableModel.h"

#include "features/shortlist/ShortlistStates.h"

ShortlistTableModel::ShortlistTableModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ShortlistTableModel::setRows(const QList<Investor> &investors, const QList<InvestorData> &queued)
{
    beginResetModel();
    m_investors = investors;
    m_queued = queued;
    m_fillers = ShortlistStates::fillerRows(investors.size() + queued.size());
    endResetModel();
}

ShortlistTableModel::RowKind ShortlistTableModel::kind(int row) const
{
    if (row < m_investors.size())
        return RowKind::Investor;
    if (row < m_investors.size() + m_queued.size())
        return RowKind::Queued;
    return RowKind::Filler;
}

void ShortlistTableModel::announceInvestorRows()
{
    if (!m_investors.isEmpty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(m_investors.size()) - 1));
}

void ShortlistTableModel::setSelected(const QSet<QString> &profileIds)
{
    m_selected = profileIds;
    announceInvestorRows();
}

void ShortlistTableModel::setExpanded(const QSet<QString> &profileIds)
{
    m_expanded = profileIds;
    // Heights change: the view lays its rows out again.
    Q_EMIT layoutChanged();
    Q_EMIT expandedChanged();
}

void ShortlistTableModel::toggleExpanded(const QString &profileId)
{
    QSet<QString> expanded = m_expanded;
    if (!expanded.remove(profileId))
        expanded.insert(profileId);
    setExpanded(expanded);
}

int ShortlistTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_investors.size() + m_queued.size() + m_fillers);
}

QVariant ShortlistTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    switch (kind(index.row())) {
    case RowKind::Investor:
        return investorAt(index.row()).name;
    case RowKind::Queued:
        return queuedAt(index.row()).linkedinLink;
    case RowKind::Filler:
        break;
    }
    return {};
}
