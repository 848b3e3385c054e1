#include "ui/ToggleSwitch.h"

#include "models/Palette.h"

#include <QPainter>
#include <QVariantAnimation>

ToggleSwitch::ToggleSwitch(QWidget *parent, QColor tint)
    : QAbstractButton(parent)
    , m_tint(std::move(tint))
    , m_slide(new QVariantAnimation(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_slide->setDuration(150);
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_knobPosition = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        m_slide->stop();
        m_slide->setStartValue(m_knobPosition);
        m_slide->setEndValue(on ? 1.0 : 0.0);
        if (isVisible()) {
            m_slide->start();
        } else {
            m_knobPosition = on ? 1.0 : 0.0;
            update();
        }
    });
}

void ToggleSwitch::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    QColor fill = isChecked() ? m_tint : Palette::coolGray();
    if (!isEnabled())
        fill = Palette::withOpacity(fill, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    const double knobDiameter = track.height() - 4;
    const double travel = track.width() - knobDiameter - 4;
    const QRectF knob(track.left() + 2 + travel * m_knobPosition, track.top() + 2, knobDiameter, knobDiameter);
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawEllipse(knob.translated(0, 0.8));
    painter.setBrush(Palette::pureWhite());
    painter.drawEllipse(knob);
}
