/*
 * Draws the arrow and trash buttons of a card header by hand. Enter and leave events flip a hover
 * flag and ask for a repaint, and the paint methods pick their colours from that flag. The arrow
 * does not toggle itself when clicked: its owner changes its own state and hands the result over
 * through setCollapsed, which swaps chevron and tooltip.
 */
#include "features/profile/editors/CardControls.h"

#include "models/Palette.h"
#include "ui/Icons.h"

#include <QPainter>

CollapseArrowButton::CollapseArrowButton(int diameter, int chevronSize, QStringList helpTexts, QWidget *parent)
    : QAbstractButton(parent)
    , m_diameter(diameter)
    , m_chevronSize(chevronSize)
    , m_helpTexts(std::move(helpTexts))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Index 0 is the collapsed text, as m_collapsed starts out true. value() yields an empty
    // string when the list is too short, so a missing text just means no tooltip.
    setToolTip(m_helpTexts.value(0));
}

void CollapseArrowButton::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    setToolTip(m_helpTexts.value(collapsed ? 0 : 1));
    update();
}

QSize CollapseArrowButton::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void CollapseArrowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Palette::accentOrange();
    // The half-pixel inset keeps the 1-wide outline inside the widget: with diameter 24 the circle
    // runs from 0.5 to 23.5 and its stroke from 0 to 24.
    const QRectF circle = QRectF(0.5, 0.5, m_diameter - 1, m_diameter - 1);
    painter.setBrush(Palette::withOpacity(accent, m_hovered ? 0.3 : 0.2));
    painter.setPen(QPen(Palette::withOpacity(accent, m_hovered ? 0.6 : 0.4), 1));
    painter.drawEllipse(circle);
    const QString chevron = m_collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
    const QPixmap symbol = Icons::pixmap(chevron, {m_chevronSize, m_chevronSize}, m_hovered ? Palette::withOpacity(accent, 0.9) : accent,
                                         devicePixelRatioF());
    painter.drawPixmap(QPointF((m_diameter - m_chevronSize) / 2.0, (m_diameter - m_chevronSize) / 2.0), symbol);
}

void CollapseArrowButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CollapseArrowButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

HoverDeleteButton::HoverDeleteButton(int symbolSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbolSize(symbolSize)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize HoverDeleteButton::sizeHint() const
{
    // The extra 12 leave 6 on each side, the offset at which paintEvent draws the symbol, so the
    // two must change together. Size 13 gives 25 by 25.
    return {m_symbolSize + 12, m_symbolSize + 12};
}

void HoverDeleteButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(Qt::red, 0.2));
        painter.drawEllipse(rect());
    }
    const QColor color = m_hovered ? QColor(Qt::red) : Palette::withOpacity(colorFromHex(QStringLiteral("6B7280")), 0.7);
    painter.drawPixmap(QPointF(6, 6), Icons::pixmap(QStringLiteral("trash"), {m_symbolSize, m_symbolSize}, color, devicePixelRatioF()));
}

void HoverDeleteButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverDeleteButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
