#include "features/pitchdeck/PulsatingDot.h"

#include "models/Palette.h"
#include "ui/AnimationClock.h"

#include <QPainter>

#include <cmath>
#include <numbers>

PulsatingDot::PulsatingDot(int index, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
    setFixedSize(12, 12);
    setAttribute(Qt::WA_TranslucentBackground);
    new AnimatedWidgetHelper(this);
}

double PulsatingDot::pulseAt(int index, qint64 elapsedMs)
{
    const qint64 since = elapsedMs - index * 200;
    if (since <= 0)
        return 0;
    const double phase = double(since % 1600) / 800.0; // 0..2: out and back
    const double linear = phase <= 1 ? phase : 2 - phase;
    return (1 - std::cos(linear * std::numbers::pi)) / 2;
}

void PulsatingDot::paintEvent(QPaintEvent *)
{
    const double pulse = pulseAt(m_index, AnimationClock::shared().elapsedMs());
    const double diameter = 8 * (0.8 + 0.4 * pulse);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.6 + 0.4 * pulse);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::accentOrange());
    painter.drawEllipse(QRectF((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter));
}
