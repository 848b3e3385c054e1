// Paints each investor row of the search table from its cells and turns clicks into the row's
// actions: the shortlist button, the expand buttons and the LinkedIn link act alone; a click
// anywhere else opens the investor's detail sheet. Rows are drawn once into pictures kept between
// frames; the matching cards go over them from one shared picture per frame, drawn over a shared
// picture of their still layer.
#pragma once

#include "features/search/InvestorRowGeometry.h"
#include "features/search/InvestorRowPictures.h"

#include <QRegion>
#include <QStyledItemDelegate>

#include <optional>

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

    // What of the row drawn in rect changes with the matching animation: the cards' moving
    // parts on a clock tick, the whole cards when the aspect advances; the two matching columns
    // while the row has no picture yet.
    QRegion animatedParts(int row, const QRect &rect, bool wholeCards);
    // The data of rows first..last changed, or of every row: their pictures are drawn again.
    void forgetRows(int first, int last);
    void forgetAllRows();
    int pictureCount() const { return m_pictures.count(); }
    // Paint events of this viewport start a frame: every card the frame paints shows the clock
    // time it started at.
    void followFramesOf(QWidget *viewport);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<InvestorRowPictures::Look> pictureLook(const QPainter &painter, const QStyleOptionViewItem &option, const QUuid &id) const;
    InvestorRowPictures::Picture drawPicture(int row, const InvestorRowPictures::Look &look) const;
    void paintCardFromPicture(QPainter &painter, const QRectF &card, const InvestorRowPictures::Look &look) const;
    QPixmap drawCardPicture(const InvestorRowPictures::CardLook &look, const QSize &size) const;
    QPixmap drawFramePicture(const InvestorRowPictures::FrameLook &look, const QPixmap &still) const;
    // Everything but the matching cards.
    void paintStill(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry, bool hovered, bool adding) const;
    static QList<QRectF> cardsOf(const InvestorRowCells &cells, const InvestorRowGeometry &geometry);
    // The whole pixels a card and its shadow cover.
    static QRect cardArea(const QRectF &card);
    void paintShortlistButton(QPainter &painter, const InvestorRowCells &cells, const QRectF &button, bool adding) const;
    void paintNameCell(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry) const;
    void paintTextCells(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry) const;
    void paintFitCell(QPainter &painter, const InvestorRowCells &cells, const QRectF &cell) const;
    void paintReasoningCell(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry) const;
    void paintExpandButton(QPainter &painter, const QRectF &button, bool expanded) const;
    void paintCentredText(QPainter &painter, const QRectF &cell, const QString &text, const QColor &color) const;

    ExploreInvestorsScreenViewModel *m_screen;
    InvestorRowGeometry::Fonts m_fonts;
    mutable InvestorRowPictures m_pictures;
    QWidget *m_framedViewport = nullptr;
    std::optional<qint64> m_frameMs;
};
