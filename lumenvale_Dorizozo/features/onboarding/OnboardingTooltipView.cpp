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

namespace {

constexpr int controlClearance = 4;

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

QList<QRect> OnboardingTooltipView::controlsInHost(Controls which) const
{
    QList<QRect> controls;
    const QList<QWidget *> widgets = m_host->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const bool isField = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)
                             || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QAbstractSlider *>(widget)
                             || qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget);
        const bool counts = KeptClear::isMarked(widget) || (which == Controls::All && isField);
        if (!counts || widget == this || isAncestorOf(widget) || !widget->isVisibleTo(m_host))
            continue;
        // What shows of it: its rectangle cut by every widget it lies in (a scrolled list's
        // viewport hides the rows scrolled away).
        QRect shown(widget->mapTo(m_host, QPoint(0, 0)), widget->size());
        for (QWidget *holder = widget->parentWidget(); holder && holder != m_host && !shown.isEmpty(); holder = holder->parentWidget())
            shown &= QRect(holder->mapTo(m_host, QPoint(0, 0)), holder->size());
        // A little room around each, so the bubble does not end right on a control's edge.
        if (!shown.isEmpty())
            controls.append(shown.adjusted(-controlClearance, -controlClearance, controlClearance, controlClearance));
    }
    return controls;
}

double OnboardingTooltipView::clearestArrowOffset(const QRect &body) const
{
    const QList<QRect> controls = controlsInHost(Controls::All);
    const auto coveredArea = [&controls](const QRect &place) {
        qint64 area = 0;
        for (const QRect &control : controls) {
            const QRect covered = place & control;
            area += qint64(covered.width()) * covered.height();
        }
        return area;
    };
    // From the middle outwards, a point at a time; a positive offset lowers the arrow and so
    // raises the bubble.
    const int reach = int(m_bubble->maxArrowOffset());
    int best = 0;
    qint64 leastCovered = coveredArea(body);
    for (int step = 1; step <= reach && leastCovered > 0; ++step) {
        for (const int offset : {step, -step}) {
            const qint64 covered = coveredArea(body.translated(0, -offset));
            if (covered < leastCovered) {
                leastCovered = covered;
                best = offset;
            }
        }
    }
    return best;
}

void OnboardingTooltipView::refresh()
{
    findRow();
    const bool wanted = m_manager && m_manager->isTooltipVisible() && m_row && m_row->isVisibleTo(m_host);
    if (!wanted) {
        hide();
        return;
    }
    resize(sizeHint());
    // Lays the bubble so that its arrow's tip touches the middle of the row's trailing edge.
    const QPoint target = m_row->mapTo(m_host, QPoint(m_row->width(), m_row->height() / 2));
    layout()->activate();
    m_bubble->setArrowOffset(0);
    const QPoint centredTip = m_bubble->geometry().topLeft() + m_bubble->arrowTip().toPoint();
    const QRect centredBody = m_bubble->bubbleRect().toAlignedRect().translated(target - centredTip + m_bubble->geometry().topLeft());
    m_bubble->setArrowOffset(clearestArrowOffset(centredBody));
    const QPoint tip = m_bubble->geometry().topLeft() + m_bubble->arrowTip().toPoint();
    move(target - tip);
    // Under a sheet: the bubble belongs to the window below it, not over the sheet's words. Nor
    // does it lie over a line the screen wants read when no place beside the row leaves it clear.
    const QRect body = bubbleRectInHost();
    const QList<QRect> lines = controlsInHost(Controls::KeptClearOnly);
    const bool coversLine = std::any_of(lines.cbegin(), lines.cend(), [&body](const QRect &line) { return line.intersects(body); });
    if (coversLine || SheetLayer::coversPartOf(m_host, geometry())) {
        hide();
        return;
    }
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
