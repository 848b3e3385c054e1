#include "features/inbox/InboxLabels.h"

#include "app/TextStyle.h"
#include "features/inbox/ConversationOrder.h"
#include "features/inbox/InboxScreenRules.h"
#include "models/Palette.h"
#include "ui/Icons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

struct CapsuleSpec
{
    QString icon;
    QString text;
    QFont font;
    QColor color;
    int iconSize;
    int spacing;
    QMargins padding;
    qreal radius;
    bool outlined;
};

CapsuleSpec statusSpec(MessageStatus status)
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

CapsuleSpec reminderSpec(const QDateTime &due, const QDate &today)
{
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

QSize capsuleSize(const CapsuleSpec &spec)
{
    const QFontMetrics metrics(spec.font);
    const int width = spec.iconSize + spec.spacing + metrics.horizontalAdvance(spec.text);
    const int height = std::max(spec.iconSize, metrics.height());
    return QSize(width, height).grownBy(spec.padding);
}

void paintCapsule(QPainter &painter, const QPoint &topLeft, const CapsuleSpec &spec)
{
    const QRectF frame(topLeft, capsuleSize(spec));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = spec.radius < 0 ? frame.height() / 2 : spec.radius;
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    painter.fillPath(shape, Palette::withOpacity(spec.color, 0.15));
    if (spec.outlined) {
        painter.setPen(QPen(Palette::withOpacity(spec.color, 0.3), 0.5));
        painter.drawPath(shape);
    }
    const QRect content = frame.toRect().marginsRemoved(spec.padding);
    const QRect iconRect(content.left(), content.center().y() - spec.iconSize / 2, spec.iconSize, spec.iconSize);
    painter.drawPixmap(iconRect, Icons::pixmap(spec.icon, iconRect.size(), spec.color, painter.device()->devicePixelRatioF()));
    painter.setFont(spec.font);
    painter.setPen(spec.color);
    painter.drawText(content.adjusted(spec.iconSize + spec.spacing, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, spec.text);
    painter.restore();
}

} // namespace

namespace InboxLabels {

QSize statusSize(MessageStatus status)
{
    return status == MessageStatus::None ? QSize() : capsuleSize(statusSpec(status));
}

void paintStatus(QPainter &painter, const QPoint &topLeft, MessageStatus status)
{
    if (status != MessageStatus::None)
        paintCapsule(painter, topLeft, statusSpec(status));
}

QSize reminderSize(const QDateTime &due, const QDate &today)
{
    return capsuleSize(reminderSpec(due, today));
}

void paintReminder(QPainter &painter, const QPoint &topLeft, const QDateTime &due, const QDate &today)
{
    paintCapsule(painter, topLeft, reminderSpec(due, today));
}

} // namespace InboxLabels

InboxStatusLabel::InboxStatusLabel(MessageStatus status, QWidget *parent)
    : QWidget(parent)
    , m_status(status)
{
    setFixedSize(sizeHint());
}

void InboxStatusLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    InboxLabels::paintStatus(painter, QPoint(0, 0), m_status);
}
