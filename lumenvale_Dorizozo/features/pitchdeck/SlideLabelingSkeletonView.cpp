/*
 * Paints the placeholder entirely from the widget's current size, so a resize needs no layout
 * work. The slide area takes the top 480 pixels, or the whole height if there is less, and the
 * control shapes are measured upward from the bottom edge. The glow's width is worked out afresh
 * at each paint from the shared animation clock.
 */
#include "features/pitchdeck/SlideLabelingSkeletonView.h"

#include "ui/AnimationClock.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

void fillSkeletonShape(QPainter &painter, const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, QColor(255, 255, 255, 26));
}

} // namespace

SlideLabelingSkeletonView::SlideLabelingSkeletonView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("slideLabelingSkeleton"));
    setAttribute(Qt::WA_TranslucentBackground);
    new AnimatedWidgetHelper(this);
}

// The remainder restarts the growth every 1500 ms: 0 gives 0.5, 750 gives 1.0, 1499 gives just
// under 1.5, and 1500 is back at 0.5.
double SlideLabelingSkeletonView::shimmerScaleAt(qint64 elapsedMs)
{
    return 0.5 + double(elapsedMs % 1500) / 1500.0;
}

void SlideLabelingSkeletonView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const QRectF slide(0, 0, w, std::min<qreal>(480, height()));
    QPainterPath slideShape;
    // The shape reaches 24 below the slide area and the clip cuts that part off, so the top
    // corners are round and the bottom edge stays straight.
    slideShape.addRoundedRect(slide.adjusted(0, 0, 0, 24), 24, 24);
    painter.save();
    painter.setClipRect(slide);
    painter.fillPath(slideShape, QColor(255, 255, 255, 26));
    const double scale = shimmerScaleAt(AnimationClock::shared().elapsedMs());
    const qreal glowWidth = w * scale;
    // The glow stays centred while it widens. Above a scale of 1 its left edge is negative, and
    // the clip trims what overhangs.
    const QRectF glow((w - glowWidth) / 2, 0, glowWidth, slide.height());
    QLinearGradient gradient(glow.topLeft(), glow.topRight());
    gradient.setColorAt(0, QColor(255, 255, 255, 0));
    gradient.setColorAt(0.5, QColor(255, 255, 255, 26));
    gradient.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(glow, gradient);
    painter.restore();

    // The prompt's two bars and the control row, from the bottom up.
    const qreal left = 24;
    const qreal right = w - 24;
    // At a height of 600 the row spans 512 to 556, the lower bar 472 to 488 and the upper bar 448
    // to 464.
    const qreal rowBottom = height() - 32 - 12;
    fillSkeletonShape(painter, QRectF(left, rowBottom - 44, right - left - 80 - 12, 44), 10);
    fillSkeletonShape(painter, QRectF(right - 80, rowBottom - 44, 80, 44), 10);
    const qreal barsBottom = rowBottom - 44 - 24;
    fillSkeletonShape(painter, QRectF(left, barsBottom - 16, std::min<qreal>(280, right - left), 16), 4);
    fillSkeletonShape(painter, QRectF(left, barsBottom - 16 - 8 - 16, right - left, 16), 4);
}
