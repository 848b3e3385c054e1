// One column of the outreach board as a list model over the board's investors: the cards whose
// board status is the column's key, dragged out as their id in "text/plain" and dropped in to
// move an investor to this column (just before the card it lands on, or at the end).
#pragma once

#include "features/outreach/BoardColumns.h"

#include <QAbstractListModel>
#include <QPointer>

class InvestorOutreachViewModel;

class BoardColumnModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { InvestorIdRole = Qt::UserRole + 1 };

    BoardColumnModel(InvestorOutreachViewModel *viewModel, BoardColumn column, QObject *parent = nullptr);

    const BoardColumn &column() const { return m_column; }
    const InvestorProfile &investorAt(int row) const { return m_investors.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;

    // The move of a drop: the id and the card it lands on (nothing: the end of the column).
    void dropInvestor(const QString &investorId, std::optional<qint64> cardPosition);

private:
    void reload();

    QPointer<InvestorOutreachViewModel> m_viewModel;
    BoardColumn m_column;
    QList<InvestorProfile> m_investors;
};
