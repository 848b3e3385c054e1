// One knowledge-base pair as a collapsible card: title field, question and answer editors and a
// delete button. Reports every edit as the whole new pair.
#pragma once

#include "features/profile/store/OutreachRecords.h"

#include <QFrame>

class CardTextEditor;
class CollapseArrowButton;
class QLineEdit;

class QABlockView : public QFrame
{
    Q_OBJECT
public:
    // A newly added pair opens at once and takes the keyboard focus in its title 0.1 s later.
    QABlockView(const QABlock &block, bool isNewlyAdded, QWidget *parent = nullptr);

    const QABlock &block() const { return m_block; }
    void setBlock(const QABlock &block);
    bool isCollapsed() const { return m_collapsed; }
    void toggleCollapsed();

Q_SIGNALS:
    void blockEdited(const QABlock &block);
    void deleteRequested(const QUuid &id);
    void moveRequested(const QUuid &id, int offset);

private:
    void showBlock();

    QABlock m_block;
    bool m_collapsed = true;
    CollapseArrowButton *m_arrow;
    QLineEdit *m_title;
    QWidget *m_body;
    CardTextEditor *m_question;
    CardTextEditor *m_answer;
};
