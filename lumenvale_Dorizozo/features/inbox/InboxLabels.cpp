/*
 * Measures and paints the small capsules that show a message's status or a reminder. Each kind is
 * first described as a CapsuleStyle, and both the size functions and the paint functions build on
 * that one description, so the space a caller reserves matches what is drawn. InboxStatusLabel
 * wraps the status capsule as a widget.
 */
#include "features/inbox/InboxLabels.h"

#include "features/inbox/ConversationOrder.h"
#include "features/inbox/InboxScreenRules.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

struct CapsuleStyle
{
    QString icon;
    QString text;
    QFont font;
    QColor color;
    int iconSize;
    int spacing;
    QMargins padding;
    // A negative value asks for fully round ends: paintCapsule() then uses half the height, so a
    // capsule 16 high gets a radius of 8.
    qreal radius;
    bool outlined;
};

CapsuleStyle statusStyle(MessageStatus status)
{
    const bool draft = status == MessageStatus::Draft;
    return {draft ? QStringLiteral("hourglass.bottomhalf.filled") : QStringLiteral("checkmark.circle.fill"),
            draft ? QStringLiteral("AI Draft") : QStringLiteral("Scheduled"),
            TextStyle::font(9, QFont::Medium),
            Palette::accentOrange(),
            9,
            3,
            QMargins(5, 2, 5, 2),
            -1,
            false};
}

CapsuleStyle reminderStyle(const QDateTime &due, const QDate &today)
{
    // Only the due date is filled in, so that the label follows the same due rule as
    // ConversationOrder.
    ChatThreadInfo thread;
    thread.reminderDueDate = due;
    const bool isDue = ConversationOrder::isDue(thread, today);
    return {isDue ? QStringLiteral("bell.badge.fill") : QStringLiteral("bell.fill"),
            InboxScreenRules::reminderLabelText(due, today),
            TextStyle::font(10, QFont::DemiBold),
            InboxScreenRules::reminderColor(isDue),
            10,
            6,
            QMargins(8, 4, 8, 4),
            8,
            true};
}

// For example, icon 9, spacing 3 and a text 40 wide make 52; the status padding of 5 on each side
// gives a width of 62. The height is the taller of icon and font plus the vertical padding.
QSize capsuleSize(const CapsuleStyle &style)
{
    const QFontMetrics metrics(style.font);
    const int width = style.iconSize + style.spacing + metrics.horizontalAdvance(style.text);
    const int height = std::max(style.iconSize, metrics.height());
    return QSize(width, height).grownBy(style.padding);
}

void paintCapsule(QPainter &painter, const QPoint &topLeft, const CapsuleStyle &style)
{
    const QRectF frame(topLeft, capsuleSize(style));
    // The caller's pen, font and render hints are restored at the end, so several capsules can be
    // painted with one painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = style.radius < 0 ? frame.height() / 2 : style.radius;
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    painter.fillPath(shape, Palette::withOpacity(style.color, 0.15));
    if (style.outlined) {
        painter.setPen(QPen(Palette::withOpacity(style.color, 0.3), 0.5));
        painter.drawPath(shape);
    }
    // Takes off the padding that capsuleSize() added, which leaves exactly the room for icon,
    // spacing and text.
    const QRect content = frame.toRect().marginsRemoved(style.padding);
    const QRect iconRect(content.left(), content.center().y() - style.iconSize / 2, style.iconSize, style.iconSize);
    // The device's pixel ratio is passed on so that the icon is rendered for the screen it is
    // drawn on.
    painter.drawPixmap(iconRect, Icons::pixmap(style.icon, iconRect.size(), style.color, painter.device()->devicePixelRatioF()));
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(content.adjusted(style.iconSize + style.spacing, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, style.text);
    painter.restore();
}

} // namespace

namespace InboxLabels {

// Without a status the size is the invalid QSize(), not a capsule of padding alone; paintStatus()
// likewise draws nothing.
QSize statusSize(MessageStatus status)
{
    return status == MessageStatus::None ? QSize() : capsuleSize(statusStyle(status));
}

void paintStatus(QPainter &painter, const QPoint &topLeft, MessageStatus status)
{
    if (status != MessageStatus::None)
        paintCapsule(painter, topLeft, statusStyle(status));
}

QSize reminderSize(const QDateTime &due, const QDate &today)
{
    return capsuleSize(reminderStyle(due, today));
}

void paintReminder(QPainter &painter, const QPoint &topLeft, const QDateTime &due, const QDate &today)
{
    paintCapsule(painter, topLeft, reminderStyle(due, today));
}

} // namespace InboxLabels

InboxStatusLabel::InboxStatusLabel(MessageStatus status, QWidget *parent)
    : QWidget(parent)
    , m_status(status)
{
    // The size is fixed once here, to match a status that is given at construction.
    setFixedSize(sizeHint());
}

void InboxStatusLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    InboxLabels::paintStatus(painter, QPoint(0, 0), m_status);
}
