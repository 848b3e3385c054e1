#include "features/profile/editors/QABlockBuilderView.h"

#include "features/profile/editors/DashedBorderFrame.h"
#include "features/profile/editors/EditorParts.h"
#include "features/profile/editors/KeyedCardColumn.h"
#include "features/profile/editors/ListMoves.h"
#include "features/profile/editors/QABlockView.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QABlockBuilderView::QABlockBuilderView(const QString &title, const QList<QABlock> &blocks, QWidget *parent)
    : QWidget(parent)
    , m_blocks(blocks)
    , m_cards(nullptr)
{
    setObjectName(QStringLiteral("qaBlockBuilder"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new DashedBorderFrame(12, Qt::transparent, this);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(TextStyle::label(title, 14, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), frame));

    auto *column = new QVBoxLayout;
    column->setContentsMargins(8, 16, 8, 8);
    column->setSpacing(12);
    m_cards = new KeyedCardColumn(12, [this](const QUuid &id, qsizetype) {
        const bool isNew = !m_newlyAddedBlockId.isNull() && id == m_newlyAddedBlockId;
        m_newlyAddedBlockId = QUuid();
        auto *card = new QABlockView(m_blocks.at(ListMoves::indexOfId(m_blocks, id)), isNew, m_cards);
        connect(card, &QABlockView::blockEdited, this, [this](const QABlock &edited) {
            const qsizetype index = ListMoves::indexOfId(m_blocks, edited.id);
            if (index < 0)
                return;
            m_blocks[index] = edited;
            Q_EMIT blocksEdited(m_blocks);
        });
        connect(card, &QABlockView::deleteRequested, this, &QABlockBuilderView::deleteBlock);
        connect(card, &QABlockView::moveRequested, this, [this](const QUuid &moved, int offset) {
            const int index = static_cast<int>(ListMoves::indexOfId(m_blocks, moved));
            moveBlocks({index}, offset < 0 ? index - 1 : index + 2);
        });
        return card;
    }, frame);
    column->addWidget(m_cards);
    QPushButton *add = EditorParts::addItemButtonLabel(QStringLiteral("Add Q&A Item"), frame);
    add->setObjectName(QStringLiteral("addQAItem"));
    column->addSpacing(8);
    column->addWidget(add, 0, Qt::AlignHCenter);
    layout->addLayout(column);
    connect(add, &QPushButton::clicked, this, &QABlockBuilderView::addBlock);
    refresh();
}

void QABlockBuilderView::setBlocks(const QList<QABlock> &blocks)
{
    m_blocks = blocks;
    refresh();
}

void QABlockBuilderView::addBlock()
{
    const QABlock block = QABlock::make();
    m_newlyAddedBlockId = block.id;
    m_blocks.append(block);
    publish();
}

void QABlockBuilderView::deleteBlock(const QUuid &id)
{
    const qsizetype index = ListMoves::indexOfId(m_blocks, id);
    if (index < 0)
        return;
    m_blocks.removeAt(index);
    publish();
}

void QABlockBuilderView::moveBlocks(const QList<int> &sources, int destination)
{
    if (ListMoves::move(m_blocks, sources, destination))
        publish();
}

void QABlockBuilderView::publish()
{
    refresh();
    Q_EMIT blocksEdited(m_blocks);
}

void QABlockBuilderView::refresh()
{
    QList<QUuid> ids;
    for (const QABlock &block : std::as_const(m_blocks))
        ids.append(block.id);
    m_cards->sync(ids);
    for (const QABlock &block : std::as_const(m_blocks)) {
        if (auto *card = qobject_cast<QABlockView *>(m_cards->card(block.id)); card && card->block().id == block.id)
            card->setBlock(block);
    }
}
