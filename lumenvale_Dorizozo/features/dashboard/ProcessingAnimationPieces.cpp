/*
 * Draws the moving parts of a waiting list, with one eased swing behind both the shimmer and the
 * star. The star keeps no phase of its own: each paint derives size and opacity from the shared
 * clock. A line receives its data through setItem, which stores state and highlight; paintEvent
 * draws from those stored values alone, so new progress shows only after another setItem.
 */
#include "features/dashboard/ProcessingAnimationPieces.h"

#include "features/dashboard/StepRowPainting.h"
#include "models/Palette.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// 0..1..0 over twice the half period, eased in and out.
double easedSwing(qint64 elapsedMs, double halfPeriodMs)
{
    // Folds time into a triangle wave before easing it: with a half period of 1000, 1500 ms gives
    // phase 1.5, linear 0.5 and a result of 0.5, while 1000 ms gives the peak, 1.
    const double phase = std::fmod(static_cast<double>(elapsedMs), 2 * halfPeriodMs) / halfPeriodMs;
    const double linear = phase <= 1 ? phase : 2 - phase;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * linear);
}

} // namespace

double Shimmer::opacityAt(qint64 elapsedMs)
{
    return 1.0 - 0.5 * easedSwing(elapsedMs, 1000);
}

PulsatingAIStarView::PulsatingAIStarView(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setObjectName(QStringLiteral("pulsatingAIStar"));
    setFixedSize(size, size);
    new AnimatedWidgetHelper(this);
}

double PulsatingAIStarView::pulseAt(qint64 elapsedMs)
{
    return easedSwing(elapsedMs, 1200);
}

void PulsatingAIStarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double pulse = pulseAt(AnimationClock::shared().elapsedMs());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const auto drawCopy = [&](double side, double scale, double opacity, double colourOpacity) {
        const double drawn = side * scale;
        painter.setOpacity(opacity);
        // The pixmap is rounded up to whole pixels but drawn into the exact fractional square, so
        // the star swells smoothly instead of jumping a pixel at a time.
        const QPixmap star = Icons::pixmap(QStringLiteral("sparkles"), QSize(qCeil(drawn), qCeil(drawn)),
                                           Palette::withOpacity(Palette::accentOrange(), colourOpacity), devicePixelRatioF());
        painter.drawPixmap(QRectF(centre.x() - drawn / 2, centre.y() - drawn / 2, drawn, drawn), star, star.rect());
    };
    // The faint copy goes first so that the star lies over it. At size 20 it grows from 16 to 25.6
    // while its opacity falls from 0.7 to 0.2.
    drawCopy(m_size * 0.8, 1.0 + 0.6 * pulse, 0.7 - 0.5 * pulse, 0.4);
    drawCopy(m_size, 0.8 + 0.4 * pulse, 0.6 + 0.4 * pulse, 1.0);
}

ProcessingItemView::ProcessingItemView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("processingItem"));
    setFixedHeight(ProcessingItems::itemHeight);
    m_star = new PulsatingAIStarView(20, this);
    m_star->hide();
    new AnimatedWidgetHelper(this);
}

QSize ProcessingItemView::sizeHint() const
{
    return {600, ProcessingItems::itemHeight};
}

void ProcessingItemView::setItem(const ProcessingItem &item, int currentStep, int currentAspectIndex, const QList<bool> &aspectProgress)
{
    m_item = item;
    // State and highlight can differ: while the aspects run, their heading has the state current,
    // hence a spinner, but gets neither star nor highlight.
    m_state = ProcessingItems::stateOf(item, currentStep, currentAspectIndex, aspectProgress);
    m_current = ProcessingItems::isCurrent(item, currentStep, currentAspectIndex);
    const int starSize = item.type == ProcessingItemType::mainStep ? 20 : 16;
    // A star's size is fixed at construction, so a line that may switch between step and aspect
    // gets a new one.
    delete m_star;
    m_star = new PulsatingAIStarView(starSize, this);
    m_star->move(0, (height() - starSize) / 2);
    m_star->setVisible(m_current);
    update();
}

void ProcessingItemView::paintStatusIcon(QPainter &painter, const QRect &area) const
{
    const bool step = m_item.type == ProcessingItemType::mainStep;
    if (m_state == ProcessingLineState::done) {
        const int side = step ? 14 : 12;
        painter.drawPixmap(QRect(area.left(), area.center().y() - side / 2, side, side),
                           Icons::pixmap(QStringLiteral("checkmark"), QSize(side, side), Palette::accentOrange(), devicePixelRatioF()));
    } else if (m_state == ProcessingLineState::current) {
        Spinner spinner(nullptr, step ? 16 : 12, Palette::accentOrange());
        spinner.setAttribute(Qt::WA_DontShowOnScreen);
        spinner.resize(spinner.sizeHint());
        painter.save();
        painter.translate(area.left(), area.center().y() - spinner.height() / 2);
        // Without the window background flag the spinner leaves the highlight under it intact. It
        // has no layout, hence the resize to its size hint beforehand.
        spinner.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.restore();
    } else {
        const int side = step ? 14 : 10;
        painter.drawPixmap(QRect(area.left(), area.center().y() - side / 2, side, side),
                           Icons::pixmap(QStringLiteral("circle"), QSize(side, side), Palette::steelGray(), devicePixelRatioF()));
    }
}

void ProcessingItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool step = m_item.type == ProcessingItemType::mainStep;
    const int starColumn = step ? 20 : 16;
    const int indent = step ? 0 : 20;
    // The line starts at 36 for a step and at 52 for an aspect, clear of the star at the left
    // edge.
    const QRect line = rect().adjusted(starColumn + 16 + indent, 2, 0, -2);
    painter.setOpacity(m_state == ProcessingLineState::done ? 0.4 : 1.0);
    if (m_current) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(line).adjusted(0.5, 0.5, -0.5, -0.5), 25, 25);
        painter.fillPath(shape, Palette::withOpacity(Palette::accentOrange(), 0.1));
        painter.setPen(QPen(Palette::withOpacity(Palette::accentOrange(), 0.6), 1));
        painter.drawPath(shape);
    }
    const QRect content = line.adjusted(16, 0, -16, 0);
    paintStatusIcon(painter, QRect(content.left(), content.top(), 20, content.height()));
    const QColor titleColour = m_state == ProcessingLineState::pending ? Palette::steelGray() : Palette::inkBlack();
    // Multiplied in after the icon, so only the title dims: a finished aspect's title ends at 0.4
    // * 0.8 = 0.32.
    painter.setOpacity(painter.opacity() * (step ? 1.0 : 0.8));
    StepRowPainting::paintText(&painter, content.adjusted(28, 0, 0, 0), m_item.title, StepRowPainting::font(step ? 16 : 14), titleColour);
}
