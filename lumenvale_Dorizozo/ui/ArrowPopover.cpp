#include "ui/ArrowPopover.h"

#include "models/Palette.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int shadowMargin = 6;
constexpr int cornerRadius = 10;
} // namespace

ArrowPopover::ArrowPopover(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_layout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout->setSpacing(0);
    applyMargins();
}

void ArrowPopover::setContentWidget(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_layout->addWidget(content);
}

void ArrowPopover::applyMargins()
{
    const int top = shadowMargin + (m_edge == ArrowEdge::Top ? arrowHeight : 0);
    const int bottom = shadowMargin + (m_edge == ArrowEdge::Bottom ? arrowHeight : 0);
    m_layout->setContentsMargins(shadowMargin + 12, top + 10, shadowMargin + 12, bottom + 10);
}

void ArrowPopover::fitContent(const QRect &available)
{
    // Not adjustSize(): it caps a window at two thirds of the screen, which cuts a tall
    // content's wrapped lines on a small screen.
    m_layout->activate();
    const QSize hint = sizeHint();
    const int height = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(hint.width()) : hint.height();
    resize(hint.width(), std::min(height, available.height()));
}

void ArrowPopover::showFor(QWidget *anchor, ArrowEdge preferred)
{
    if (!anchor)
        return;
    m_edge = preferred;
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(anchorRect.center() - QPoint(2000, 2000), QSize(4000, 4000));
    applyMargins();
    fitContent(available);
    if (m_edge == ArrowEdge::Top && anchorRect.bottom() + height() > available.bottom())
        m_edge = ArrowEdge::Bottom;
    else if (m_edge == ArrowEdge::Bottom && anchorRect.top() - height() < available.top())
        m_edge = ArrowEdge::Top;
    applyMargins();
    fitContent(available);

    int x = anchorRect.center().x() - width() / 2;
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() - width()));
    const int y = m_edge == ArrowEdge::Top ? anchorRect.bottom() + 1 - shadowMargin + 2 : anchorRect.top() - height() + shadowMargin - 2;
    const int minTip = shadowMargin + cornerRadius + arrowWidth / 2;
    m_arrowTipX = std::clamp(anchorRect.center().x() - x, minTip, std::max(minTip, width() - minTip));
    move(x, y);
    show();
}

void ArrowPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(shadowMargin, shadowMargin + (m_edge == ArrowEdge::Top ? arrowHeight : 0),
                                                -shadowMargin, -shadowMargin - (m_edge == ArrowEdge::Bottom ? arrowHeight : 0));
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    QPainterPath arrow;
    const double tip = m_arrowTipX;
    if (m_edge == ArrowEdge::Top) {
        arrow.moveTo(tip - arrowWidth / 2.0, card.top() + 1);
        arrow.lineTo(tip, card.top() - arrowHeight);
        arrow.lineTo(tip + arrowWidth / 2.0, card.top() + 1);
    } else {
        arrow.moveTo(tip - arrowWidth / 2.0, card.bottom() - 1);
        arrow.lineTo(tip, card.bottom() + arrowHeight);
        arrow.lineTo(tip + arrowWidth / 2.0, card.bottom() - 1);
    }
    arrow.closeSubpath();
    shape = shape.united(arrow);

    for (int i = shadowMargin; i > 0; --i) {
        painter.setPen(QPen(QColor(0, 0, 0, 6), i * 1.5));
        painter.drawPath(shape.translated(0, 1));
    }
    painter.setPen(QPen(Palette::silverGray(), 1));
    painter.setBrush(Palette::pureWhite());
    painter.drawPath(shape);
}

void ArrowPopover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    Q_EMIT closed();
}

void ArrowPopover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
