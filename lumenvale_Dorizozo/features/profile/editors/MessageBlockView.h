// One message block as a collapsible card: role field, instructions and example editors with
// their info popovers, and a delete button. It edits a copy of the block and reports every
// edit as the whole new block; in connection-request mode it caps typed examples at 300
// characters and counts them.
#pragma once

#include "features/profile/store/OutreachRecords.h"

#include <QFrame>

class CardTextEditor;
class CollapseArrowButton;
class QLabel;
class QLineEdit;

class MessageBlockView : public QFrame
{
    Q_OBJECT
public:
    MessageBlockView(const MessageBlock &block, bool isConnectionRequest, QWidget *parent = nullptr);

    const MessageBlock &block() const { return m_block; }
    // A new value from the host: shown field by field, so the caret and focus stay put.
    void setBlock(const MessageBlock &block);
    void setConnectionRequest(bool isConnectionRequest);
    bool isCollapsed() const { return m_collapsed; }
    void toggleCollapsed();

Q_SIGNALS:
    void blockEdited(const MessageBlock &block);
    void deleteRequested(const QUuid &id);
    // The handle's menu: -1 moves the block up, +1 down.
    void moveRequested(const QUuid &id, int offset);

private:
    void showBlock();
    void applyExampleEdit();
    void updateCounter();

    MessageBlock m_block;
    bool m_isConnectionRequest;
    bool m_collapsed = true;
    CollapseArrowButton *m_arrow;
    QLineEdit *m_type;
    QWidget *m_body;
    CardTextEditor *m_instructions;
    CardTextEditor *m_example;
    QLabel *m_counter;
};
