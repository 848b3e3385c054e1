/*
 * Draws a ring of twelve spokes and moves the strongest one on by a step twelve times a second. A
 * looping animation yields the step, a repaint is asked for only when it changes, and showing or
 * hiding the widget starts or stops the animation.
 */
#include "app/ActivitySpinner.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int spokeCount = 12;
}

ActivitySpinner::ActivitySpinner(int diameter, QColor color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    m_animation->setStartValue(0);
    m_animation->setEndValue(spokeCount);
    m_animation->setDuration(1000);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The end value 12 is the same position as 0, so the wrap hides the seam between two
        // loops.
        const int step = value.toInt() % spokeCount;
        if (step != m_step) {
            m_step = step;
            update();
        }
    });
}

void ActivitySpinner::showEvent(QShowEvent *)
{
    m_animation->start();
}

void ActivitySpinner::hideEvent(QHideEvent *)
{
    m_animation->stop();
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = width() / 2.0;
    painter.translate(radius, radius);
    QPen pen(m_color, std::max(1.5, radius / 5.0), Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < spokeCount; ++spoke) {
        // The newest spoke is darkest; the older ones fade behind it.
        const int age = (m_step - spoke + spokeCount) % spokeCount;
        QColor color = m_color;
        // An opaque colour runs from 1.0 at age 0 down to about 0.22 at age 11; the 0.15 keeps the
        // oldest spoke visible.
        color.setAlphaF(m_color.alphaF() * (1.0 - age / qreal(spokeCount)) * 0.85 + 0.15);
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(spoke * 360.0 / spokeCount);
        painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius + pen.widthF() / 2));
        painter.restore();
    }
}
