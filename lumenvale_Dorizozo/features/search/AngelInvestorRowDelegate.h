// Paints each investor row of the search table from its cells and turns clicks into the row's
// actions: the shortlist button, the expand buttons and the LinkedIn link act alone; a click
// anywhere else opens the investor's detail sheet.
#pragma once

#include "features/search/InvestorRowGeometry.h"

#include <QStyledItemDelegate>

class ExploreInvestorsScreenViewModel;

class AngelInvestorRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit AngelInvestorRowDelegate(ExploreInvestorsScreenViewModel *screen, const QFont &base, QObject *parent = nullptr);

    InvestorRowGeometry geometryFor(int row, const QRectF &rect) const;
    double rowHeight(int row) const;
    double collapsedRowHeight() const { return InvestorRowGeometry::collapsedHeight(m_fonts); }
    // What a click at point (in the row's coordinates) does; runs it.
    InvestorRowGeometry::Hit click(int row, const QRectF &rect, const QPointF &point);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index) override;

private:
    void paintRow(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry, bool hovered, bool adding) const;
    void paintShortlistButton(QPainter &painter, const InvestorRowCells &cells, const QRectF &button, bool adding) const;
    void paintNameCell(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry) const;
    void paintTextCells(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry) const;
    void paintFitCell(QPainter &painter, const InvestorRowCells &cells, const QRectF &cell) const;
    void paintReasoningCell(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry) const;
    void paintExpandButton(QPainter &painter, const QRectF &button, bool expanded) const;
    void paintCentredText(QPainter &painter, const QRectF &cell, const QString &text, const QColor &color) const;

    ExploreInvestorsScreenViewModel *m_screen;
    InvestorRowGeometry::Fonts m_fonts;
};
