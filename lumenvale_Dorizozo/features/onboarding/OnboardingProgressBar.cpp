/*
 * Draws the completed share of three steps and eases towards a new one. setValue writes the label
 * at once and starts the animation; each animated value lands in m_shownShare and asks for a
 * repaint, and paintEvent takes the fill's length from there. The label therefore shows the target
 * while the fill is still on its way.
 */
#include "features/onboarding/OnboardingProgressBar.h"

#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int progressSidePadding = 40;
constexpr int progressTopPadding = 20;
constexpr int progressTrackHeight = 4;

} // namespace

OnboardingProgressBar::OnboardingProgressBar(QWidget *parent)
    : QWidget(parent)
    , m_label(TextStyle::label(QString(), 12, QFont::Medium, Palette::steelGray(), this))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("onboardingProgressBar"));
    m_label->setObjectName(QStringLiteral("onboardingProgressLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    // The track is painted, not laid out, so the top margin keeps its place free: 20 + 4 + 4 puts
    // the label 28 pixels down, 4 below the track.
    layout->setContentsMargins(0, progressTopPadding + progressTrackHeight + 4, 0, 20);
    layout->addWidget(m_label);
    // A lightly overshooting ease stands in for the spring.
    m_animation->setDuration(DelayScale::scaledMs(600));
    m_animation->setEasingCurve(QEasingCurve(QEasingCurve::OutBack));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &share) {
        m_shownShare = share.toDouble();
        update();
    });
    // m_value starts at -1, so this 0 passes the equality check and gives the label its first
    // text. It needs the label and the animation to exist already.
    setValue(0);
}

double OnboardingProgressBar::share(int value)
{
    return double(value) / 3.0;
}

int OnboardingProgressBar::percentage(int value)
{
    // One step gives 33.33 and so 33, two give 66.67 and so 66, three give exactly 100.
    return int(share(value) * 100.0);
}

QRectF OnboardingProgressBar::trackRect() const
{
    return {double(progressSidePadding), double(progressTopPadding), double(width() - 2 * progressSidePadding), double(progressTrackHeight)};
}

double OnboardingProgressBar::fillWidth() const
{
    return m_shownShare * trackRect().width();
}

void OnboardingProgressBar::setValue(int value)
{
    value = std::clamp(value, 0, 3);
    if (value == m_value)
        return;
    m_value = value;
    m_label->setText(QStringLiteral("%1% Complete").arg(percentage(value)));
    m_animation->stop();
    // Starting from the share on screen, not from the previous step's, keeps the fill from jumping
    // when a new value interrupts a running animation.
    m_animation->setStartValue(m_shownShare);
    m_animation->setEndValue(share(value));
    m_animation->start();
}

void OnboardingProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = trackRect();
    painter.setBrush(Palette::lightGray());
    painter.drawRoundedRect(track, 4, 4);
    const double length = fillWidth();
    // Easing back to 0 overshoots below it, so the length can be negative for a moment; only the
    // empty track is drawn then.
    if (length <= 0)
        return;
    const QRectF fill(track.left(), track.top(), length, progressTrackHeight);
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setColorAt(0, Palette::accentOrange());
    gradient.setColorAt(1, Palette::accentOrangeDark());
    painter.setBrush(gradient);
    painter.drawRoundedRect(fill, 4, 4);
}
