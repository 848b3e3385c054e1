// One step of the outreach sequence as a collapsible card: its editable title in the header,
// its message blocks in the body, and a delete button when the host allows removing the step.
// It reports edits as the whole new title or block list and never saves anything itself.
#pragma once

#include "services/profile/OutreachRecords.h"

#include <QWidget>

class CollapseArrowButton;
class DashedBorderFrame;
class MessageBlockBuilderView;
class QLineEdit;

class CollapsibleMessageGroupView : public QWidget
{
    Q_OBJECT
public:
    CollapsibleMessageGroupView(const QString &title, const QList<MessageBlock> &blocks, bool deletable, QWidget *parent = nullptr);

    // New values from the host; the card keeps its collapse state and focus.
    void setStep(const QString &title, const QList<MessageBlock> &blocks);
    bool isCollapsed() const { return m_collapsed; }
    void toggleCollapsed();
    MessageBlockBuilderView *blockEditor() const { return m_blockEditor; }

Q_SIGNALS:
    void titleEdited(const QString &title);
    void blocksEdited(const QList<MessageBlock> &blocks);
    void deleteRequested();

private:
    bool m_collapsed = true;
    DashedBorderFrame *m_frame;
    CollapseArrowButton *m_arrow;
    QLineEdit *m_title;
    MessageBlockBuilderView *m_blockEditor;
};
