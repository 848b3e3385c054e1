/*
 * Presents the screen's loaded investors as list rows, reading names and ids from the screen's own
 * list and keeping a row count and an id-to-row map beside it. The screen's signals drive it: a
 * reset rebuilds both, an append extends them, and changes reported by id are turned into row
 * changes through the map. The screen's list must already hold the new investors when reset or
 * append runs.
 */
#include "features/search/InvestorTableModel.h"

#include "features/search/ExploreInvestorsScreenViewModel.h"

InvestorTableModel::InvestorTableModel(ExploreInvestorsScreenViewModel *screen, QObject *parent)
    : QAbstractListModel(parent)
    , m_screen(screen)
{
    connect(screen, &ExploreInvestorsScreenViewModel::investorsReset, this, &InvestorTableModel::reset);
    connect(screen, &ExploreInvestorsScreenViewModel::investorsAppended, this, &InvestorTableModel::append);
    connect(screen, &ExploreInvestorsScreenViewModel::rowsOfInvestorsChanged, this, &InvestorTableModel::rowsOfInvestorsChanged);
    connect(screen, &ExploreInvestorsScreenViewModel::rowsChanged, this, [this] {
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0), index(m_rows - 1));
    });
    reset();
}

int InvestorTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant InvestorTableModel::data(const QModelIndex &index, int role) const
{
    // Checked against the announced row count, not the screen's list, which can already be longer.
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const AngelInvestor &investor = m_screen->model().investors().at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return investor.name;
    if (role == InvestorIdRole)
        return investor.id;
    return {};
}

int InvestorTableModel::rowOf(const QUuid &investorId) const
{
    return m_rowOfInvestor.value(investorId, -1);
}

void InvestorTableModel::reset()
{
    beginResetModel();
    m_rows = m_screen->rowCount();
    m_rowOfInvestor.clear();
    const QList<AngelInvestor> &investors = m_screen->model().investors();
    for (int row = 0; row < m_rows; ++row)
        m_rowOfInvestor.insert(investors.at(row).id, row);
    endResetModel();
}

void InvestorTableModel::append(int first, int last)
{
    beginInsertRows({}, first, last);
    const QList<AngelInvestor> &investors = m_screen->model().investors();
    for (int row = first; row <= last; ++row)
        m_rowOfInvestor.insert(investors.at(row).id, row);
    // The range is inclusive: appending rows 50 to 99 makes 100 rows. The count is set before
    // endInsertRows, when views read it again.
    m_rows = last + 1;
    endInsertRows();
}

void InvestorTableModel::rowsOfInvestorsChanged(const QSet<QUuid> &investorIds)
{
    // Ids that are not loaded give -1 and are skipped.
    for (const QUuid &id : investorIds)
        if (const int row = rowOf(id); row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
}
