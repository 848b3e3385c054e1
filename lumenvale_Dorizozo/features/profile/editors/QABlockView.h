// One knowledge-base pair as a collapsible card: title field, question and answer editors and a
// delete button. Reports every edit as the whole new pair.
#pragma once

#include "features/profile/editors/BlockCard.h"
#include "services/profile/OutreachRecords.h"

class QABlockView : public BlockCard
{
    Q_OBJECT
public:
    // A newly added pair opens at once and takes the keyboard focus in its title 0.1 s later.
    QABlockView(const QABlock &block, bool isNewlyAdded, QWidget *parent = nullptr);

    const QABlock &block() const { return m_block; }
    void setBlock(const QABlock &block);

Q_SIGNALS:
    void blockEdited(const QABlock &block);

private:
    QUuid blockId() const override { return m_block.id; }
    void reportBlockEdited() override;
    void showBlock();

    QABlock m_block;
    CardTextEditor *m_question;
    CardTextEditor *m_answer;
};
