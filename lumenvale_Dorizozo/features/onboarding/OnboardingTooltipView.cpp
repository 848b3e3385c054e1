#include "features/onboarding/OnboardingTooltipView.h"

#include "services/tour/OnboardingTooltipManager.h"
#include "ui/CustomTooltipView.h"
#include "ui/KeptClear.h"
#include "ui/SheetLayer.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr int controlClearance = 4;
// Between the bubble's body and the words of a line that made room for it: its shadow's reach.
constexpr int roomGap = 12;
// Between the bubble's body and the window's trailing edge: its shadow's reach.
constexpr int windowMargin = 16;
// The narrowest the bubble becomes in a narrow window.
constexpr int narrowestWrapWidth = 280;

} // namespace

OnboardingTooltipView::OnboardingTooltipView(OnboardingTooltipManager *manager, QWidget *host)
    : QWidget(host)
    , m_manager(manager)
    , m_host(host)
    , m_bubble(new CustomTooltipView(text, CustomTooltipView::ArrowPosition::Left, CustomTooltipView::TooltipStyle::Dark, 0, false, {}, this))
{
    setObjectName(QStringLiteral("onboardingTooltip"));
    // A pointer, not a control: clicks on it and on its shadow reach what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bubble->setObjectName(QStringLiteral("onboardingTooltipBubble"));
    // Two lines rather than three: the bubble then fits between the search screen's controls
    // above it and the table's column titles below it.
    m_bubble->setWrapWidth(bubbleWrapWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bubble);
    host->installEventFilter(this);
    connect(manager, &OnboardingTooltipManager::stateChanged, this, &OnboardingTooltipView::refresh);
    // A sheet opened over the screen covers the bubble: it is hidden until the sheet goes. A
    // line it keeps clear of that shows or moves has it find its place again.
    connect(&SheetLayer::changes(), &SheetLayer::layersChanged, this, &OnboardingTooltipView::refresh, Qt::QueuedConnection);
    hide();
    refresh();
}

OnboardingTooltipView::~OnboardingTooltipView()
{
    giveBackRoom();
}

void OnboardingTooltipView::findRow()
{
    if (m_row || !m_host)
        return;
    m_row = m_host->findChild<QWidget *>(targetRowName);
    // The row keeps its place inside its list when the list itself moves (a taller header above
    // it, a scrolled sidebar), so the bubble watches every widget between the row and the host.
    for (QWidget *widget = m_row; widget && widget != m_host; widget = widget->parentWidget())
        widget->installEventFilter(this);
}

bool OnboardingTooltipView::placesRow(QObject *watched) const
{
    if (watched == m_host)
        return true;
    for (QWidget *widget = m_row; widget && widget != m_host; widget = widget->parentWidget()) {
        if (widget == watched)
            return true;
    }
    return false;
}

QPoint OnboardingTooltipView::arrowTipInHost() const
{
    return pos() + m_bubble->geometry().topLeft() + m_bubble->arrowTip().toPoint();
}

QRect OnboardingTooltipView::bubbleRectInHost() const
{
    return m_bubble->bubbleRect().toAlignedRect().translated(pos() + m_bubble->geometry().topLeft());
}

QList<OnboardingTooltipView::Control> OnboardingTooltipView::controlsInHost() const
{
    QList<Control> controls;
    const QList<QWidget *> widgets = m_host->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const bool isField = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)
                             || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QAbstractSlider *>(widget)
                             || qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget);
        const bool line = KeptClear::isMarked(widget);
        if (!(line || isField) || widget == this || isAncestorOf(widget) || !widget->isVisibleTo(m_host))
            continue;
        // What shows of it: its rectangle cut by every widget it lies in (a scrolled list's
        // viewport hides the rows scrolled away).
        QRect shown(widget->mapTo(m_host, QPoint(0, 0)), widget->size());
        for (QWidget *holder = widget->parentWidget(); holder && holder != m_host && !shown.isEmpty(); holder = holder->parentWidget())
            shown &= QRect(holder->mapTo(m_host, QPoint(0, 0)), holder->size());
        // A line's words where they lie without the room it gave the bubble, so that the room
        // stays while the bubble stays: a line that grew is that much shorter, a line lowered by
        // what holds it that much higher.
        if (line && KeptClear::roomHolder(widget) == widget)
            shown.setHeight(shown.height() - KeptClear::roomAbove(widget));
        else if (line)
            shown.translate(0, -KeptClear::roomAbove(widget));
        // A little room around each, so the bubble does not end right on a control's edge.
        if (!shown.isEmpty())
            controls.append({widget, shown.adjusted(-controlClearance, -controlClearance, controlClearance, controlClearance), line});
    }
    return controls;
}

double OnboardingTooltipView::clearestArrowOffset(const QRect &body, const QList<Control> &controls) const
{
    // The area of the buttons and fields it covers first, then of the lines: a line can make
    // room below the bubble, a button cannot move.
    const auto covering = [&controls](const QRect &place) {
        std::pair<qint64, qint64> area{0, 0};
        for (const Control &control : controls) {
            const QRect covered = place & control.place;
            (control.line ? area.second : area.first) += qint64(covered.width()) * covered.height();
        }
        return area;
    };
    // From the middle outwards, a point at a time; a positive offset lowers the arrow and so
    // raises the bubble.
    const int reach = int(m_bubble->maxArrowOffset());
    int best = 0;
    std::pair<qint64, qint64> least = covering(body);
    for (int step = 1; step <= reach && least != std::pair<qint64, qint64>{0, 0}; ++step) {
        for (const int offset : {step, -step}) {
            const std::pair<qint64, qint64> covered = covering(body.translated(0, -offset));
            if (covered < least) {
                least = covered;
                best = offset;
            }
        }
    }
    return best;
}

int OnboardingTooltipView::wrapWidthBeside(const QPoint &target) const
{
    const int beside = m_host->width() - target.x() - CustomTooltipView::arrowHeight - windowMargin;
    return std::clamp(beside, narrowestWrapWidth, bubbleWrapWidth);
}

void OnboardingTooltipView::takeRoomFrom(const QList<Control> &covered, const QRect &body)
{
    QList<QPointer<QWidget>> givers;
    for (const Control &line : covered) {
        const int top = line.place.top() + controlClearance;
        KeptClear::giveRoomAbove(line.widget, body.bottom() + 1 + roomGap - top);
        givers.append(line.widget);
    }
    for (const QPointer<QWidget> &giver : std::as_const(m_roomGivers)) {
        if (giver && !givers.contains(giver))
            KeptClear::giveRoomAbove(giver, 0);
    }
    m_roomGivers = givers;
}

void OnboardingTooltipView::giveBackRoom()
{
    takeRoomFrom({}, QRect());
}

void OnboardingTooltipView::refresh()
{
    findRow();
    const bool wanted = m_manager && m_manager->isTooltipVisible() && m_row && m_row->isVisibleTo(m_host);
    if (!wanted) {
        giveBackRoom();
        hide();
        return;
    }
    // Lays the bubble so that its arrow's tip touches the middle of the row's trailing edge.
    const QPoint target = m_row->mapTo(m_host, QPoint(m_row->width(), m_row->height() / 2));
    m_bubble->setWrapWidth(wrapWidthBeside(target));
    resize(sizeHint());
    // Laid out now, hidden or not (a hidden widget's layouts wait for it to show): the arrow's
    // tip is measured from where the bubble's own layout puts its text.
    for (QLayout *laidOut : {layout(), m_bubble->layout()}) {
        laidOut->invalidate();
        laidOut->activate();
    }
    m_bubble->setArrowOffset(0);
    const QPoint centredTip = m_bubble->geometry().topLeft() + m_bubble->arrowTip().toPoint();
    const QRect centredBody = m_bubble->bubbleRect().toAlignedRect().translated(target - centredTip + m_bubble->geometry().topLeft());
    // Clear of the buttons and fields, and of the lines where a place beside the row leaves
    // them uncovered too; the lines it still covers make room.
    const QList<Control> controls = controlsInHost();
    const double offset = clearestArrowOffset(centredBody, controls);
    m_bubble->setArrowOffset(offset);
    const QPoint tip = m_bubble->geometry().topLeft() + m_bubble->arrowTip().toPoint();
    move(target - tip);
    // Under a sheet: the bubble belongs to the window below it, not over the sheet's words. The
    // room the lines gave stays, so that the screen does not move under the sheet.
    if (SheetLayer::coversPartOf(m_host, geometry())) {
        hide();
        return;
    }
    const QRect body = bubbleRectInHost();
    QList<Control> covered;
    std::copy_if(controls.cbegin(), controls.cend(), std::back_inserter(covered),
                 [&body](const Control &control) { return control.line && control.place.intersects(body); });
    takeRoomFrom(covered, body);
    show();
    raise();
}

bool OnboardingTooltipView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        if (placesRow(watched))
            QMetaObject::invokeMethod(this, &OnboardingTooltipView::refresh, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
