/*
 * Paints a rounded card from stored colours and sizes, and repaints when the colours change.
 */
#include "ui/CardFrame.h"

#include <QPainter>

CardFrame::CardFrame(QWidget *parent, QColor fill, QColor border, int cornerRadius, qreal borderWidth)
    : QFrame(parent)
    , m_fill(std::move(fill))
    , m_border(std::move(border))
    , m_cornerRadius(cornerRadius)
    , m_borderWidth(borderWidth)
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
    painter.setPen(m_border.alpha() > 0 ? QPen(m_border, m_borderWidth) : QPen(Qt::NoPen));
    // A pen is centred on its path, so half its width would fall outside the widget and be cut
    // off; a border of 1 moves the shape in by 0.5.
    const qreal inset = m_borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_cornerRadius, m_cornerRadius);
}
