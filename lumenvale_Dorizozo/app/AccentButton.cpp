/*
 * Paints a push button by hand: a rounded gradient fill, a thin outline, then a text with an
 * optional symbol after it, centred as one group. setLabel() stores both parts; sizeHint() and
 * paintEvent() measure with the same font and spacing constants, so a change to one of them needs
 * the same change in the other. QAbstractButton supplies the clicks and the pressed state.
 */
#include "app/AccentButton.h"

#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr qreal cornerRadius = 12;
constexpr int verticalInset = 16;
constexpr int labelSpacing = 8;
constexpr int symbolSize = 16;
} // namespace

AccentButton::AccentButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFont(TextStyle::font(16, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Palette::withOpacity(Palette::accentOrange(), 0.3));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
}

void AccentButton::setLabel(const QString &text, const QString &trailingSymbol)
{
    setText(text);
    m_trailingSymbol = trailingSymbol;
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize AccentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The last 32 leaves 16 on either side of the centred label: a text 100 wide gives 156, and
    // paintEvent() then starts it at (156 - 124) / 2 = 16.
    return {metrics.horizontalAdvance(text()) + labelSpacing + symbolSize + 32, metrics.height() + 2 * verticalInset};
}

void AccentButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void AccentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // The halved opacity reaches the fill and the pressed shade; outline, text and symbol come
    // after restore() at full strength.
    painter.save();
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    QLinearGradient fill(shape.topLeft(), shape.topRight());
    fill.setColorAt(0, Palette::accentOrange());
    fill.setColorAt(1, Palette::accentOrangeDark());
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
    if (isDown()) {
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
    }
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::silverGray(), 1));
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);

    const QColor ink = Palette::inkBlack();
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int labelWidth = textWidth + labelSpacing + symbolSize;
    const int left = (width() - labelWidth) / 2;
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRect(left, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());

    if (m_trailingSymbol.isEmpty())
        return;
    const QRect symbolRect(left + textWidth + labelSpacing, (height() - symbolSize) / 2, symbolSize, symbolSize);
    // The symbol gets its own image because SourceIn recolours whatever its target already holds;
    // on the button itself it would paint the whole square. At a pixel ratio of 2 the image is 32
    // by 32.
    QImage symbol(symbolRect.size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    symbol.setDevicePixelRatio(devicePixelRatioF());
    symbol.fill(Qt::transparent);
    QPainter symbolPainter(&symbol);
    Icons::named(m_trailingSymbol).paint(&symbolPainter, QRect(QPoint(0, 0), symbolRect.size()));
    symbolPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    symbolPainter.fillRect(QRect(QPoint(0, 0), symbolRect.size()), ink);
    symbolPainter.end();
    painter.drawImage(symbolRect.topLeft(), symbol);
}
