#include "features/outreach/BoardColumnFit.h"

#include "features/outreach/KanbanColumn.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

BoardColumnFit::BoardColumnFit(QWidget *viewport, QList<KanbanColumn *> columns, int margins, int spacing, QObject *parent)
    : QObject(parent)
    , m_viewport(viewport)
    , m_margins(margins)
    , m_spacing(spacing)
{
    for (KanbanColumn *column : columns)
        m_columns.append(column);
    viewport->installEventFilter(this);
    fit();
}

int BoardColumnFit::columnWidth(int boardWidth, int columnCount, int margins, int spacing)
{
    const int room = boardWidth - margins;
    const int usual = KanbanColumn::columnWidth;
    if (columnCount <= 0 || columnCount * usual + (columnCount - 1) * spacing <= room)
        return usual;
    const int shown = std::clamp((room + spacing) / (narrowestColumn + spacing), 1, columnCount);
    return std::max(narrowestColumn, (room - (shown - 1) * spacing) / shown);
}

void BoardColumnFit::fit()
{
    if (!m_viewport)
        return;
    const int width = columnWidth(m_viewport->width(), int(m_columns.size()), m_margins, m_spacing);
    for (const QPointer<KanbanColumn> &column : std::as_const(m_columns)) {
        if (column && column->width() != width)
            column->setFixedWidth(width);
    }
}

bool BoardColumnFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}
