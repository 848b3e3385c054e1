/*
 * Holds the list of message blocks being edited and keeps cards and preview in step with it.
 * Adding, deleting and moving change m_blocks and go through publish, which refreshes the view and
 * then emits the whole list. Typing in a card takes a shorter way that updates the stored block
 * and the preview. Lists and titles from the host refresh the view without emitting. The title
 * also decides whether the blocks count as a connection request, which cards and preview are told.
 */
#include "features/profile/editors/MessageBlockBuilderView.h"

#include "features/profile/editors/DashedBorderFrame.h"
#include "features/profile/editors/EditorParts.h"
#include "features/profile/editors/KeyedCardColumn.h"
#include "features/profile/editors/ListMoves.h"
#include "features/profile/editors/MessageBlockView.h"
#include "features/profile/editors/MessagePreviewView.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MessageBlockBuilderView::MessageBlockBuilderView(const QString &title, const QList<MessageBlock> &blocks, bool showMainTitle, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_blocks(blocks)
    , m_frame(new DashedBorderFrame(12, Qt::transparent, this))
    , m_caption(TextStyle::label(title, 14, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), m_frame))
    , m_cards(nullptr)
    , m_preview(new MessagePreviewView(m_frame))
{
    setObjectName(QStringLiteral("messageBlockBuilder"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    m_frame->setBorderShown(showMainTitle);
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    m_caption->setVisible(showMainTitle);
    layout->addWidget(m_caption);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(8, 16, 8, 8);
    column->setSpacing(12);
    // The column calls this factory from sync alone, first through refresh at the end of the
    // constructor. By then m_cards is set and can serve as the parent of the cards.
    m_cards = new KeyedCardColumn(12, [this](const QUuid &id, qsizetype) {
        const auto block = std::find_if(m_blocks.cbegin(), m_blocks.cend(), [&](const MessageBlock &b) { return b.id == id; });
        // Dereferenced without a check, which relies on refresh taking the ids it syncs from
        // m_blocks itself. Syncing the column with an id that is not in m_blocks would break this.
        auto *card = new MessageBlockView(*block, isConnectionRequest(), m_cards);
        connect(card, &MessageBlockView::blockEdited, this, [this](const MessageBlock &edited) {
            // Looked up anew for each edit, because blocks may have moved since the card was made.
            const qsizetype index = ListMoves::indexOfId(m_blocks, edited.id);
            if (index < 0)
                return;
            m_blocks[index] = edited;
            // No refresh here: the card already shows what was typed, and neither the set of
            // blocks nor their order has changed.
            m_preview->setBlocks(m_blocks, isConnectionRequest());
            Q_EMIT blocksEdited(m_blocks);
        });
        connect(card, &MessageBlockView::deleteRequested, this, &MessageBlockBuilderView::deleteBlock);
        connect(card, &MessageBlockView::moveRequested, this, [this](const QUuid &moved, int offset) {
            const int index = static_cast<int>(ListMoves::indexOfId(m_blocks, moved));
            // The destination counts positions before the move. With four blocks, moving block 1
            // down gives 3, past its own slot and its neighbour, and it lands at 2. At the ends,
            // up from 0 gives -1 and down from 3 gives 5; ListMoves::move turns both down, as it
            // does the index -1 of an unknown id.
            moveBlocks({index}, offset < 0 ? index - 1 : index + 2);
        });
        return card;
    }, m_frame);
    column->addWidget(m_cards);
    column->addWidget(m_preview);
    QPushButton *add = EditorParts::addItemButtonLabel(QStringLiteral("Add Message Block"), m_frame);
    add->setObjectName(QStringLiteral("addMessageBlock"));
    column->addSpacing(8);
    column->addWidget(add);
    layout->addLayout(column);
    connect(add, &QPushButton::clicked, this, &MessageBlockBuilderView::addBlock);
    refresh();
}

bool MessageBlockBuilderView::isConnectionRequestTitle(const QString &title)
{
    // Matches anywhere in the title but minds the case: "Connection Request 2" counts, "connection
    // request" does not.
    return title.contains(QStringLiteral("Connection Request"), Qt::CaseSensitive);
}

bool MessageBlockBuilderView::isConnectionRequest() const
{
    return isConnectionRequestTitle(m_title);
}

void MessageBlockBuilderView::setBlocks(const QList<MessageBlock> &blocks)
{
    m_blocks = blocks;
    refresh();
}

void MessageBlockBuilderView::setTitle(const QString &title)
{
    m_title = title;
    m_caption->setText(title);
    refresh();
}

void MessageBlockBuilderView::addBlock()
{
    m_blocks.append(MessageBlock::make());
    publish();
}

void MessageBlockBuilderView::deleteBlock(const QUuid &id)
{
    const qsizetype index = ListMoves::indexOfId(m_blocks, id);
    if (index < 0)
        return;
    m_blocks.removeAt(index);
    publish();
}

void MessageBlockBuilderView::moveBlocks(const QList<int> &sources, int destination)
{
    // False also covers a move that leaves the order as it was, so the host gets no blocksEdited
    // for it.
    if (!ListMoves::move(m_blocks, sources, destination))
        return;
    publish();
}

void MessageBlockBuilderView::publish()
{
    // Refreshing before the signal means that a host answering at once with setBlocks meets cards
    // that already fit the list.
    refresh();
    Q_EMIT blocksEdited(m_blocks);
}

void MessageBlockBuilderView::refresh()
{
    QList<QUuid> ids;
    for (const MessageBlock &block : std::as_const(m_blocks))
        ids.append(block.id);
    // Has to come before the loop: it makes the cards for new ids, and the loop then hands each
    // card its current values, which sync does not do for cards it keeps.
    m_cards->sync(ids);
    const bool connectionRequest = isConnectionRequest();
    for (const MessageBlock &block : std::as_const(m_blocks)) {
        if (auto *card = qobject_cast<MessageBlockView *>(m_cards->card(block.id))) {
            if (card->block().id == block.id) {
                card->setConnectionRequest(connectionRequest);
                card->setBlock(block);
            }
        }
    }
    m_preview->setVisible(!m_blocks.isEmpty());
    m_preview->setBlocks(m_blocks, connectionRequest);
}
