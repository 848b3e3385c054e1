/*
 * Draws the workflow as a row of self-painted step buttons with thin connector lines between them,
 * and keeps it in step with the view model. The constructor builds the widgets once; after that
 * refresh alone changes their look, pulling each step's state by index whenever the current step
 * or the steps change. A click travels the other way, handing its index to the view model, and the
 * timeline itself does not decide which step is current.
 */
#include "features/dashboard/WorkflowTimelineView.h"

#include "features/dashboard/DashboardViewModel.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>

namespace {

constexpr int circleDiameter = 40;
constexpr int stepWidth = 170; // the semibold "CRM & Outreach" needs more than 140
constexpr int connectorWidth = 80;

} // namespace

HorizontalTimelineStepView::HorizontalTimelineStepView(const WorkflowStep &step, int stepNumber, QWidget *parent)
    : QAbstractButton(parent)
    , m_step(step)
    , m_stepNumber(stepNumber)
{
    // The virtual call resolves to this class's own sizeHint while the constructor runs, which is
    // fine because the size depends on constants alone.
    setFixedSize(sizeHint());
    setAccessibleName(step.title);
}

void HorizontalTimelineStepView::setFlags(bool isActive, bool isCompleted)
{
    m_isActive = isActive;
    m_isCompleted = isCompleted;
    update();
}

QSize HorizontalTimelineStepView::sizeHint() const
{
    // Adds up to 112: the circle band, a gap down to 60, the title at 60 to 84, a gap of 8 and the
    // subtitle at 92 to 112. paintEvent lays out its text with the same numbers, so change both
    // together.
    return {stepWidth, circleDiameter + 4 + 16 + 24 + 8 + 20};
}

void HorizontalTimelineStepView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = Palette::silverGray();
    QColor fill = Palette::withOpacity(border, 0.3);
    QColor ring = Palette::withOpacity(border, 0.2);
    // Completed wins over active for the circle, but the title below looks at m_isActive alone. A
    // step with both flags therefore shows a grey circle with a check mark under which the title
    // is still semibold.
    if (m_isCompleted) {
        fill = Palette::withOpacity(border, 0.8);
        ring = Palette::withOpacity(border, 0.5);
    } else if (m_isActive) {
        fill = Palette::accentOrange();
        ring = Palette::withOpacity(Palette::accentOrange(), 0.3);
    }
    // The 2 pixels at the top leave room for the ring, whose pen is centred on the edge and
    // reaches 1 pixel outside it. Across, (170 - 40) / 2 puts the circle at x = 65.
    const QRectF circle((width() - circleDiameter) / 2.0, 2, circleDiameter, circleDiameter);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (m_isCompleted) {
        // Insetting the 40 pixel circle by 12 on each side leaves a 16 pixel square for the check
        // mark.
        const QRect mark = circle.toRect().adjusted(12, 12, -12, -12);
        painter.drawPixmap(mark, Icons::pixmap(QStringLiteral("checkmark"), mark.size(), Palette::inkBlack(), devicePixelRatioF()));
    } else {
        painter.setFont(TextStyle::font(16, QFont::Bold));
        painter.setPen(m_isActive ? QColor(Qt::black) : Palette::steelGray());
        painter.drawText(circle, Qt::AlignCenter, QString::number(m_stepNumber));
    }
    const int textTop = circleDiameter + 4 + 16;
    painter.setFont(TextStyle::font(16, m_isActive ? QFont::DemiBold : QFont::Medium));
    painter.setPen(m_isActive ? Palette::inkBlack() : Palette::steelGray());
    painter.drawText(QRect(0, textTop, width(), 24), Qt::AlignCenter, m_step.title);
    // Lighter than the title, yet as readable as the screen's other grey texts.
    painter.setFont(TextStyle::font(14));
    painter.setPen(Palette::steelGray());
    painter.drawText(QRect(0, textTop + 24 + 8, width(), 20), Qt::AlignCenter, m_step.subtitle);
}

WorkflowTimelineView::WorkflowTimelineView(DashboardViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("workflowTimeline"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    const QList<WorkflowStep> steps = timelineSteps();
    for (int index = 0; index < steps.size(); ++index) {
        auto *stepView = new HorizontalTimelineStepView(steps[index], index + 1, this);
        stepView->setObjectName(QStringLiteral("timelineStep%1").arg(index));
        // The index is captured by value because the loop variable is gone by the time of a click.
        // It counts from 0, while the number drawn in the circle counts from 1.
        connect(stepView, &QAbstractButton::clicked, this, [this, index] { m_viewModel->navigateToStep(index); });
        m_stepViews.append(stepView);
        row->addWidget(stepView, 0, Qt::AlignTop);
        if (index + 1 < steps.size()) {
            auto *connectorBox = new QWidget(this);
            auto *box = new QVBoxLayout(connectorBox);
            // The top margin is 2 + 20 - 1 = 21, so the 2 pixel line covers 21 to 23 and is
            // centred on the circles' middle at 22.
            box->setContentsMargins(30, 2 + circleDiameter / 2 - 1, 30, 0);
            auto *connector = new QWidget(connectorBox);
            connector->setFixedSize(connectorWidth, 2);
            // Without this a plain child widget would not paint its Window colour, and the colour
            // set in refresh would not show.
            connector->setAutoFillBackground(true);
            box->addWidget(connector);
            box->addStretch();
            m_connectors.append(connector);
            row->addWidget(connectorBox, 0, Qt::AlignTop);
        }
    }
    row->addStretch();
    connect(m_viewModel, &DashboardViewModel::currentStepChanged, this, &WorkflowTimelineView::refresh);
    connect(m_viewModel, &DashboardViewModel::stepsChanged, this, &WorkflowTimelineView::refresh);
    // The signals report later changes only, so the first state has to be fetched here, once the
    // steps and connectors exist.
    refresh();
}

QList<WorkflowStep> WorkflowTimelineView::timelineSteps()
{
    return {{WorkflowStep::longList, QStringLiteral("Investor Matching"), {}, {}, {}},
            {WorkflowStep::shortList, QStringLiteral("Refine Selection"), {}, {}, {}},
            {WorkflowStep::crmOutreach, QStringLiteral("Review & Contact"), {}, {}, {}}};
}

void WorkflowTimelineView::refresh()
{
    for (int index = 0; index < m_stepViews.size(); ++index) {
        const DashboardViewModel::TimelineStepState state = m_viewModel->timelineStepState(index);
        m_stepViews[index]->setFlags(state.isActive, state.isCompleted);
        // A disabled button emits no clicked signal, so this is what keeps a step that is not
        // tappable from navigating.
        m_stepViews[index]->setEnabled(state.isTappable);
        m_stepViews[index]->setCursor(state.isTappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Connector i leads from step i to step i + 1 and takes its strength from step i being
        // completed. Three steps have two connectors, so the last step has none to colour.
        if (index < m_connectors.size()) {
            QPalette palette = m_connectors[index]->palette();
            palette.setColor(QPalette::Window, Palette::withOpacity(Palette::silverGray(), state.isCompleted ? 0.8 : 0.3));
            m_connectors[index]->setPalette(palette);
        }
    }
}
