/*
 * Draws the image last given to setImage over the widget's whole rectangle, working out mask and
 * scale at each paint, so a resize needs no stored geometry.
 */
#include "features/pitchdeck/SlideImageView.h"

#include <QPainter>
#include <QPainterPath>

SlideImageView::SlideImageView(int topCornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_topCornerRadius(topCornerRadius)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void SlideImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void SlideImageView::paintEvent(QPaintEvent *)
{
    // With no image nothing is drawn and the translucent background shows through.
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF frame = rect();
    const qreal r = m_topCornerRadius;
    QPainterPath mask;
    // Each top corner is a quadratic curve whose control point is the corner itself.
    mask.moveTo(frame.left(), frame.bottom() + 1);
    mask.lineTo(frame.left(), frame.top() + r);
    mask.quadTo(frame.topLeft(), QPointF(frame.left() + r, frame.top()));
    mask.lineTo(frame.right() + 1 - r, frame.top());
    mask.quadTo(QPointF(frame.right() + 1, frame.top()), QPointF(frame.right() + 1, frame.top() + r));
    mask.lineTo(frame.right() + 1, frame.bottom() + 1);
    mask.closeSubpath();
    painter.setClipPath(mask);
    // Fill: scale until both sides cover the frame, then centre and cut what overflows.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(frame.size() + QSizeF(1, 1), Qt::KeepAspectRatioByExpanding);
    // A 1600 by 1200 image in a 900 by 480 widget scales to 901 by 675.75, so y starts at -97.875
    // and top and bottom lose the same amount.
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
    painter.drawImage(target, m_image);
}
