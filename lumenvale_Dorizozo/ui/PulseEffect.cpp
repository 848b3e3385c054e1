#include "ui/PulseEffect.h"

#include "ui/AnimationClock.h"

#include <QEasingCurve>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

PulseEffect::PulseEffect(QWidget *widget)
    : QGraphicsEffect(widget)
    , m_widget(widget)
{
    widget->setGraphicsEffect(this);
}

PulseEffect::~PulseEffect()
{
    delete m_ticker.data();
}

void PulseEffect::setPulsing(bool pulsing)
{
    if (pulsing == isPulsing())
        return;
    if (pulsing) {
        m_startedMs = AnimationClock::shared().elapsedMs();
        // Ticks only while the widget is shown, and repaints it through this effect.
        m_ticker = new AnimatedWidgetHelper(m_widget);
    } else {
        delete m_ticker.data();
    }
    update();
}

void PulseEffect::setStillScale(double scale)
{
    if (qFuzzyCompare(scale, m_stillScale))
        return;
    m_stillScale = scale;
    updateBoundingRect();
    update();
}

double PulseEffect::currentScale() const
{
    return isPulsing() ? scaleAt(AnimationClock::shared().elapsedMs() - m_startedMs) : m_stillScale;
}

double PulseEffect::scaleAt(qint64 sinceStartMs)
{
    const qint64 cycle = 2 * swellMs;
    const qint64 within = ((sinceStartMs % cycle) + cycle) % cycle;
    const double progress = double(within <= swellMs ? within : cycle - within) / swellMs;
    return 1.0 + (peakScale - 1.0) * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(progress);
}

QRectF PulseEffect::boundingRectFor(const QRectF &rect) const
{
    const double grow = (std::max(peakScale, m_stillScale) - 1.0) / 2.0;
    const double dx = std::ceil(rect.width() * grow);
    const double dy = std::ceil(rect.height() * grow);
    return rect.adjusted(-dx, -dy, dx, dy);
}

void PulseEffect::draw(QPainter *painter)
{
    const double scale = currentScale();
    if (qFuzzyCompare(scale, 1.0)) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(centre);
    painter->scale(scale, scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
