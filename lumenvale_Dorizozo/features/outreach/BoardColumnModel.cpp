#include "features/outreach/BoardColumnModel.h"

#include "features/outreach/InvestorOutreachViewModel.h"

#include <QMimeData>

BoardColumnModel::BoardColumnModel(InvestorOutreachViewModel *viewModel, BoardColumn column, QObject *parent)
    : QAbstractListModel(parent)
    , m_viewModel(viewModel)
    , m_column(std::move(column))
{
    connect(viewModel, &InvestorOutreachViewModel::investorsChanged, this, &BoardColumnModel::reload);
    reload();
}

void BoardColumnModel::reload()
{
    beginResetModel();
    m_investors = m_viewModel ? BoardColumns::investorsOf(m_viewModel->investors(), m_column.key) : QList<InvestorProfile>();
    endResetModel();
}

int BoardColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_investors.size());
}

QVariant BoardColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_investors.size())
        return {};
    const InvestorProfile &investor = m_investors.at(index.row());
    if (role == Qt::DisplayRole)
        return investor.name;
    if (role == InvestorIdRole)
        return investor.id;
    return {};
}

Qt::ItemFlags BoardColumnModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList BoardColumnModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData *BoardColumnModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setText(indexes.first().data(InvestorIdRole).toString());
    return data;
}

Qt::DropActions BoardColumnModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions BoardColumnModel::supportedDragActions() const
{
    // The board's own model moves the card; the view must not remove the dragged row itself.
    return Qt::CopyAction;
}

bool BoardColumnModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    return data && data->hasText() && !data->text().isEmpty();
}

bool BoardColumnModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    std::optional<qint64> cardPosition;
    if (parent.isValid())
        cardPosition = parent.row();
    else if (row >= 0 && row < m_investors.size())
        cardPosition = row;
    dropInvestor(data->text(), cardPosition);
    return true;
}

void BoardColumnModel::dropInvestor(const QString &investorId, std::optional<qint64> cardPosition)
{
    if (!m_viewModel)
        return;
    const std::optional<qint64> target = BoardColumns::dropTargetIndex(m_viewModel->investors(), investorId, m_column.key, cardPosition);
    m_viewModel->updateInvestorStatus(investorId, m_column.key, target);
}
