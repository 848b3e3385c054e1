#include "ui/OverlayCard.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

OverlayCard::Look OverlayCard::commandBarLook(int radius)
{
    const QColor rim(255, 255, 255, 26);
    return Look{QColor(0, 0, 0, 191), rim, rim, 0.5, radius};
}

OverlayCard::OverlayCard(const Look &look, QWidget *parent)
    : QFrame(parent)
    , m_look(look)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void OverlayCard::setFill(const QColor &fill)
{
    m_look.fill = fill;
    update();
}

void OverlayCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_look.rimWidth / 2;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, m_look.radius, m_look.radius);
    painter.fillPath(path, m_look.fill);
    QLinearGradient rim(shape.topLeft(), shape.bottomRight());
    rim.setColorAt(0, m_look.rimTop);
    rim.setColorAt(1, m_look.rimBottom);
    painter.setPen(QPen(QBrush(rim), m_look.rimWidth));
    painter.drawPath(path);
}
