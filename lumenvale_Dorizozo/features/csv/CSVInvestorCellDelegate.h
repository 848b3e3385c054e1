// Paints the cells of the imported investor table on its dark ground: the remove symbol, the
// link with its symbol (grey when it cannot be opened) and the research texts, muted and in
// italics where research is still missing.
#pragma once

#include <QStyledItemDelegate>

class CSVInvestorCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintRemove(QPainter *painter, const QRect &cell, qreal devicePixelRatio) const;
    void paintLink(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};
