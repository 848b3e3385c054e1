#include "features/outreach/KanbanColumn.h"

#include "features/outreach/BoardCardList.h"
#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/InvestorCardDelegate.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

KanbanColumn::KanbanColumn(BoardColumnModel *model, InvestorCardDelegate *delegate, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_list(new BoardCardList(this))
    , m_count(TextStyle::label(QString(), 13, QFont::Normal, Palette::steelGray(), this))
{
    setObjectName(QStringLiteral("kanbanColumn_%1").arg(model->column().key));
    setFixedWidth(columnWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(10, 0, 10, 0);
    auto *title = TextStyle::label(model->column().title, 15, QFont::DemiBold, Palette::inkBlack(), this);
    title->setObjectName(QStringLiteral("kanbanColumnTitle"));
    m_count->setObjectName(QStringLiteral("kanbanColumnCount"));
    m_count->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 3px 8px; }").arg(Palette::paleGray().name()));
    header->addWidget(title);
    header->addWidget(m_count);
    header->addStretch(1);
    layout->addLayout(header);

    m_list->setObjectName(QStringLiteral("kanbanColumnList"));
    m_list->setModel(model);
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAcceptDrops(true);
    m_list->setDropIndicatorShown(true);
    m_list->setDragDropMode(QAbstractItemView::DropOnly);
    m_list->setDefaultDropAction(Qt::CopyAction);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_list, 1);

    connect(m_list, &BoardCardList::cardClicked, this, [this](int row) { Q_EMIT investorSelected(m_model->investorAt(row)); });
    connect(m_list, &BoardCardList::cardDragMoved, this, &KanbanColumn::cardDragMoved);
    connect(m_list, &BoardCardList::cardDropped, this, &KanbanColumn::cardDropped);
    connect(m_list, &BoardCardList::cardDragCancelled, this, &KanbanColumn::cardDragCancelled);
    connect(model, &QAbstractItemModel::modelReset, this, &KanbanColumn::refreshCount);
    refreshCount();
}

void KanbanColumn::refreshCount()
{
    m_count->setText(QString::number(m_model->rowCount()));
}

std::optional<QPoint> KanbanColumn::visibleListPoint(const QPoint &globalPosition) const
{
    // Each ancestor clips the list: a point outside any of them shows something else there.
    for (const QWidget *widget = m_list->viewport(); widget; widget = widget->parentWidget()) {
        if (!widget->rect().contains(widget->mapFromGlobal(globalPosition)))
            return std::nullopt;
        if (widget->isWindow())
            break;
    }
    return m_list->viewport()->mapFromGlobal(globalPosition);
}

bool KanbanColumn::markDropTarget(const QPoint &globalPosition)
{
    const std::optional<QPoint> point = visibleListPoint(globalPosition);
    if (!point) {
        clearDropTarget();
        return false;
    }
    const std::optional<int> row = m_list->targetRowAt(*point);
    m_list->setDropTarget(row, !row);
    return true;
}

bool KanbanColumn::dropCard(const QString &investorId, const QPoint &globalPosition)
{
    const std::optional<QPoint> point = visibleListPoint(globalPosition);
    const std::optional<int> row = point ? m_list->targetRowAt(*point) : std::nullopt;
    clearDropTarget();
    if (!point || investorId.isEmpty())
        return false;
    m_model->dropInvestor(investorId, row ? std::optional<qint64>(*row) : std::nullopt);
    return true;
}

void KanbanColumn::clearDropTarget()
{
    m_list->setDropTarget(std::nullopt, false);
}
