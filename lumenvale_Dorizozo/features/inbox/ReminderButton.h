// The bell in the open conversation's header: grey without a reminder, accent-coloured while
// one is ahead, red with a dot once it is due. A press opens the reminder editor under it.
#pragma once

#include "features/inbox/InboxRecords.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

class ArrowPopover;
class LinkedInInboxViewModel;

class ReminderButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class State { None, Upcoming, Due };

    explicit ReminderButton(LinkedInInboxViewModel *viewModel, QWidget *parent = nullptr);

    void setChat(const ChatThreadInfo &chat);
    // The day the due state is judged against; tests inject one.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    State state() const;
    static QString iconFor(State state);
    ArrowPopover *popover() const;
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void openPopover();

    LinkedInInboxViewModel *m_viewModel;
    ChatThreadInfo m_chat;
    std::function<QDate()> m_today;
    QPointer<ArrowPopover> m_popover;
    bool m_hovered = false;
};
