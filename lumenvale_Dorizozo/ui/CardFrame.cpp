#include "ui/CardFrame.h"

#include <QPainter>

CardFrame::CardFrame(QWidget *parent, QColor fill, QColor border, int cornerRadius)
    : QFrame(parent)
    , m_fill(std::move(fill))
    , m_border(std::move(border))
    , m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void CardFrame::setColors(const QColor &fill, const QColor &border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(m_fill);
    painter.setPen(m_border.alpha() > 0 ? QPen(m_border, 1) : QPen(Qt::NoPen));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
}
