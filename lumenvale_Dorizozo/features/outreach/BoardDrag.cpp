#include "features/outreach/BoardDrag.h"

#include "features/outreach/KanbanColumn.h"
#include "platform/DelayScale.h"

#include <QScrollArea>
#include <QScrollBar>

BoardDrag::BoardDrag(QScrollArea *board, const QList<KanbanColumn *> &columns, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_columns(columns)
{
    m_scrollTimer.setInterval(DelayScale::scaledMs(scrollTickMs));
    connect(&m_scrollTimer, &QTimer::timeout, this, &BoardDrag::scrollOneStep);
    for (KanbanColumn *column : columns) {
        connect(column, &KanbanColumn::cardDragMoved, this, &BoardDrag::follow);
        connect(column, &KanbanColumn::cardDropped, this, &BoardDrag::drop);
        connect(column, &KanbanColumn::cardDragCancelled, this, &BoardDrag::cancel);
    }
}

void BoardDrag::follow(const QPoint &globalPosition)
{
    m_pointer = globalPosition;
    markColumns();
    m_direction = edgeDirection(globalPosition);
    if (m_direction == 0)
        m_scrollTimer.stop();
    else if (!m_scrollTimer.isActive())
        m_scrollTimer.start();
}

void BoardDrag::drop(const QString &investorId, const QPoint &globalPosition)
{
    m_scrollTimer.stop();
    for (KanbanColumn *column : std::as_const(m_columns))
        column->dropCard(investorId, globalPosition);
}

void BoardDrag::cancel()
{
    m_scrollTimer.stop();
    for (KanbanColumn *column : std::as_const(m_columns))
        column->clearDropTarget();
}

void BoardDrag::markColumns()
{
    for (KanbanColumn *column : std::as_const(m_columns))
        column->markDropTarget(m_pointer);
}

void BoardDrag::scrollOneStep()
{
    QScrollBar *bar = m_board->horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before + m_direction * scrollStep);
    if (bar->value() == before) {
        m_scrollTimer.stop();
        return;
    }
    // The columns moved under the resting pointer.
    markColumns();
}

int BoardDrag::edgeDirection(const QPoint &globalPosition) const
{
    const QWidget *viewport = m_board->viewport();
    const QPoint point = viewport->mapFromGlobal(globalPosition);
    if (!viewport->rect().contains(point))
        return 0;
    if (point.x() < edgeZone)
        return -1;
    if (point.x() >= viewport->width() - edgeZone)
        return 1;
    return 0;
}
