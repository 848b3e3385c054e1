// One message block as a collapsible card: role field, instructions and example editors with
// their info popovers, and a delete button. It edits a copy of the block and reports every
// edit as the whole new block; in connection-request mode it caps typed examples at 300
// characters and counts them.
#pragma once

#include "features/profile/editors/BlockCard.h"
#include "services/profile/OutreachRecords.h"

class QLabel;

class MessageBlockView : public BlockCard
{
    Q_OBJECT
public:
    MessageBlockView(const MessageBlock &block, bool isConnectionRequest, QWidget *parent = nullptr);

    const MessageBlock &block() const { return m_block; }
    // A new value from the host: shown field by field, so the caret and focus stay put.
    void setBlock(const MessageBlock &block);
    void setConnectionRequest(bool isConnectionRequest);

Q_SIGNALS:
    void blockEdited(const MessageBlock &block);

private:
    QUuid blockId() const override { return m_block.id; }
    void reportBlockEdited() override;
    void showBlock();
    void applyExampleEdit();
    void updateCounter();

    MessageBlock m_block;
    bool m_isConnectionRequest;
    CardTextEditor *m_instructions;
    CardTextEditor *m_example;
    QLabel *m_counter;
};
