#include "ui/CustomTooltipView.h"

#include "models/Palette.h"
#include "ui/Icons.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace {

struct ShadowSpec
{
    QColor color;
    double radius;
    QPointF offset;
};

ShadowSpec shadowFor(CustomTooltipView::TooltipStyle style)
{
    return style == CustomTooltipView::TooltipStyle::Light ? ShadowSpec{QColor(0, 0, 0, 38), 15, {0, 2}}
                                                           : ShadowSpec{QColor(0, 0, 0, 128), 10, {0, 5}};
}

} // namespace

CustomTooltipView::CustomTooltipView(const QString &text, ArrowPosition arrowPosition, TooltipStyle style, double arrowOffset,
                                     bool showCloseButton, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_arrowPosition(arrowPosition)
    , m_style(style)
    , m_arrowOffset(arrowOffset)
    , m_onClose(std::move(onClose))
    , m_label(new QLabel(text, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_label->setObjectName(QStringLiteral("tooltipText"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    QFont font = m_label->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    m_horizontalPadding = showCloseButton ? 28 : 16;
    m_label->setContentsMargins(m_horizontalPadding, 12, m_horizontalPadding, 12);
    fitLabel(400);

    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    const QMargins shadow = shadowMargins();
    QMargins margins = shadow;
    switch (arrowPosition) {
    case ArrowPosition::Top: margins.setTop(margins.top() + arrowHeight); break;
    case ArrowPosition::Bottom: margins.setBottom(margins.bottom() + arrowHeight); break;
    case ArrowPosition::Left: margins.setLeft(margins.left() + arrowHeight); break;
    case ArrowPosition::Right: margins.setRight(margins.right() + arrowHeight); break;
    }
    layout->setContentsMargins(margins);
    layout->addWidget(m_label, 0, 0);
    if (showCloseButton) {
        m_closeButton = new QToolButton(this);
        m_closeButton->setObjectName(QStringLiteral("tooltipCloseButton"));
        m_closeButton->setAutoRaise(true);
        m_closeButton->setCursor(Qt::PointingHandCursor);
        m_closeButton->setIconSize({16, 16});
        m_closeButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
        connect(m_closeButton, &QToolButton::clicked, this, [this] {
            if (m_onClose)
                m_onClose();
        });
    }
    applyStyle();
}

QMargins CustomTooltipView::shadowMargins() const
{
    return {16, 14, 16, 20};
}

void CustomTooltipView::setStyle(TooltipStyle style)
{
    m_style = style;
    applyStyle();
}

QColor CustomTooltipView::fillColor() const
{
    return m_style == TooltipStyle::Light ? QColor(Qt::white) : Palette::accentOrange();
}

QColor CustomTooltipView::textColor() const
{
    return m_style == TooltipStyle::Light ? QColor(Qt::black) : QColor(Qt::white);
}

QColor CustomTooltipView::closeIconColor() const
{
    return m_style == TooltipStyle::Light ? QColor(0, 0, 0, 153) : QColor(255, 255, 255, 179);
}

void CustomTooltipView::applyStyle()
{
    const ShadowSpec shadow = shadowFor(m_style);
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setColor(shadow.color);
    effect->setBlurRadius(shadow.radius * 2);
    effect->setOffset(shadow.offset);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, textColor());
    m_label->setPalette(palette);
    if (m_closeButton) {
        m_closeButton->setIcon(Icons::named(QStringLiteral("xmark.circle.fill"), closeIconColor()));
        m_closeButton->setFixedSize(16, 16);
    }
    update();
}

void CustomTooltipView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_closeButton) {
        const QRect bubble = m_label->geometry();
        m_closeButton->move(bubble.right() + 1 - 8 - m_closeButton->width(), bubble.top() + 8);
        m_closeButton->raise();
    }
}

void CustomTooltipView::setArrowOffset(double offset)
{
    if (qFuzzyCompare(offset + 1, m_arrowOffset + 1))
        return;
    m_arrowOffset = offset;
    update();
}

void CustomTooltipView::fitLabel(int wrapWidth)
{
    const QFontMetrics metrics(m_label->font());
    const int textWidth = std::min(wrapWidth - 2 * m_horizontalPadding, metrics.horizontalAdvance(m_label->text()) + 2);
    m_label->setFixedWidth(textWidth + 2 * m_horizontalPadding);
}

void CustomTooltipView::setWrapWidth(int width)
{
    fitLabel(width);
    adjustSize();
}

double CustomTooltipView::maxArrowOffset() const
{
    const QRectF bubble = bubbleRect();
    const bool vertical = m_arrowPosition == ArrowPosition::Left || m_arrowPosition == ArrowPosition::Right;
    const double side = vertical ? bubble.height() : bubble.width();
    return std::max(0.0, side / 2 - cornerRadius - arrowWidth / 2.0);
}

QRectF CustomTooltipView::bubbleRect() const
{
    return QRectF(m_label->geometry());
}

QPointF CustomTooltipView::arrowTip() const
{
    const QRectF bubble = bubbleRect();
    switch (m_arrowPosition) {
    case ArrowPosition::Top: return {bubble.center().x() + m_arrowOffset, bubble.top() - arrowHeight};
    case ArrowPosition::Bottom: return {bubble.center().x() + m_arrowOffset, bubble.bottom() + arrowHeight};
    case ArrowPosition::Left: return {bubble.left() - arrowHeight, bubble.center().y() + m_arrowOffset};
    case ArrowPosition::Right: return {bubble.right() + arrowHeight, bubble.center().y() + m_arrowOffset};
    }
    return {};
}

void CustomTooltipView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = bubbleRect();
    const QPointF tip = arrowTip();
    QPainterPath shape;
    shape.addRoundedRect(bubble, cornerRadius, cornerRadius);
    QPainterPath arrow;
    const double half = arrowWidth / 2.0;
    switch (m_arrowPosition) {
    case ArrowPosition::Top:
        arrow.moveTo(tip.x() - half, bubble.top() + 1);
        arrow.lineTo(tip);
        arrow.lineTo(tip.x() + half, bubble.top() + 1);
        break;
    case ArrowPosition::Bottom:
        arrow.moveTo(tip.x() - half, bubble.bottom() - 1);
        arrow.lineTo(tip);
        arrow.lineTo(tip.x() + half, bubble.bottom() - 1);
        break;
    case ArrowPosition::Left:
        arrow.moveTo(bubble.left() + 1, tip.y() - half);
        arrow.lineTo(tip);
        arrow.lineTo(bubble.left() + 1, tip.y() + half);
        break;
    case ArrowPosition::Right:
        arrow.moveTo(bubble.right() - 1, tip.y() - half);
        arrow.lineTo(tip);
        arrow.lineTo(bubble.right() - 1, tip.y() + half);
        break;
    }
    arrow.closeSubpath();
    shape = shape.united(arrow);

    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawPath(shape);
}
