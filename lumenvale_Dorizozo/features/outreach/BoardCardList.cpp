#include "features/outreach/BoardCardList.h"

#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/InvestorCardDelegate.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <utility>

BoardCardList::BoardCardList(QWidget *parent)
    : QListView(parent)
{
    // The list moves cards itself (see the class comment); the item view's own drag needs a
    // selection, which the board does not have.
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::NoSelection);
}

void BoardCardList::setDropTarget(std::optional<int> row, bool endZone)
{
    if (m_targetRow == row && m_endZoneTargeted == endZone)
        return;
    m_targetRow = row;
    m_endZoneTargeted = endZone;
    viewport()->update();
}

std::optional<int> BoardCardList::targetRowAt(const QPoint &viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (index.isValid())
        return index.row();
    // The shifted card still covers the place it left, so the marker does not flicker.
    if (m_targetRow && visualRect(model()->index(*m_targetRow, 0)).adjusted(0, 0, 0, targetShift).contains(viewportPoint))
        return m_targetRow;
    return std::nullopt;
}

void BoardCardList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() ? std::optional<int>(index.row()) : std::nullopt;
    m_pressPoint = event->position().toPoint();
    event->accept();
}

void BoardCardList::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedRow) {
        QListView::mouseMoveEvent(event);
        return;
    }
    if (!m_dragging && (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        beginDrag();
    if (m_dragging)
        Q_EMIT cardDragMoved(event->globalPosition().toPoint());
    event->accept();
}

void BoardCardList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressedRow) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const int pressed = *std::exchange(m_pressedRow, std::nullopt);
    if (std::exchange(m_dragging, false)) {
        Q_EMIT cardDropped(std::exchange(m_draggedId, QString()), event->globalPosition().toPoint());
    } else {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index.row() == pressed && !clickOpensLink(pressed, event->position().toPoint()))
            Q_EMIT cardClicked(pressed);
    }
    event->accept();
}

void BoardCardList::beginDrag()
{
    const QModelIndex index = model()->index(*m_pressedRow, 0);
    m_draggedId = index.data(BoardColumnModel::InvestorIdRole).toString();
    m_dragging = true;
    m_draggingRow = m_pressedRow;
    viewport()->update();
    // The picked-up look lasts a moment, whether or where the card is let go.
    const int generation = ++m_dragGeneration;
    QTimer::singleShot(DelayScale::scaled(std::chrono::milliseconds(draggingLookMs)), this, [this, generation] {
        if (generation != m_dragGeneration)
            return;
        m_draggingRow.reset();
        viewport()->update();
    });
}

bool BoardCardList::clickOpensLink(int row, const QPoint &point)
{
    auto *delegate = qobject_cast<InvestorCardDelegate *>(itemDelegate());
    const auto *board = qobject_cast<const BoardColumnModel *>(model());
    if (!delegate || !board)
        return false;
    return delegate->openLinkAt(visualRect(model()->index(row, 0)), board->investorAt(row), font(), point);
}

void BoardCardList::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    QPainter painter(viewport());
    // The marked card is drawn once more, above its neighbours.
    if (m_targetRow && *m_targetRow < model()->rowCount()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex index = model()->index(*m_targetRow, 0);
        option.rect = visualRect(index);
        itemDelegate()->paint(&painter, option, index);
    }
    paintEndZone(painter);
}

void BoardCardList::paintEndZone(QPainter &painter)
{
    if (!m_endZoneTargeted)
        return;
    const int rows = model()->rowCount();
    const int top = rows > 0 ? visualRect(model()->index(rows - 1, 0)).bottom() + 1 : 0;
    const QRect zone(0, top, viewport()->width(), endZoneHeight);
    painter.fillRect(QRect(zone.left() + 10, zone.center().y() - 1, zone.width() - 20, 2), Palette::withOpacity(Palette::accentOrange(), 0.3));
}
