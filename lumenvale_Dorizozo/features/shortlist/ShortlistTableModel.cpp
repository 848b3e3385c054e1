#include "features/shortlist/ShortlistTableModel.h"

#include "features/shortlist/InvestorRowView.h"
#include "features/shortlist/RowMergeKeys.h"
#include "features/shortlist/ShortlistStates.h"
#include "platform/BackgroundRelease.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

QString queuedKey(const InvestorData &queued)
{
    return queued.linkedinLink;
}

bool queuedMergeable(const QList<InvestorData> &rows, const QList<InvestorData> &wanted)
{
    const std::optional<QHash<QString, qsizetype>> wantedPositions = RowMergeKeys::positionsByKey(wanted, &queuedKey);
    return wantedPositions && RowMergeKeys::keptInOrder(rows, *wantedPositions, &queuedKey);
}

// Whether both lists hold the same people in the same places (their values may differ). The
// links of a list copied from the other share their text, which is told without reading it.
bool sameQueuedKeys(const QList<InvestorData> &rows, const QList<InvestorData> &wanted)
{
    if (rows.size() != wanted.size())
        return false;
    if (rows.constData() == wanted.constData())
        return true;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QString &shown = rows.at(row).linkedinLink;
        const QString &asked = wanted.at(row).linkedinLink;
        if (shown.constData() != asked.constData() && shown != asked)
            return false;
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
    setRows(ShortlistRowPlan::of(m_investors, m_investorHeights, investors), queued);
}

bool ShortlistTableModel::setRows(ShortlistRowPlan investors, const QList<InvestorData> &queued)
{
    if (!investors.isFor(m_investors, m_investorHeights))
        return false;
    // Held only here from now on, the shown rows change in place rather than being copied first.
    investors.shown = {};
    investors.shownHeights = {};
    const QueuedChange queuedChange = queuedChangeTo(queued);
    if (investors.reset || queuedChange == QueuedChange::Reset) {
        resetRows(std::move(investors), queued);
        return true;
    }
    applyInvestorChanges(std::move(investors));
    switch (queuedChange) {
    case QueuedChange::Values:
        takeQueuedValues(queued);
        break;
    case QueuedChange::Replace:
        replaceQueuedRows(queued);
        break;
    case QueuedChange::Merge:
        mergeQueuedRows(queued);
        break;
    case QueuedChange::Reset:
        break;
    }
    setFillerCount(ShortlistStates::fillerRows(m_investors.size() + m_queued.size()));
    return true;
}

ShortlistTableModel::QueuedChange ShortlistTableModel::queuedChangeTo(const QList<InvestorData> &wanted) const
{
    // The queue's own list handed again (it is shared, not copied) or the same people: no row
    // comes or goes, a walk of the two lists tells which ones changed.
    if (sameQueuedKeys(m_queued, wanted))
        return QueuedChange::Values;
    // A long queue is put in whole rather than merged: looking every row up in the other list
    // held the window for seconds at 200,000 queued people.
    if (m_queued.size() > longestMergedQueue || wanted.size() > longestMergedQueue)
        return QueuedChange::Replace;
    return queuedMergeable(m_queued, wanted) ? QueuedChange::Merge : QueuedChange::Reset;
}

void ShortlistTableModel::takeQueuedValues(const QList<InvestorData> &wanted)
{
    if (m_queued.constData() == wanted.constData())
        return;
    // Held the way the list handed in is from now on (shared, not copied), so the next time the
    // same list comes it is told at once.
    QList<InvestorData> before = std::exchange(m_queued, wanted);
    const int offset = static_cast<int>(m_investors.size());
    // Changed rows are announced in runs, so a queue whose every status moved sends one signal.
    for (qsizetype first = 0; first < m_queued.size(); ++first) {
        if (before.at(first) == m_queued.at(first))
            continue;
        qsizetype last = first;
        while (last + 1 < m_queued.size() && !(before.at(last + 1) == m_queued.at(last + 1)))
            ++last;
        Q_EMIT dataChanged(index(offset + int(first)), index(offset + int(last)));
        first = last;
    }
    releaseInBackground(std::move(before));
}

void ShortlistTableModel::replaceQueuedRows(const QList<InvestorData> &wanted)
{
    const int offset = static_cast<int>(m_investors.size());
    if (!m_queued.isEmpty()) {
        beginRemoveRows({}, offset, offset + int(m_queued.size()) - 1);
        releaseInBackground(std::exchange(m_queued, {}));
        endRemoveRows();
    }
    if (wanted.isEmpty())
        return;
    beginInsertRows({}, offset, offset + int(wanted.size()) - 1);
    m_queued = wanted;
    endInsertRows();
}

void ShortlistTableModel::resetRows(ShortlistRowPlan investors, const QList<InvestorData> &queued)
{
    beginResetModel();
    // The rows replaced may be held by nothing else: they are freed on a worker.
    releaseInBackground(std::exchange(m_investors, std::move(investors.rows)));
    m_investorHeights = std::move(investors.heights);
    measureExpandedRows();
    m_queued = queued;
    m_fillers = ShortlistStates::fillerRows(m_investors.size() + queued.size());
    endResetModel();
}

void ShortlistTableModel::applyInvestorChanges(ShortlistRowPlan investors)
{
    for (const auto &[first, last] : std::as_const(investors.removed)) {
        beginRemoveRows({}, int(first), int(last));
        m_investors.remove(first, last - first + 1);
        m_investorHeights.remove(first, last - first + 1);
        endRemoveRows();
    }
    for (const auto &[first, last] : std::as_const(investors.inserted)) {
        beginInsertRows({}, int(first), int(last));
        insertRun(investors, first, last);
        endInsertRows();
    }
    // The same people in the same order now: the new values are taken whole.
    const QList<int> heightsBefore = m_investorHeights;
    releaseInBackground(std::exchange(m_investors, std::move(investors.rows)));
    m_investorHeights = std::move(investors.heights);
    for (const auto &[first, last] : std::as_const(investors.inserted)) {
        for (qsizetype row = first; row <= last; ++row) {
            if (isExpanded(m_investors.at(row).supabaseId()))
                m_investorHeights[row] = investorHeight(m_investors.at(row));
        }
    }
    for (const qsizetype row : std::as_const(investors.changed)) {
        if (isExpanded(m_investors.at(row).supabaseId()))
            m_investorHeights[row] = investorHeight(m_investors.at(row));
        const QModelIndex changedIndex = index(int(row));
        Q_EMIT dataChanged(changedIndex, changedIndex);
        if (m_investorHeights.at(row) != heightsBefore.at(row))
            Q_EMIT rowHeightChanged(changedIndex);
    }
}

void ShortlistTableModel::insertRun(const ShortlistRowPlan &investors, qsizetype first, qsizetype last)
{
    // The rows below move once for the whole run: row by row, a long merge held the window.
    const qsizetype count = last - first + 1;
    m_investors.insert(first, count, investors.rows.at(first));
    std::copy(investors.rows.cbegin() + first + 1, investors.rows.cbegin() + last + 1, m_investors.begin() + first + 1);
    m_investorHeights.insert(first, count, 0);
    std::copy(investors.heights.cbegin() + first, investors.heights.cbegin() + last + 1, m_investorHeights.begin() + first);
}

void ShortlistTableModel::measureExpandedRows()
{
    if (m_expanded.isEmpty())
        return;
    for (qsizetype row = 0; row < m_investors.size(); ++row) {
        if (isExpanded(m_investors.at(row).supabaseId()))
            m_investorHeights[row] = investorHeight(m_investors.at(row));
    }
}

void ShortlistTableModel::mergeQueuedRows(const QList<InvestorData> &wanted)
{
    const int offset = static_cast<int>(m_investors.size());
    QSet<QString> wantedKeys;
    wantedKeys.reserve(wanted.size());
    for (const InvestorData &row : wanted)
        wantedKeys.insert(queuedKey(row));
    // Gone rows leave in runs, from the bottom up so the positions above stay true.
    for (qsizetype last = m_queued.size() - 1; last >= 0; --last) {
        if (wantedKeys.contains(queuedKey(m_queued.at(last))))
            continue;
        qsizetype first = last;
        while (first > 0 && !wantedKeys.contains(queuedKey(m_queued.at(first - 1))))
            --first;
        beginRemoveRows({}, offset + int(first), offset + int(last));
        m_queued.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
    // What is left stands in the wanted order: new rows go in between, kept rows take the new values.
    qsizetype position = 0;
    for (qsizetype next = 0; next < wanted.size();) {
        if (position < m_queued.size() && queuedKey(m_queued.at(position)) == queuedKey(wanted.at(next))) {
            const bool changed = !(m_queued.at(position) == wanted.at(next));
            m_queued[position] = wanted.at(next);
            if (changed)
                Q_EMIT dataChanged(index(offset + int(position)), index(offset + int(position)));
            ++position;
            ++next;
            continue;
        }
        qsizetype end = next;
        while (end < wanted.size() && (position >= m_queued.size() || queuedKey(m_queued.at(position)) != queuedKey(wanted.at(end))))
            ++end;
        beginInsertRows({}, offset + int(position), offset + int(position + end - next - 1));
        for (qsizetype added = next; added < end; ++added)
            m_queued.insert(position + added - next, wanted.at(added));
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
