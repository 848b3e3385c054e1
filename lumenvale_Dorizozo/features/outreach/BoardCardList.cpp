#include "features/outreach/BoardCardList.h"

#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/InvestorCardDelegate.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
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

BoardCardList::~BoardCardList()
{
    // The picture lives on the window, which outlives the list.
    if (m_dragging)
        endDrag();
    qApp->removeEventFilter(this);
}

QWidget *BoardCardList::dragPicture() const
{
    return m_dragPicture;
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
    // A press while a card is still carried means its release never came here: it goes back.
    if (m_dragging)
        cancelDrag();
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() ? std::optional<int>(index.row()) : std::nullopt;
    m_pressPoint = event->position().toPoint();
    m_dragCancelled = false;
    // Until the press ends, whatever takes the pointer from the list ends it (eventFilter).
    if (m_pressedRow)
        qApp->installEventFilter(this);
    event->accept();
}

void BoardCardList::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedRow) {
        QListView::mouseMoveEvent(event);
        return;
    }
    // The button is up although no release came: the press ended elsewhere.
    if (!(event->buttons() & Qt::LeftButton)) {
        abandonPress();
        QListView::mouseMoveEvent(event);
        return;
    }
    if (!m_dragging && !m_dragCancelled && (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        beginDrag();
    if (m_dragging) {
        moveDragPicture(event->globalPosition().toPoint());
        Q_EMIT cardDragMoved(event->globalPosition().toPoint());
    }
    event->accept();
}

void BoardCardList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressedRow) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const int pressed = *std::exchange(m_pressedRow, std::nullopt);
    qApp->removeEventFilter(this);
    if (m_dragging) {
        const QString investorId = m_draggedId;
        endDrag();
        Q_EMIT cardDropped(investorId, event->globalPosition().toPoint());
    } else if (!std::exchange(m_dragCancelled, false)) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index.row() == pressed && !clickOpensLink(pressed, event->position().toPoint()))
            Q_EMIT cardClicked(pressed);
    }
    event->accept();
}

bool BoardCardList::eventFilter(QObject *watched, QEvent *event)
{
    // While a card is carried, Escape anywhere in the application puts it back.
    if (m_dragging && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        cancelDrag();
        return true;
    }
    if (m_pressedRow && pressEndsWith(watched, event))
        abandonPress();
    return QListView::eventFilter(watched, event);
}

bool BoardCardList::pressEndsWith(const QObject *watched, const QEvent *event) const
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // The button went up over a widget that took the pointer from the list (a sheet).
        return qobject_cast<const QWidget *>(watched) && watched != viewport();
    case QEvent::WindowBlocked:
    case QEvent::WindowDeactivate:
        // A modal window opened over the board, or the board's window lost the focus.
        return watched == window();
    case QEvent::ApplicationDeactivate:
        return true;
    default:
        return false;
    }
}

void BoardCardList::abandonPress()
{
    m_pressedRow.reset();
    qApp->removeEventFilter(this);
    if (m_dragging)
        cancelDrag();
}

void BoardCardList::beginDrag()
{
    const QModelIndex index = model()->index(*m_pressedRow, 0);
    m_draggedId = index.data(BoardColumnModel::InvestorIdRole).toString();
    m_dragging = true;
    // The picture shows the card as it looked, before it takes its picked-up look.
    showDragPicture(visualRect(index));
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

void BoardCardList::cancelDrag()
{
    endDrag();
    m_dragCancelled = true;
    m_draggingRow.reset();
    viewport()->update();
    Q_EMIT cardDragCancelled();
}

void BoardCardList::endDrag()
{
    m_dragging = false;
    m_draggedId.clear();
    delete m_dragPicture;
}

void BoardCardList::showDragPicture(const QRect &card)
{
    m_grabOffset = m_pressPoint - card.topLeft();
    m_dragPicture = new QLabel(window());
    m_dragPicture->setObjectName(QStringLiteral("boardDragPicture"));
    m_dragPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragPicture->setPixmap(viewport()->grab(card));
    m_dragPicture->resize(card.size());
    auto *opacity = new QGraphicsOpacityEffect(m_dragPicture);
    opacity->setOpacity(0.9);
    m_dragPicture->setGraphicsEffect(opacity);
    moveDragPicture(viewport()->mapToGlobal(m_pressPoint));
    m_dragPicture->show();
    m_dragPicture->raise();
}

void BoardCardList::moveDragPicture(const QPoint &globalPosition)
{
    if (m_dragPicture)
        m_dragPicture->move(m_dragPicture->parentWidget()->mapFromGlobal(globalPosition) - m_grabOffset);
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
