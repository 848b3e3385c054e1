// The knowledge-base editor: a caption, a card per question-and-answer pair and the "Add Q&A
// Item" button, inside a dashed accent frame. Given the list by its host, it reports every
// edit as the whole new list.
#pragma once

#include "services/profile/OutreachRecords.h"

#include <QWidget>

class KeyedCardColumn;

class QABlockBuilderView : public QWidget
{
    Q_OBJECT
public:
    QABlockBuilderView(const QString &title, const QList<QABlock> &blocks, QWidget *parent = nullptr);

    const QList<QABlock> &blocks() const { return m_blocks; }
    void setBlocks(const QList<QABlock> &blocks);

    void addBlock();
    void deleteBlock(const QUuid &id);
    void moveBlocks(const QList<int> &sources, int destination);

Q_SIGNALS:
    void blocksEdited(const QList<QABlock> &blocks);

private:
    void refresh();
    void publish();

    QList<QABlock> m_blocks;
    // The pair added last, until its card has been made.
    QUuid m_newlyAddedBlockId;
    KeyedCardColumn *m_cards;
};
