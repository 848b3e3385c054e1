#include "features/outreach/KanbanColumn.h"

#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/InvestorCardDelegate.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

KanbanColumn::KanbanColumn(BoardColumnModel *model, InvestorCardDelegate *delegate, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_list(new QListView(this))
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
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setDragEnabled(true);
    m_list->setAcceptDrops(true);
    m_list->setDropIndicatorShown(true);
    m_list->setDragDropMode(QAbstractItemView::DragDrop);
    m_list->setDefaultDropAction(Qt::CopyAction);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_list, 1);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT investorSelected(m_model->investorAt(index.row()));
    });
    connect(model, &QAbstractItemModel::modelReset, this, &KanbanColumn::refreshCount);
    refreshCount();
}

void KanbanColumn::refreshCount()
{
    m_count->setText(QString::number(m_model->rowCount()));
}
