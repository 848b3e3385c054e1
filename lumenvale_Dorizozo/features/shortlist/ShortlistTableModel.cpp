#include "features/shortlist/ShortlistTableModel.h"

#include "features/shortlist/InvestorRowView.h"
#include "features/shortlist/ShortlistStates.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <type_traits>

namespace {

QString rowKey(const Investor &investor)
{
    return investor.supabaseId();
}

QString rowKey(const InvestorData &queued)
{
    return queued.linkedinLink;
}

bool sameRow(const Investor &shown, const Investor &wanted)
{
    return shown.hasSameValues(wanted);
}

bool sameRow(const InvestorData &shown, const InvestorData &wanted)
{
    return shown == wanted;
}

// Where each row's key stands, or nothing when two rows share a key.
template<typename Row>
std::optional<QHash<QString, qsizetype>> positionsByKey(const QList<Row> &rows)
{
    QHash<QString, qsizetype> positions;
    positions.reserve(rows.size());
    for (qsizetype position = 0; position < rows.size(); ++position) {
        const QString key = rowKey(rows.at(position));
        if (positions.contains(key))
            return std::nullopt;
        positions.insert(key, position);
    }
    return positions;
}

// The rows can be merged in place when keys are unique and the rows both lists hold stand in
// the same order in each: the merge then only removes, inserts and changes rows.
template<typename Row>
bool mergeable(const QList<Row> &rows, const QList<Row> &wanted)
{
    const std::optional<QHash<QString, qsizetype>> wantedPositions = positionsByKey(wanted);
    if (!wantedPositions || !positionsByKey(rows))
        return false;
    qsizetype previous = -1;
    for (const Row &row : rows) {
        const auto found = wantedPositions->constFind(rowKey(row));
        if (found == wantedPositions->cend())
            continue;
        if (found.value() < previous)
            return false;
        previous = found.value();
    }
    return true;
}

} // namespace

ShortlistTableModel::ShortlistTableModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ShortlistTableModel::setRows(const QList<Investor> &investors, const QList<InvestorData> &queued)
{
    if (!mergeable(m_investors, investors) || !mergeable(m_queued, queued)) {
        resetRows(investors, queued);
        return;
    }
    mergeRows(m_investors, investors, 0, [](const Investor &shown, const Investor &wanted) { return sameRow(shown, wanted); });
    mergeRows(m_queued, queued, static_cast<int>(m_investors.size()),
              [](const InvestorData &shown, const InvestorData &wanted) { return sameRow(shown, wanted); });
    setFillerCount(ShortlistStates::fillerRows(investors.size() + queued.size()));
}

void ShortlistTableModel::resetRows(const QList<Investor> &investors, const QList<InvestorData> &queued)
{
    beginResetModel();
    m_investors = investors;
    m_investorHeights.clear();
    m_investorHeights.reserve(investors.size());
    for (const Investor &investor : investors)
        m_investorHeights.append(investorHeight(investor));
    m_queued = queued;
    m_fillers = ShortlistStates::fillerRows(investors.size() + queued.size());
    endResetModel();
}

template<typename Row, typename Same>
void ShortlistTableModel::mergeRows(QList<Row> &rows, const QList<Row> &wanted, int offset, Same same)
{
    constexpr bool investorRows = std::is_same_v<Row, Investor>;
    QSet<QString> wantedKeys;
    wantedKeys.reserve(wanted.size());
    for (const Row &row : wanted)
        wantedKeys.insert(rowKey(row));
    // Gone rows leave in runs, from the bottom up so the positions above stay true.
    for (qsizetype last = rows.size() - 1; last >= 0; --last) {
        if (wantedKeys.contains(rowKey(rows.at(last))))
            continue;
        qsizetype first = last;
        while (first > 0 && !wantedKeys.contains(rowKey(rows.at(first - 1))))
            --first;
        beginRemoveRows({}, offset + int(first), offset + int(last));
        rows.remove(first, last - first + 1);
        if constexpr (investorRows)
            m_investorHeights.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
    // What is left stands in the wanted order: new rows go in between, kept rows take the new values.
    qsizetype position = 0;
    for (qsizetype next = 0; next < wanted.size();) {
        if (position < rows.size() && rowKey(rows.at(position)) == rowKey(wanted.at(next))) {
            const bool changed = !same(rows.at(position), wanted.at(next));
            rows[position] = wanted.at(next);
            if (changed) {
                const QModelIndex changedIndex = index(offset + int(position));
                bool taller = false;
                if constexpr (investorRows) {
                    const int height = investorHeight(rows.at(position));
                    taller = height != m_investorHeights.at(position);
                    m_investorHeights[position] = height;
                }
                Q_EMIT dataChanged(changedIndex, changedIndex);
                if (taller)
                    Q_EMIT rowHeightChanged(changedIndex);
            }
            ++position;
            ++next;
            continue;
        }
        qsizetype end = next;
        while (end < wanted.size() && (position >= rows.size() || rowKey(rows.at(position)) != rowKey(wanted.at(end))))
            ++end;
        beginInsertRows({}, offset + int(position), offset + int(position + end - next - 1));
        for (qsizetype added = next; added < end; ++added) {
            rows.insert(position + added - next, wanted.at(added));
            if constexpr (investorRows)
                m_investorHeights.insert(position + added - next, investorHeight(wanted.at(added)));
        }
        endInsertRows();
        position += end - next;
        next = end;
    }
}

void ShortlistTableModel::setFillerCount(qsizetype fillers)
{
    const int first = static_cast<int>(m_investors.size() + m_queued.size());
    if (fillers > m_fillers) {
        beginInsertRows({}, first + int(m_fillers), first + int(fillers) - 1);
        m_fillers = fillers;
        endInsertRows();
    } else if (fillers < m_fillers) {
        beginRemoveRows({}, first + int(fillers), first + int(m_fillers) - 1);
        m_fillers = fillers;
        endRemoveRows();
    }
}

ShortlistTableModel::RowKind ShortlistTableModel::kind(int row) const
{
    if (row < m_investors.size())
        return RowKind::Investor;
    if (row < m_investors.size() + m_queued.size())
        return RowKind::Queued;
    return RowKind::Filler;
}

int ShortlistTableModel::investorRow(const QString &profileId) const
{
    const auto found = std::find_if(m_investors.cbegin(), m_investors.cend(), [&](const Investor &investor) { return investor.supabaseId() == profileId; });
    return found == m_investors.cend() ? -1 : static_cast<int>(found - m_investors.cbegin());
}

int ShortlistTableModel::investorHeight(const Investor &investor) const
{
    return InvestorRowView::height(investor, isExpanded(investor.supabaseId()));
}

int ShortlistTableModel::investorRowHeight(int row) const
{
    return m_investorHeights.at(row);
}

void ShortlistTableModel::announceInvestorRows(const QSet<QString> &profileIds)
{
    for (const QString &profileId : profileIds) {
        const int row = investorRow(profileId);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
    }
}

void ShortlistTableModel::setSelected(const QSet<QString> &profileIds)
{
    if (profileIds == m_selected)
        return;
    const QSet<QString> changed = (profileIds - m_selected) | (m_selected - profileIds);
    m_selected = profileIds;
    announceInvestorRows(changed);
}

void ShortlistTableModel::setExpanded(const QSet<QString> &profileIds)
{
    if (profileIds == m_expanded)
        return;
    const QSet<QString> changed = (profileIds - m_expanded) | (m_expanded - profileIds);
    m_expanded = profileIds;
    for (const QString &profileId : changed) {
        const int row = investorRow(profileId);
        if (row < 0)
            continue;
        m_investorHeights[row] = investorHeight(m_investors.at(row));
        Q_EMIT dataChanged(index(row), index(row));
        Q_EMIT rowHeightChanged(index(row));
    }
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
