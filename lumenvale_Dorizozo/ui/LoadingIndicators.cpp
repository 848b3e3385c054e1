/*
 * Paints five looping indicators whose look depends on nothing but the shared clock's elapsed
 * time. Each constructor attaches an AnimatedWidgetHelper, and each paintEvent reads
 * AnimationClock::shared(), folds the milliseconds into one cycle with a modulo and draws that
 * instant. No widget stores a phase, so two spinners painted at the same clock time stand at the
 * same angle. The static functions of elapsed time hold the cycle arithmetic apart from the
 * painting, except in SkeletonView, which works out its phase while painting.
 */
#include "ui/LoadingIndicators.h"

#include "models/Palette.h"
#include "ui/AnimationClock.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

Spinner::Spinner(QWidget *parent, int diameter, QColor tint)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_tint(std::move(tint))
{
    setFixedSize(diameter, diameter);
    new AnimatedWidgetHelper(this);
}

void Spinner::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

QSize Spinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

// The modulo runs on the integer first, so precision doesn't drop as the clock grows: 1250 ms
// leaves 250, which is 90 degrees.
double Spinner::angleAt(qint64 elapsedMs)
{
    return double(elapsedMs % 1000) * 360.0 / 1000.0;
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A ninth of the diameter, but at least 2: a diameter of 30 gives about 3.3, and anything
    // under 18 gets 2.
    const double penWidth = std::max(2.0, m_diameter / 9.0);
    // A stroke is centred on its path, so the ring moves in by half the pen; otherwise the outer
    // half would be cut off at the widget's edge.
    const QRectF ring = QRectF(rect()).adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
    painter.setPen(QPen(Palette::withOpacity(m_tint, 0.2), penWidth));
    painter.drawEllipse(ring);
    QPen arcPen(m_tint, penWidth);
    arcPen.setCapStyle(Qt::RoundCap);
    painter.setPen(arcPen);
    // Qt counts angles counterclockwise from three o'clock, so the minus sign makes the arc turn
    // clockwise.
    const double start = -angleAt(AnimationClock::shared().elapsedMs());
    // drawArc takes sixteenths of a degree. At 250 ms the arc starts at -1440, the bottom of the
    // ring, and covers 100 degrees clockwise.
    painter.drawArc(ring, int(start * 16), int(-100 * 16));
}

PulseView::PulseView(QWidget *parent, int diameter, QColor color)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(std::move(color))
{
    // Twice the dot's diameter, because the halo ends at twice the dot's radius: a dot of 12 needs
    // 24.
    setFixedSize(diameter * 2, diameter * 2);
    new AnimatedWidgetHelper(this);
}

QSize PulseView::sizeHint() const
{
    return {m_diameter * 2, m_diameter * 2};
}

double PulseView::phaseAt(qint64 elapsedMs)
{
    return double(elapsedMs % 1500) / 1500.0;
}

void PulseView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double phase = phaseAt(AnimationClock::shared().elapsedMs());
    const QPointF centre = QRectF(rect()).center();
    const double radius = m_diameter / 2.0;
    painter.setPen(Qt::NoPen);
    // The halo is fully clear when it is largest and hidden behind the equally large dot when it
    // restarts, so the loop shows no jump. At 750 ms it has 1.5 times the radius and an opacity of
    // 0.225.
    painter.setBrush(Palette::withOpacity(m_color, 0.45 * (1.0 - phase)));
    painter.drawEllipse(centre, radius * (1.0 + phase), radius * (1.0 + phase));
    painter.setBrush(m_color);
    painter.drawEllipse(centre, radius, radius);
}

SkeletonView::SkeletonView(QWidget *parent, int cornerRadius)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
{
    setMinimumSize(24, 8);
    new AnimatedWidgetHelper(this);
}

void SkeletonView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, Palette::paleGray());
    const double phase = double(AnimationClock::shared().elapsedMs() % 1400) / 1400.0;
    const double band = width() * 0.6;
    // The band starts wholly left of the block and ends wholly right of it, which hides the
    // restart. With a width of 100 the band is 60 wide and x runs from -60 to 100, passing 20
    // halfway.
    const double x = -band + phase * (width() + band);
    // Outside its two ends the gradient continues with the end colours. Both are clear, so filling
    // the whole shape leaves the grey untouched beyond the band.
    QLinearGradient sweep(x, 0, x + band, 0);
    sweep.setColorAt(0, Palette::withOpacity(Palette::pureWhite(), 0));
    sweep.setColorAt(0.5, Palette::withOpacity(Palette::pureWhite(), 0.7));
    sweep.setColorAt(1, Palette::withOpacity(Palette::pureWhite(), 0));
    painter.fillPath(shape, sweep);
}

PulsingBar::PulsingBar(QWidget *parent, int cornerRadius, QColor fill)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_fill(std::move(fill))
{
    setMinimumSize(8, 8);
    new AnimatedWidgetHelper(this);
}

double PulsingBar::opacityAt(qint64 elapsedMs)
{
    const double phase = double(elapsedMs % 2000) / 1000.0; // 0 to 2: out and back
    // Folds the second half back onto the first: 1500 ms gives phase 1.5, travelled 0.5 and so an
    // opacity of 0.75.
    const double travelled = phase <= 1.0 ? phase : 2.0 - phase;
    return 1.0 - 0.5 * travelled;
}

void PulsingBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, Palette::withOpacity(m_fill, opacityAt(AnimationClock::shared().elapsedMs())));
}

ShimmerBand::ShimmerBand(QWidget *parent, int cornerRadius)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The parent must not be null: its size is copied here, and the event filter below keeps
    // following it.
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    new AnimatedWidgetHelper(this);
}

double ShimmerBand::offsetAt(qint64 elapsedMs)
{
    return -200.0 + 400.0 * double(elapsedMs % 1500) / 1500.0;
}

bool ShimmerBand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is only observed; passing the event on lets the parent handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void ShimmerBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    // The clip is set before the painter is moved and turned, so the rounded rectangle stays
    // upright and fixed while the band slides beneath it.
    painter.setClipPath(clip);
    const QPointF centre = QRectF(rect()).center();
    // Moving before turning keeps the travel horizontal; the other way round, the offset would run
    // along the tilted axis.
    painter.translate(centre.x() + offsetAt(AnimationClock::shared().elapsedMs()), centre.y());
    painter.rotate(30);
    // Centred on the moved origin and sized from the width alone: a width of 300 gives a band 300
    // wide and 600 tall, long enough to reach past a wide, low parent once tilted.
    const QRectF band(-width() / 2.0, -width(), width(), 2.0 * width());
    QLinearGradient fill(band.left(), 0, band.right(), 0);
    fill.setColorAt(0, QColor(0xD1, 0xD5, 0xDB, 0));
    fill.setColorAt(0.5, QColor(0xD1, 0xD5, 0xDB));
    fill.setColorAt(1, QColor(0xD1, 0xD5, 0xDB, 0));
    painter.fillRect(band, fill);
}
