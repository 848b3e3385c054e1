// One status column of the outreach board: its title with the count badge over a list of
// investor cards (a board card list over the column's model, drawn by the card delegate) that
// marks where a dragged card would land and takes it when it is let go there; over the title or
// the count the header and the place before the first card are marked and the card goes there. Only the part of the column the
// board shows counts: a column scrolled out of the board takes no card.
#pragma once

#include "features/outreach/InvestorProfile.h"

#include <QWidget>

#include <optional>

class BoardColumnModel;
class InvestorCardDelegate;
class QLabel;
class BoardCardList;

class KanbanColumn : public QWidget
{
    Q_OBJECT
public:
    // The usual width; the board narrows or widens its columns to show whole ones (BoardColumnFit).
    static constexpr int columnWidth = 300;

    KanbanColumn(BoardColumnModel *model, InvestorCardDelegate *delegate, QWidget *parent = nullptr);

    BoardColumnModel *model() const { return m_model; }
    BoardCardList *list() const { return m_list; }

    // A card dragged on the board is over a global point: the column marks the header, the card
    // or the end zone under it, or clears its marker when the point is elsewhere; says whether it
    // is over.
    bool markDropTarget(const QPoint &globalPosition);
    bool isHeaderTargeted() const;
    QWidget *header() const { return m_header; }
    // A card let go at a global point: moves it here when the point is over this column.
    bool dropCard(const QString &investorId, const QPoint &globalPosition);
    void clearDropTarget();

Q_SIGNALS:
    void investorSelected(const InvestorProfile &investor);
    void cardDragMoved(const QPoint &globalPosition);
    void cardDropped(const QString &investorId, const QPoint &globalPosition);
    void cardDragCancelled();

private:
    void refreshCount();
    void setHeaderTargeted(bool targeted);
    // The global point in the part, when the board shows the part there.
    static std::optional<QPoint> visiblePoint(const QWidget *part, const QPoint &globalPosition);

    BoardColumnModel *m_model;
    BoardCardList *m_list;
    QWidget *m_header;
    QLabel *m_count;
};
