#include "ui/CompatiblePopover.h"

#include "ui/PopoverPlacement.h"
#include "ui/WindowTranslucency.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int arrowSize = 8;
constexpr int compatiblePopoverCornerRadius = 8;
constexpr int contentPadding = 8;

// The popup window itself: a rounded panel with an arrow on the side facing the anchor.
class PopoverFrame : public QFrame
{
public:
    PopoverFrame(CompatiblePopover::ArrowEdge physicalEdge, QWidget *parent)
        : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , m_edge(physicalEdge)
    {
        setObjectName(QStringLiteral("compatiblePopover"));
        WindowTranslucency::prepare(this);
        auto *layout = new QVBoxLayout(this);
        QMargins margins(contentPadding, contentPadding, contentPadding, contentPadding);
        // The arrow sits on the side facing the anchor, which is opposite the anchor edge.
        switch (m_edge) {
        case CompatiblePopover::ArrowEdge::Top:
            margins.setBottom(margins.bottom() + arrowSize);
            break;
        case CompatiblePopover::ArrowEdge::Bottom:
            margins.setTop(margins.top() + arrowSize);
            break;
        case CompatiblePopover::ArrowEdge::Leading:
            margins.setRight(margins.right() + arrowSize);
            break;
        case CompatiblePopover::ArrowEdge::Trailing:
            margins.setLeft(margins.left() + arrowSize);
            break;
        }
        layout->setContentsMargins(margins);
    }

    std::function<void()> onHidden;
    // The content grew or shrank the frame after it was placed.
    std::function<void()> onResized;
    // The content asks for another size.
    std::function<void()> onLayoutChanged;

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QFrame::event(event);
        if (event->type() == QEvent::LayoutRequest && onLayoutChanged)
            onLayoutChanged();
        return handled;
    }

    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        if (onHidden)
            onHidden();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawPath(shape());
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        WindowTranslucency::shapeTo(this, shape());
        if (onResized)
            onResized();
    }

private:
    // The rounded panel with the arrow on the side facing the anchor.
    QPainterPath shape() const
    {
        QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPolygonF arrow;
        const QPointF center = body.center();
        switch (m_edge) {
        case CompatiblePopover::ArrowEdge::Top:
            body.setBottom(body.bottom() - arrowSize);
            arrow << QPointF(center.x() - arrowSize, body.bottom()) << QPointF(center.x(), body.bottom() + arrowSize)
                  << QPointF(center.x() + arrowSize, body.bottom());
            break;
        case CompatiblePopover::ArrowEdge::Bottom:
            body.setTop(body.top() + arrowSize);
            arrow << QPointF(center.x() - arrowSize, body.top()) << QPointF(center.x(), body.top() - arrowSize)
                  << QPointF(center.x() + arrowSize, body.top());
            break;
        case CompatiblePopover::ArrowEdge::Leading:
            body.setRight(body.right() - arrowSize);
            arrow << QPointF(body.right(), center.y() - arrowSize) << QPointF(body.right() + arrowSize, center.y())
                  << QPointF(body.right(), center.y() + arrowSize);
            break;
        case CompatiblePopover::ArrowEdge::Trailing:
            body.setLeft(body.left() + arrowSize);
            arrow << QPointF(body.left(), center.y() - arrowSize) << QPointF(body.left() - arrowSize, center.y())
                  << QPointF(body.left(), center.y() + arrowSize);
            break;
        }
        QPainterPath path;
        path.addRoundedRect(body, compatiblePopoverCornerRadius, compatiblePopoverCornerRadius);
        path.addPolygon(arrow);
        return path.simplified();
    }

    CompatiblePopover::ArrowEdge m_edge;
};

// The side of the anchor a popover with this arrow edge sits on, and back.
PopoverPlacement::Side sideOf(CompatiblePopover::ArrowEdge physicalEdge)
{
    switch (physicalEdge) {
    case CompatiblePopover::ArrowEdge::Top: return PopoverPlacement::Side::Above;
    case CompatiblePopover::ArrowEdge::Bottom: return PopoverPlacement::Side::Below;
    case CompatiblePopover::ArrowEdge::Leading: return PopoverPlacement::Side::Left;
    case CompatiblePopover::ArrowEdge::Trailing: return PopoverPlacement::Side::Right;
    }
    return PopoverPlacement::Side::Below;
}

CompatiblePopover::ArrowEdge edgeOf(PopoverPlacement::Side side)
{
    switch (side) {
    case PopoverPlacement::Side::Above: return CompatiblePopover::ArrowEdge::Top;
    case PopoverPlacement::Side::Below: return CompatiblePopover::ArrowEdge::Bottom;
    case PopoverPlacement::Side::Left: return CompatiblePopover::ArrowEdge::Leading;
    case PopoverPlacement::Side::Right: return CompatiblePopover::ArrowEdge::Trailing;
    }
    return CompatiblePopover::ArrowEdge::Bottom;
}

// Leading and trailing swap sides in a right-to-left layout; the mapping is its own inverse.
CompatiblePopover::ArrowEdge mirroredFor(CompatiblePopover::ArrowEdge edge, bool rightToLeft)
{
    if (!rightToLeft)
        return edge;
    if (edge == CompatiblePopover::ArrowEdge::Leading)
        return CompatiblePopover::ArrowEdge::Trailing;
    if (edge == CompatiblePopover::ArrowEdge::Trailing)
        return CompatiblePopover::ArrowEdge::Leading;
    return edge;
}

} // namespace

CompatiblePopover::CompatiblePopover(QWidget *anchor, std::optional<ArrowEdge> arrowEdge, ContentBuilder content)
    : QObject(anchor)
    , m_anchor(anchor)
    , m_arrowEdge(arrowEdge)
    , m_content(std::move(content))
{
}

CompatiblePopover::~CompatiblePopover()
{
    if (m_frame) {
        auto *frame = static_cast<PopoverFrame *>(m_frame.data());
        frame->onHidden = nullptr;
        frame->onResized = nullptr;
        frame->onLayoutChanged = nullptr;
        delete frame;
    }
}

void CompatiblePopover::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (shown)
        present();
    else
        dismiss();
    Q_EMIT shownChanged(m_shown);
}

QRect CompatiblePopover::anchorRect() const
{
    return QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
}

QRect CompatiblePopover::availableGeometry() const
{
    QScreen *screen = m_anchor->screen() ? m_anchor->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void CompatiblePopover::present()
{
    if (!m_anchor)
        return;
    const QRect anchorRect = this->anchorRect();
    const QRect available = availableGeometry();

    // The frame is sized with a provisional edge, then rebuilt only if the chosen side
    // differs in orientation (it changes which margin holds the arrow).
    auto build = [this](ArrowEdge physicalEdge) {
        auto *frame = new PopoverFrame(physicalEdge, m_anchor);
        if (QWidget *body = m_content ? m_content() : nullptr)
            frame->layout()->addWidget(body);
        frame->adjustSize();
        return frame;
    };
    const bool rightToLeft = m_anchor->layoutDirection() == Qt::RightToLeft;
    auto physical = [rightToLeft](ArrowEdge edge) { return mirroredFor(edge, rightToLeft); };

    const ArrowEdge asked = physical(m_arrowEdge.value_or(ArrowEdge::Bottom));
    PopoverFrame *frame = build(asked);
    PopoverPlacement::Placement placement = PopoverPlacement::place(anchorRect, frame->size(), available, sideOf(asked));
    // The arrow's side changes which margin holds it: the frame is built again for the side taken.
    if (edgeOf(placement.side) != asked) {
        delete frame;
        frame = build(edgeOf(placement.side));
        placement = PopoverPlacement::place(anchorRect, frame->size(), available, placement.side);
    }
    // Above or below the anchor the frame is never taller than the room on its side: content that
    // asks for more gives way (its lists scroll) rather than push the frame over the anchor.
    if (placement.side == PopoverPlacement::Side::Above || placement.side == PopoverPlacement::Side::Below) {
        frame->setMaximumHeight(std::max(PopoverPlacement::roomOn(placement.side, anchorRect, available), frame->minimumSizeHint().height()));
        placement = PopoverPlacement::place(anchorRect, frame->size().boundedTo(frame->maximumSize()), available, placement.side);
    }
    m_presentedEdge = physical(edgeOf(placement.side));
    frame->setGeometry(placement.geometry);
    frame->onHidden = [this] { onFrameHidden(); };
    frame->onResized = [this] { followContentSize(); };
    frame->onLayoutChanged = [this] { fitContent(); };
    m_frame = frame;
    frame->show();
}

// The frame takes the size its content asks for whenever that changes, as far as its room goes;
// followContentSize then places it again.
void CompatiblePopover::fitContent()
{
    if (!m_frame)
        return;
    const QSize wanted = m_frame->sizeHint().expandedTo(m_frame->minimumSizeHint()).boundedTo(m_frame->maximumSize());
    if (wanted != m_frame->size())
        m_frame->resize(wanted);
}

// Content that grows once shown (a list opened inside it) would push the frame past the screen
// from the corner it was placed at: the frame is placed again for its new size, on the side of
// the anchor that it was shown on, and inside the available geometry.
void CompatiblePopover::followContentSize()
{
    if (!m_frame || !m_anchor)
        return;
    const QRect available = availableGeometry();
    const PopoverPlacement::Side side = sideOf(mirroredFor(m_presentedEdge, m_anchor->layoutDirection() == Qt::RightToLeft));
    const PopoverPlacement::Placement placement = PopoverPlacement::place(anchorRect(), m_frame->size(), available, side);
    QRect geometry = placement.side == side ? placement.geometry : m_frame->geometry();
    geometry.moveBottom(std::min(geometry.bottom(), available.bottom()));
    geometry.moveTop(std::max(geometry.top(), available.top()));
    geometry.moveRight(std::min(geometry.right(), available.right()));
    geometry.moveLeft(std::max(geometry.left(), available.left()));
    if (geometry.topLeft() != m_frame->pos())
        m_frame->move(geometry.topLeft());
}

void CompatiblePopover::dismiss()
{
    if (!m_frame)
        return;
    auto *frame = static_cast<PopoverFrame *>(m_frame.data());
    m_frame = nullptr;
    frame->onHidden = nullptr;
    frame->onLayoutChanged = nullptr;
    frame->hide();
    frame->deleteLater();
}

// The popup closed itself (a click outside or Escape): publish the flag the caller binds to.
void CompatiblePopover::onFrameHidden()
{
    if (m_frame) {
        static_cast<PopoverFrame *>(m_frame.data())->onHidden = nullptr;
        static_cast<PopoverFrame *>(m_frame.data())->onLayoutChanged = nullptr;
        m_frame->deleteLater();
        m_frame = nullptr;
    }
    if (m_shown) {
        m_shown = false;
        Q_EMIT shownChanged(false);
    }
}
