#include "features/search/MinimalProcessingView.h"

#include "features/search/GlobalProcessingAnimation.h"
#include "models/Palette.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/SystemColors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace MinimalProcessingCard {
constexpr double paddingX = 12;
constexpr double paddingY = 10;
constexpr double iconSide = 28;
constexpr double cornerRadius = 12;
constexpr double segmentWidth = 10;
constexpr double segmentSpacing = 1.5;

QFont sized(const QFont &base, int pixelSize, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void paintBackground(QPainter &painter, const QRectF &card)
{
    const QColor &accent = Palette::accentOrange();
    painter.setPen(Qt::NoPen);
    // A soft shadow: a few widening layers, 4 points down.
    for (int spread = 8; spread >= 2; spread -= 2) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.translated(0, 4).adjusted(-spread / 2.0, -spread / 2.0, spread / 2.0, spread / 2.0),
                              cornerRadius + spread / 2.0, cornerRadius + spread / 2.0);
        painter.fillPath(shadow, Palette::withOpacity(accent, 0.1 / 4));
    }
    QPainterPath shape;
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, Palette::pureWhite());
    QLinearGradient stroke(card.topLeft(), card.bottomRight());
    stroke.setColorAt(0, Palette::withOpacity(accent, 0.25));
    stroke.setColorAt(1, Palette::withOpacity(accent, 0.05));
    painter.strokePath(shape, QPen(QBrush(stroke), 1));
}

void paintIcon(QPainter &painter, const QPointF &centre, const GlobalProcessingAnimation &animation, qint64 elapsedMs)
{
    const QColor &accent = Palette::accentOrange();
    const double halo = iconSide * animation.pulseSizeAt(elapsedMs);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(accent, 0.15));
    painter.drawEllipse(centre, halo / 2, halo / 2);
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = Icons::pixmap(QStringLiteral("brain.head.profile"), QSize(16, 16), accent, dpr);
    painter.save();
    painter.translate(centre);
    painter.rotate(animation.rotationAngleAt(elapsedMs));
    painter.drawPixmap(QRectF(-8, -8, 16, 16), symbol, QRectF(symbol.rect()));
    painter.restore();
}

void paintTitleAndStrip(QPainter &painter, const QRectF &area, const GlobalProcessingAnimation &animation,
                        const QFont &baseFont)
{
    const QColor &accent = Palette::accentOrange();
    const QFont title = sized(baseFont, 13, QFont::DemiBold);
    const QFontMetricsF metrics(title);
    const QString text = QStringLiteral("AI Matching");
    const double titleHeight = metrics.height();
    const double stackHeight = titleHeight + 3 + 2;
    const double top = area.center().y() - stackHeight / 2;
    const QRectF titleRect(area.left(), top, metrics.horizontalAdvance(text), titleHeight);
    QLinearGradient titleFill(titleRect.topLeft(), titleRect.topRight());
    titleFill.setColorAt(0, accent);
    titleFill.setColorAt(1, Palette::withOpacity(accent, 0.8));
    painter.setFont(title);
    painter.setPen(QPen(QBrush(titleFill), 1));
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, text);

    const double stripTop = top + titleHeight + 3;
    painter.setPen(Qt::NoPen);
    const int aspects = static_cast<int>(GlobalProcessingAnimation::matchingAspects().size());
    // A narrow card shortens the segments, so the strip ends inside the card.
    const double width = std::min(segmentWidth, (area.width() - segmentSpacing * (aspects - 1)) / aspects);
    for (int segment = 0; segment < aspects; ++segment) {
        const QRectF bar(area.left() + segment * (width + segmentSpacing), stripTop, width, 2);
        painter.setBrush(segment <= animation.currentAspectIndex() ? accent : SystemColors::gray(0.25));
        painter.drawRoundedRect(bar, 1, 1);
    }
}

void paintDots(QPainter &painter, const QRectF &row, const GlobalProcessingAnimation &animation, qint64 elapsedMs)
{
    const QColor &accent = Palette::accentOrange();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(accent, 0.7));
    for (int dot = 0; dot < 3; ++dot) {
        const double radius = 1.5 * animation.dotScaleAt(dot, elapsedMs);
        painter.drawEllipse(QPointF(row.left() + 1.5 + dot * 5, row.center().y()), radius, radius);
    }
}

void paintCaption(QPainter &painter, const QRectF &row, const GlobalProcessingAnimation &animation, const QFont &baseFont)
{
    const QFont caption = sized(baseFont, 11, QFont::Medium);
    const QRectF textRect(row.left() + 13 + 6, row.top(), row.width() - 19, row.height());
    painter.setFont(caption);
    painter.setPen(SystemColors::gray(0.9));
    const QString text = QFontMetricsF(caption).elidedText(animation.caption(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

QRectF contentOf(const QRectF &card) { return card.adjusted(paddingX, paddingY, -paddingX, -paddingY); }

// The icon's row at the top of the card's content, the dots' row under it.
QRectF firstRow(const QRectF &card)
{
    const QRectF content = contentOf(card);
    return {content.left(), content.top(), content.width(), iconSide};
}

QRectF secondRow(const QRectF &card, const QRectF &first)
{
    const QRectF content = contentOf(card);
    return {content.left(), first.bottom() + 8, content.width(), content.bottom() - first.bottom() - 8};
}
} // namespace MinimalProcessingCard

MinimalProcessingView::MinimalProcessingView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("minimalProcessingView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new AnimatedWidgetHelper(this);
    connect(&GlobalProcessingAnimation::shared(), &GlobalProcessingAnimation::changed, this,
            qOverload<>(&QWidget::update));
}

void MinimalProcessingView::paint(QPainter &painter, const QRectF &card, const GlobalProcessingAnimation &animation,
                                  qint64 elapsedMs, const QFont &baseFont)
{
    paintStill(painter, card, animation, baseFont);
    paintMotion(painter, card, animation, elapsedMs);
}

void MinimalProcessingView::paintStill(QPainter &painter, const QRectF &card, const GlobalProcessingAnimation &animation,
                                       const QFont &baseFont)
{
    using namespace MinimalProcessingCard;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(painter, card);
    const QRectF first = firstRow(card);
    paintTitleAndStrip(painter, first.adjusted(iconSide + 10, 0, 0, 0), animation, baseFont);
    paintCaption(painter, secondRow(card, first), animation, baseFont);
    painter.restore();
}

void MinimalProcessingView::paintMotion(QPainter &painter, const QRectF &card, const GlobalProcessingAnimation &animation,
                                        qint64 elapsedMs)
{
    using namespace MinimalProcessingCard;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF first = firstRow(card);
    paintIcon(painter, QPointF(first.left() + iconSide / 2, first.center().y()), animation, elapsedMs);
    paintDots(painter, secondRow(card, first), animation, elapsedMs);
    painter.restore();
}

QRectF MinimalProcessingView::motionBounds(const QRectF &card)
{
    using namespace MinimalProcessingCard;
    const QRectF first = firstRow(card);
    const QRectF second = secondRow(card, first);
    // The halo at its peak around the icon's centre, down to the dots at their largest.
    const double halo = iconSide * GlobalProcessingAnimation::pulsePeak / 2 + 1;
    const QPointF centre(first.left() + iconSide / 2, first.center().y());
    const double dotsBottom = second.center().y() + 1.5 * GlobalProcessingAnimation::dotPeak + 1;
    return QRectF(QPointF(centre.x() - halo, centre.y() - halo), QPointF(centre.x() + halo, std::max(centre.y() + halo, dotsBottom)));
}

QSize MinimalProcessingView::sizeHint() const
{
    return {200, cardHeight + 8};
}

QSize MinimalProcessingView::minimumSizeHint() const
{
    return {176, cardHeight + 8};
}

void MinimalProcessingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Room for the shadow: 4 points to each side, 8 below.
    const QRectF card(4, 0, width() - 8, cardHeight);
    paint(painter, card, GlobalProcessingAnimation::shared(), AnimationClock::shared().elapsedMs(), font());
}
