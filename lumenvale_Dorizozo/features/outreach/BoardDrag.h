// Carries a card dragged across the outreach board: the visible column under the pointer marks
// where the card would land, the board scrolls sideways while the pointer rests near its left or
// right edge, and the card goes into the column it is let go over. A release outside every
// visible column, or Escape, leaves the card where it was.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QTimer>

class KanbanColumn;
class QScrollArea;

class BoardDrag : public QObject
{
    Q_OBJECT
public:
    static constexpr int edgeZone = 60; // how near the board's edge the pointer scrolls it
    static constexpr int scrollStep = 16;
    static constexpr int scrollTickMs = 16;

    BoardDrag(QScrollArea *board, const QList<KanbanColumn *> &columns, QObject *parent = nullptr);

private:
    void follow(const QPoint &globalPosition);
    void drop(const QString &investorId, const QPoint &globalPosition);
    void cancel();
    void markColumns();
    void scrollOneStep();
    // -1 near the left edge, 1 near the right one, 0 elsewhere or outside the board.
    int edgeDirection(const QPoint &globalPosition) const;

    QScrollArea *m_board;
    QList<KanbanColumn *> m_columns;
    QTimer m_scrollTimer;
    QPoint m_pointer;
    int m_direction = 0;
};
