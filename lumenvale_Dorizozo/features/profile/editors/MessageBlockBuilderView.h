// The editor of one message template: a card per block, the live preview and the "Add Message
// Block" button. Given the list by its host, it reports every edit as the whole new list; a
// title containing "Connection Request" turns on the 300-character mode.
#pragma once

#include "services/profile/OutreachRecords.h"

#include <QWidget>

class DashedBorderFrame;
class KeyedCardColumn;
class MessagePreviewView;
class QLabel;

class MessageBlockBuilderView : public QWidget
{
    Q_OBJECT
public:
    MessageBlockBuilderView(const QString &title, const QList<MessageBlock> &blocks, bool showMainTitle, QWidget *parent = nullptr);

    const QList<MessageBlock> &blocks() const { return m_blocks; }
    // A new list from the host; cards of blocks that stay keep their state.
    void setBlocks(const QList<MessageBlock> &blocks);
    void setTitle(const QString &title);
    bool isConnectionRequest() const;

    void addBlock();
    void deleteBlock(const QUuid &id);
    // Moves the block at `from` so that it lands before the block that was at `destination`.
    void moveBlocks(const QList<int> &sources, int destination);

    static bool isConnectionRequestTitle(const QString &title);

Q_SIGNALS:
    void blocksEdited(const QList<MessageBlock> &blocks);

private:
    void refresh();
    void publish();

    QString m_title;
    QList<MessageBlock> m_blocks;
    DashedBorderFrame *m_frame;
    QLabel *m_caption;
    KeyedCardColumn *m_cards;
    MessagePreviewView *m_preview;
};
