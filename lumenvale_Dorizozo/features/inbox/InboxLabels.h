// The inbox's small tinted capsules, painted the same way in the list's rows and under the
// message bubbles: "AI Draft" and "Scheduled", and the reminder's due-date label ("Today",
// "3 days ago", "Mar 04"), red once due and accent-coloured while ahead.
#pragma once

#include "features/inbox/InboxRecords.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

class QPainter;

namespace InboxLabels {

// The capsule of a conversation's or a line's status; an empty size for MessageStatus::None.
QSize statusSize(MessageStatus status);
void paintStatus(QPainter &painter, const QPoint &topLeft, MessageStatus status);

QSize reminderSize(const QDateTime &due, const QDate &today);
void paintReminder(QPainter &painter, const QPoint &topLeft, const QDateTime &due, const QDate &today);

} // namespace InboxLabels

// One status capsule as a widget, for rows built from widgets.
class InboxStatusLabel : public QWidget
{
    Q_OBJECT
public:
    explicit InboxStatusLabel(MessageStatus status, QWidget *parent = nullptr);
    QSize sizeHint() const override { return InboxLabels::statusSize(m_status); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MessageStatus m_status;
};
