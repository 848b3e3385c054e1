#include "features/onboarding/OnboardingTooltipView.h"

#include "services/tour/OnboardingTooltipManager.h"
#include "ui/CustomTooltipView.h"

#include <QEvent>
#include <QVBoxLayout>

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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bubble);
    host->installEventFilter(this);
    connect(manager, &OnboardingTooltipManager::stateChanged, this, &OnboardingTooltipView::refresh);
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
    const QPoint tip = m_bubble->geometry().topLeft() + m_bubble->arrowTip().toPoint();
    move(target - tip);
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
