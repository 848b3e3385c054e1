/*
 * Draws two styles of push button by hand and animates a slight shrink while one is pressed. The
 * pressed and released signals start an animation, whose values update the stored scale and ask
 * for a repaint; painting then applies the scale and hands over to the style of the chosen look.
 * The native button drawing is not used, so the text passes through ButtonText::shown for both
 * measuring and painting.
 */
#include "ui/ColumnSelectorButtons.h"

#include "models/Palette.h"
#include "ui/ButtonText.h"
#include "ui/TextStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int columnSelectorButtonPaddingX = 20;
constexpr int columnSelectorButtonPaddingY = 10;
constexpr double columnSelectorButtonRadius = 10;
constexpr double columnSelectorPressedScale = 0.97;
constexpr int columnSelectorPressMilliseconds = 100;

} // namespace

void PrimaryButtonStyle::paint(QPainter &painter, const QRectF &shape, const QString &title) const
{
    // Opacity, pen and brush are restored at the end, so the caller's painter comes back as it
    // was.
    painter.save();
    painter.setOpacity(isEnabled ? 1.0 : 0.5);
    QLinearGradient gradient(shape.topLeft(), shape.topRight());
    gradient.setColorAt(0, Palette::accentOrange());
    gradient.setColorAt(1, Palette::accentOrangeDark());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(shape, columnSelectorButtonRadius, columnSelectorButtonRadius);
    painter.setPen(Palette::pureWhite());
    painter.drawText(shape, Qt::AlignCenter, title);
    painter.restore();
}

void SecondaryButtonStyle::paint(QPainter &painter, const QRectF &shape, const QString &title) const
{
    painter.save();
    painter.setPen(QPen(Palette::coolGray(), 1));
    painter.setBrush(Palette::withOpacity(Palette::lightGray(), 0.1));
    // Moving in by half the one pixel pen keeps the whole outline inside the shape.
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), columnSelectorButtonRadius, columnSelectorButtonRadius);
    painter.setPen(Palette::steelGray());
    painter.drawText(shape, Qt::AlignCenter, title);
    painter.restore();
}

ColumnSelectorButton::ColumnSelectorButton(const QString &title, Look look, QWidget *parent)
    : QPushButton(title, parent)
    , m_look(look)
    , m_pressAnimation(new QVariantAnimation(this))
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyle::font(14, QFont::Medium));
    m_pressAnimation->setDuration(columnSelectorPressMilliseconds);
    m_pressAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressScale = value.toDouble();
        update();
    });
    connect(this, &QPushButton::pressed, this, [this] { animatePressScale(columnSelectorPressedScale); });
    connect(this, &QPushButton::released, this, [this] { animatePressScale(1.0); });
}

void ColumnSelectorButton::animatePressScale(double target)
{
    m_pressAnimation->stop();
    // Starting from the present scale avoids a jump when the button is released early: let go at
    // 0.98, it grows from 0.98 to 1.0.
    m_pressAnimation->setStartValue(m_pressScale);
    m_pressAnimation->setEndValue(target);
    m_pressAnimation->start();
}

QSize ColumnSelectorButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A text 60 wide gives 60 + 2 * 20 + 2 = 102.
    return {metrics.horizontalAdvance(ButtonText::shown(text())) + 2 * columnSelectorButtonPaddingX + 2, metrics.height() + 2 * columnSelectorButtonPaddingY};
}

void ColumnSelectorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QPointF centre = QRectF(rect()).center();
    // Scaling works from the origin, so the centre is moved there and back; otherwise the button
    // would shrink towards its top left corner.
    painter.translate(centre);
    painter.scale(m_pressScale, m_pressScale);
    painter.translate(-centre);
    if (m_look == Look::primary)
        PrimaryButtonStyle{isEnabled()}.paint(painter, QRectF(rect()), ButtonText::shown(text()));
    else
        SecondaryButtonStyle{}.paint(painter, QRectF(rect()), ButtonText::shown(text()));
}
