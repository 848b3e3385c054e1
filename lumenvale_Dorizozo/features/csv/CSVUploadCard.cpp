/*
 * Keeps layout and painting in step: the constructor adds to the stack's margins the shadow room
 * that cardRect() takes off the widget, and paintEvent() draws shadow, fill and outline in that
 * same rectangle.
 */
#include "features/csv/CSVUploadCard.h"

#include "models/Palette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int csvCardRadius = 16;
// Room for the shadow (radius 20, 10 points down), kept inside the widget.
constexpr int csvCardShadowSide = 12;
constexpr int csvCardShadowTop = 4;
constexpr int csvCardShadowBottom = 20;

} // namespace

CSVUploadCard::CSVUploadCard(QWidget *parent)
    : QWidget(parent)
    , m_shadow(Palette::withOpacity(Palette::accentOrange(), 0.1), 20, QPointF(0, 10), csvCardRadius)
    , m_stack(new QVBoxLayout(this))
{
    // Left is 12 + 24 = 36, top 4 + 24 = 28 and bottom 20 + 24 = 44, so children start 24 points
    // inside the visible card on each side.
    m_stack->setContentsMargins(csvCardShadowSide + padding, csvCardShadowTop + padding, csvCardShadowSide + padding,
                               csvCardShadowBottom + padding);
    m_stack->setSpacing(16);
}

QRect CSVUploadCard::cardRect() const
{
    return rect().adjusted(csvCardShadowSide, csvCardShadowTop, -csvCardShadowSide, -csvCardShadowBottom);
}

void CSVUploadCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the outline of width 1 falls on whole pixels instead of blurring over two.
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    m_shadow.paint(painter, card);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, Palette::withOpacity(Palette::accentOrange(), 0.15));
    gradient.setColorAt(1, Palette::lightGray());
    // The gradient is mostly transparent at its start, so without this white base the shadow would
    // show through.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::pureWhite());
    painter.drawRoundedRect(card, csvCardRadius, csvCardRadius);
    painter.setPen(QPen(Palette::coolGray(), 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(card, csvCardRadius, csvCardRadius);
}
