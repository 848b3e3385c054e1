/*
 * Holds the investors and their fits for a dashboard table, with the investor rows first and the
 * blank placeholder rows after them. Rows and fits arrive separately, through setRows and
 * setMatches, and meet when matchAt looks up a row's investor by the upper-case text of its id. A
 * placeholder row has no investor, so its text is empty and it has no fit.
 */
#include "features/dashboard/DashboardInvestorTableModel.h"

#include "models/PersonName.h"
#include "models/UuidText.h"

DashboardInvestorTableModel::DashboardInvestorTableModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DashboardInvestorTableModel::setRows(const QList<AngelInvestor> &investors, int placeholders)
{
    beginResetModel();
    m_investors = investors;
    m_placeholders = std::max(placeholders, 0);
    endResetModel();
}

void DashboardInvestorTableModel::setMatches(const QHash<QString, MatchedInvestorData> &matches, bool matchingRuns)
{
    m_matches = matches;
    m_matchingRuns = matchingRuns;
    // New fits leave the row count alone, so a data change is enough and no reset is needed. An
    // empty table has no row to name in the signal.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

int DashboardInvestorTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_investors.size()) + m_placeholders;
}

QVariant DashboardInvestorTableModel::data(const QModelIndex &index, int role) const
{
    const AngelInvestor *investor = investorAt(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return investor ? PersonName::shown(investor->name, investor->linkedin.value_or(QString())) : QString();
    return {};
}

const AngelInvestor *DashboardInvestorTableModel::investorAt(int row) const
{
    if (row < 0 || row >= m_investors.size())
        return nullptr;
    return &m_investors[row];
}

std::optional<MatchedInvestorData> DashboardInvestorTableModel::matchAt(int row) const
{
    const AngelInvestor *investor = investorAt(row);
    if (!investor)
        return std::nullopt;
    const auto found = m_matches.constFind(UuidText::upper(investor->id));
    if (found == m_matches.cend())
        return std::nullopt;
    return *found;
}
