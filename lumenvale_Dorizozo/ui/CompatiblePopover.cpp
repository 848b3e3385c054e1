#include "ui/CompatiblePopover.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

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
        setAttribute(Qt::WA_TranslucentBackground);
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

protected:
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
        path = path.simplified();
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawPath(path);
    }

private:
    CompatiblePopover::ArrowEdge m_edge;
};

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
        static_cast<PopoverFrame *>(m_frame.data())->onHidden = nullptr;
        delete m_frame;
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

void CompatiblePopover::present()
{
    if (!m_anchor)
        return;
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    QScreen *screen = m_anchor->screen() ? m_anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();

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
    auto physical = [rightToLeft](ArrowEdge edge) {
        if (!rightToLeft)
            return edge;
        if (edge == ArrowEdge::Leading)
            return ArrowEdge::Trailing;
        if (edge == ArrowEdge::Trailing)
            return ArrowEdge::Leading;
        return edge;
    };

    PopoverFrame *frame = build(physical(m_arrowEdge.value_or(ArrowEdge::Bottom)));
    m_presentedEdge = m_arrowEdge ? *m_arrowEdge : chooseEdge(anchorRect, frame->size(), available);
    if (physical(m_presentedEdge) != physical(m_arrowEdge.value_or(ArrowEdge::Bottom))) {
        delete frame;
        frame = build(physical(m_presentedEdge));
    }
    frame->move(positionFor(physical(m_presentedEdge), anchorRect, frame->size(), available));
    frame->onHidden = [this] { onFrameHidden(); };
    m_frame = frame;
    frame->show();
}

void CompatiblePopover::dismiss()
{
    if (!m_frame)
        return;
    auto *frame = static_cast<PopoverFrame *>(m_frame.data());
    m_frame = nullptr;
    frame->onHidden = nullptr;
    frame->hide();
    frame->deleteLater();
}

// The popup closed itself (a click outside or Escape): publish the flag the caller binds to.
void CompatiblePopover::onFrameHidden()
{
    if (m_frame) {
        static_cast<PopoverFrame *>(m_frame.data())->onHidden = nullptr;
        m_frame->deleteLater();
        m_frame = nullptr;
    }
    if (m_shown) {
        m_shown = false;
        Q_EMIT shownChanged(false);
    }
}

CompatiblePopover::ArrowEdge CompatiblePopover::chooseEdge(const QRect &anchorRect, const QSize &size,
                                                           const QRect &screen) const
{
    if (screen.isEmpty())
        return ArrowEdge::Bottom;
    const int roomBelow = screen.bottom() - anchorRect.bottom();
    const int roomAbove = anchorRect.top() - screen.top();
    if (roomBelow >= size.height() || roomBelow >= roomAbove)
        return ArrowEdge::Bottom;
    return ArrowEdge::Top;
}

QPoint CompatiblePopover::positionFor(ArrowEdge physicalEdge, const QRect &anchorRect, const QSize &size,
                                      const QRect &screen) const
{
    QPoint position;
    switch (physicalEdge) {
    case ArrowEdge::Top:
        position = QPoint(anchorRect.center().x() - size.width() / 2, anchorRect.top() - size.height());
        break;
    case ArrowEdge::Bottom:
        position = QPoint(anchorRect.center().x() - size.width() / 2, anchorRect.bottom() + 1);
        break;
    case ArrowEdge::Leading:
        position = QPoint(anchorRect.left() - size.width(), anchorRect.center().y() - size.height() / 2);
        break;
    case ArrowEdge::Trailing:
        position = QPoint(anchorRect.right() + 1, anchorRect.center().y() - size.height() / 2);
        break;
    }
    if (screen.isEmpty())
        return position;
    // Slide along the anchor's side to stay on screen; the side itself is kept.
    if (physicalEdge == ArrowEdge::Top || physicalEdge == ArrowEdge::Bottom)
        position.setX(std::clamp(position.x(), screen.left(), std::max(screen.left(), screen.right() - size.width() + 1)));
    else
        position.setY(std::clamp(position.y(), screen.top(), std::max(screen.top(), screen.bottom() - size.height() + 1)));
    return position;
}
