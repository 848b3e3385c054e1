/*
 * Draws a round bell button for one chat's reminder and opens the reminder editor in a popover
 * when clicked. The state is not stored: each paint derives it from the chat copy and the current
 * day, then picks colours, icon and badge from it. Because of this, a reminder that falls due as
 * the day changes looks different from the next repaint on.
 */
#include "features/inbox/ReminderButton.h"

#include "features/inbox/ConversationOrder.h"
#include "features/inbox/ReminderSettingsPopover.h"
#include "models/Palette.h"
#include "ui/ArrowPopover.h"
#include "ui/Icons.h"

#include <QPainter>

ReminderButton::ReminderButton(LinkedInInboxViewModel *viewModel, QWidget *parent)
    : QAbstractButton(parent)
    , m_viewModel(viewModel)
    , m_today([] { return ConversationOrder::today(); })
{
    setObjectName(QStringLiteral("reminderButton"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &ReminderButton::openPopover);
}

void ReminderButton::setChat(const ChatThreadInfo &chat)
{
    m_chat = chat;
    update();
}

ReminderButton::State ReminderButton::state() const
{
    // The missing date is handled first, so isDue is asked just for chats that have one.
    if (!m_chat.reminderDueDate)
        return State::None;
    return ConversationOrder::isDue(m_chat, m_today()) ? State::Due : State::Upcoming;
}

QString ReminderButton::iconFor(State state)
{
    switch (state) {
    case State::None:
        return QStringLiteral("bell");
    case State::Upcoming:
        return QStringLiteral("bell.fill");
    case State::Due:
        return QStringLiteral("bell.badge.fill");
    }
    return QStringLiteral("bell");
}

ArrowPopover *ReminderButton::popover() const
{
    return m_popover;
}

void ReminderButton::openPopover()
{
    // Closes the earlier popover so that a second click does not stack another on top.
    if (m_popover)
        m_popover->close();
    auto *popover = new ArrowPopover(window());
    // Closing deletes the popover, so each opening builds a new editor from the chat held at that
    // moment.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto *editor = new ReminderSettingsPopover(m_viewModel, m_chat, popover);
    popover->setContentWidget(editor);
    connect(editor, &ReminderSettingsPopover::closeRequested, popover, &QWidget::close);
    m_popover = popover;
    popover->showFor(this, ArrowPopover::ArrowEdge::Top);
}

void ReminderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const State current = state();
    const QColor base = current == State::Due ? Palette::systemRed() : current == State::Upcoming ? Palette::accentOrange() : Palette::steelGray();
    // The bottom inset of 3 leaves room for the shadow, which is the same circle moved down by 1,
    // or by 2 under the pointer.
    const QRectF circle = QRectF(rect()).adjusted(2, 1, -2, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(current == State::None ? Palette::paleGray() : base, m_hovered ? 0.5 : 0.3));
    painter.drawEllipse(circle.translated(0, m_hovered ? 2 : 1));
    QLinearGradient fill(circle.topLeft(), circle.bottomRight());
    // With no reminder both stops are the same grey, so the fill is flat; otherwise it runs from
    // 80% to full colour.
    fill.setColorAt(0, current == State::None ? base : Palette::withOpacity(base, 0.8));
    fill.setColorAt(1, base);
    painter.setBrush(fill);
    if (current != State::None)
        painter.setPen(QPen(Palette::withOpacity(base, 0.3), 2));
    painter.drawEllipse(circle);
    // Under the pointer the bell grows by a tenth, 16 to 17.6, around the same centre.
    const qreal glyph = m_hovered ? 17.6 : 16;
    const QRectF bell(circle.center().x() - glyph / 2, circle.center().y() - glyph / 2, glyph, glyph);
    painter.drawPixmap(bell.toRect(), Icons::pixmap(iconFor(current), bell.size().toSize(), Palette::inkBlack(), devicePixelRatioF()));
    if (current == State::Due) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::systemRed());
        // y grows downwards, so -10 puts the red dot at the upper right of the centre.
        painter.drawEllipse(QPointF(circle.center().x() + 10, circle.center().y() - 10), 4, 4);
    }
}

void ReminderButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ReminderButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
