// One line of a conversation as a chat bubble: incoming on the left, outgoing on the right,
// each keeping 50 points free on its other side. Under an outgoing line: the pencil, the
// checkmark and "AI Draft" for a draft, the checkmark and "Scheduled" for a scheduled message,
// "Do Task" for a due reminder's line. While the line's draft is rewritten the text gives way
// to pulsing bars. A right click offers "Copy Text".
#pragma once

#include "features/inbox/InboxRecords.h"

#include <QWidget>

#include <functional>

class LinkedInInboxViewModel;
class QLabel;

class MessageBubbleView : public QWidget
{
    Q_OBJECT
public:
    MessageBubbleView(const LinkedInMessage &line, LinkedInInboxViewModel *viewModel, std::function<void(const LinkedInMessage &)> onEdit,
                      QWidget *parent = nullptr);

    const LinkedInMessage &line() const { return m_line; }
    // Text or bars, as the view model's regeneration marker says.
    void showRegeneration();
    // Puts the line's text on the clipboard, replacing what it held.
    void copyText() const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QWidget *buildBubble();
    QWidget *buildStatusRow();
    QWidget *iconButton(const QString &name, const QString &icon, const QColor &tint, const std::function<void()> &action);

    LinkedInMessage m_line;
    LinkedInInboxViewModel *m_viewModel;
    std::function<void(const LinkedInMessage &)> m_onEdit;
    QLabel *m_text = nullptr;
    QWidget *m_bars = nullptr;
};
