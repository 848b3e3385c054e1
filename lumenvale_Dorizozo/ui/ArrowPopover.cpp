/*
 * Sizes, places and paints a popup card whose body and arrow form one outline. Showing it follows
 * a fixed order: margins make room for the arrow, the card is fitted to its content, a side of the
 * anchor is chosen, and both steps are repeated for that side before the window is moved and
 * shaped. The window shape and the painting derive from the stored edge and arrow tip, so both
 * must be settled before the outline is asked for.
 */
#include "ui/ArrowPopover.h"

#include "models/Palette.h"
#include "ui/PopoverPlacement.h"
#include "ui/WindowTranslucency.h"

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
    WindowTranslucency::prepare(this);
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
    // The arrow's 8 pixels go to one side. With the Top edge the margins are 6 + 8 + 10 = 24
    // above, 6 + 10 = 16 below and 18 at the sides.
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
    // Wrapped text needs more height as it gets narrower, so the height is asked for at the hinted
    // width; the total includes the margins.
    const int height = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(hint.width()) : hint.height();
    resize(hint.width(), std::min(height, available.height()));
}

void ArrowPopover::showFor(QWidget *anchor, ArrowEdge preferred)
{
    if (!anchor)
        return;
    // The card's edge sits just past the anchor: the shadow margin overlaps it.
    const int overlap = shadowMargin - 2;
    const QRect anchorRect = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()).adjusted(0, overlap, 0, -overlap);
    const QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(anchorRect.center() - QPoint(2000, 2000), QSize(4000, 4000));
    const auto sideOf = [](ArrowEdge edge) { return edge == ArrowEdge::Top ? PopoverPlacement::Side::Below : PopoverPlacement::Side::Above; };
    m_edge = preferred;
    applyMargins();
    fitContent(available);
    const PopoverPlacement::Side side = PopoverPlacement::place(anchorRect, size(), available, sideOf(preferred)).side;
    m_edge = side == PopoverPlacement::Side::Below ? ArrowEdge::Top : ArrowEdge::Bottom;
    // The side may have flipped, which moves the arrow's room to the other margin, so margins and
    // fit are redone before the final position is taken.
    applyMargins();
    fitContent(available);
    const QRect placed = PopoverPlacement::place(anchorRect, size(), available, side).geometry;
    const int minTip = shadowMargin + cornerRadius + arrowWidth / 2;
    // The tip follows the anchor's middle but keeps off the rounded corners: minTip is 6 + 10 + 8
    // = 24, so a popover 200 wide allows 24 to 176. The inner max keeps the upper bound from
    // dropping below the lower one, which std::clamp requires.
    m_arrowTipX = std::clamp(anchorRect.center().x() - placed.x(), minTip, std::max(minTip, placed.width() - minTip));
    setGeometry(placed);
    // shape() reads rect(), so the geometry has to be set first.
    WindowTranslucency::shapeTo(this, shape());
    show();
}

QPainterPath ArrowPopover::shape() const
{
    const QRectF cardRect = QRectF(rect()).adjusted(shadowMargin, shadowMargin + (m_edge == ArrowEdge::Top ? arrowHeight : 0),
                                                    -shadowMargin, -shadowMargin - (m_edge == ArrowEdge::Bottom ? arrowHeight : 0));
    QPainterPath card;
    card.addRoundedRect(cardRect, cornerRadius, cornerRadius);
    QPainterPath arrow;
    const double tip = m_arrowTipX;
    if (m_edge == ArrowEdge::Top) {
        // The arrow's base reaches one pixel into the card, so that united() merges the two
        // without a line between them.
        arrow.moveTo(tip - arrowWidth / 2.0, cardRect.top() + 1);
        arrow.lineTo(tip, cardRect.top() - arrowHeight);
        arrow.lineTo(tip + arrowWidth / 2.0, cardRect.top() + 1);
    } else {
        arrow.moveTo(tip - arrowWidth / 2.0, cardRect.bottom() - 1);
        arrow.lineTo(tip, cardRect.bottom() + arrowHeight);
        arrow.lineTo(tip + arrowWidth / 2.0, cardRect.bottom() - 1);
    }
    arrow.closeSubpath();
    return card.united(arrow);
}

void ArrowPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = shape();
    // The soft shadow needs a compositor; an opaque window shaped to the card has no room for it.
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        // Six faint strokes, from 9 down to 1.5 wide, lie on top of each other. They overlap most
        // near the outline, so the shadow fades outwards.
        for (int i = shadowMargin; i > 0; --i) {
            painter.setPen(QPen(QColor(0, 0, 0, 6), i * 1.5));
            painter.drawPath(outline.translated(0, 1));
        }
    }
    painter.setPen(QPen(Palette::silverGray(), 1));
    painter.setBrush(Palette::pureWhite());
    painter.drawPath(outline);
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
