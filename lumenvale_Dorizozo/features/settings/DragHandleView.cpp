/*
 * Moves a window by dragging, leaving the work to the window system where it can. Otherwise the
 * press stores the target and the pointer's offset, moves apply that offset, and the release ends
 * the drag.
 */
#include "features/settings/DragHandleView.h"

#include <QMouseEvent>
#include <QWindow>

DragHandleView::DragHandleView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dragHandle"));
    setFixedSize(40, 40);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::OpenHandCursor);
}

QWidget *DragHandleView::movedWindow() const
{
    QWidget *sheet = window();
    return sheet->parentWidget() ? sheet->parentWidget()->window() : sheet;
}

void DragHandleView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QWidget *target = movedWindow();
    QWindow *handle = target->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_dragged = target;
    // With the pointer at (300, 200) and the window at (250, 180), the offset is (50, 20);
    // subtracting it on each move keeps the grabbed point under the pointer.
    m_pressOffset = event->globalPosition().toPoint() - target->pos();
}

void DragHandleView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragged)
        m_dragged->move(event->globalPosition().toPoint() - m_pressOffset);
}

void DragHandleView::mouseReleaseEvent(QMouseEvent *)
{
    m_dragged = nullptr;
}
