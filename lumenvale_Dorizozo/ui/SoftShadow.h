// A blurred drop shadow under a rounded rectangle, painted by the widget that owns the
// rectangle (cards, banners, buttons), so no graphics effect has to re-render their children.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

class SoftShadow
{
public:
    SoftShadow(QColor color, qreal blurRadius, QPointF offset, qreal cornerRadius);

    // Space the shadow needs around the shape, so the owner can keep it inside its rectangle.
    qreal reach() const;
    void paint(QPainter &painter, const QRectF &shape);

private:
    QImage render(const QSize &shapeSize) const;

    QColor m_color;
    qreal m_blurRadius;
    QPointF m_offset;
    qreal m_cornerRadius;
    QImage m_cache;
    QSize m_cachedSize;
};
