/*
 * Builds the scrolling workflow screen and redraws it from the workflow's view model. Both
 * constructors end in build(), which lays out the widgets, connects the view model's signals to
 * refresh() and calls refresh() once, so both view model pointers must be set before it runs.
 * showEvent() then starts loading the steps, and later changes come back through those signals.
 * When the screen that uses the application's services is destroyed, it offers its workflow to the
 * session, where the next such screen can pick it up.
 */
#include "features/dashboard/DashboardView.h"

#include "features/dashboard/CurrentStepView.h"
#include "features/dashboard/CurrentStepViewModel.h"
#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/WorkflowTimelineView.h"
#include "models/Palette.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"
#include "ui/LoadingIndicators.h"
#include "ui/ResearchRunLine.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int maximumStepWidth = 1200;

// The workflow kept while no workflow screen was shown, or a fresh one on the application's services.
DashboardViewModel *workflowOfSession(QObject *screen)
{
    // takeKept() empties the session's slot, so a kept workflow is handed to one screen only. The
    // new parent then owns it in place of the keeper.
    if (DashboardViewModel *kept = DashboardViewModel::takeKept()) {
        kept->setParent(screen);
        return kept;
    }
    return new DashboardViewModel(WorkflowContext::fromAuthService(), screen);
}

QCoro::Task<> startDashboard(QPointer<DashboardViewModel> viewModel)
{
    // The guarded pointer is copied into the coroutine, and nothing after the await uses the view
    // model, so the screen may go while the steps load.
    if (!viewModel)
        co_return;
    co_await viewModel->updateSteps();
    AnalyticsService::shared().logScreenView(QStringLiteral("Auto-Wizard"), QStringLiteral("DashboardView"));
}

} // namespace

DashboardView::DashboardView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(workflowOfSession(this))
    , m_stepViewModel(new CurrentStepViewModel(m_viewModel, SearchContext::fromAuthService(), CurrentStepViewModel::Services::fromApplication(), this))
    , m_keepsWorkflowOfSession(true)
{
    // m_viewModel is declared before m_stepViewModel in the class and so is initialised first; the
    // step's view model is built from it, and swapping the two declarations would pass an unset
    // pointer.
    build();
}

DashboardView::DashboardView(DashboardViewModel *viewModel, CurrentStepViewModel *stepViewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_stepViewModel(stepViewModel)
{
    // The screen becomes the owner of both objects. m_keepsWorkflowOfSession stays false on this
    // path, so they are deleted with the screen.
    m_viewModel->setParent(this);
    m_stepViewModel->setParent(this);
    build();
}

DashboardView::~DashboardView()
{
    // This has to happen in the destructor's body: QWidget's destructor deletes the children
    // afterwards, and a workflow that must survive has by then moved to another parent. One that
    // is not kept stays a child and is deleted.
    if (m_keepsWorkflowOfSession)
        m_viewModel->keepWhileStepTwoNeedsIt();
}

void DashboardView::build()
{
    setObjectName(QStringLiteral("dashboardView"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::pureWhite());
    setPalette(background);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so with the horizontal bar off the page scrolls
    // only up and down.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("dashboardContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(40, 40, 40, 48);
    m_column->setSpacing(64);

    m_timeline = new WorkflowTimelineView(m_viewModel, content);
    m_timeline->setMaximumWidth(maximumStepWidth);
    m_column->addWidget(m_timeline, 0, Qt::AlignHCenter);

    // A run another screen started shows over the step with its Stop; step two shows its own.
    auto *otherRun = new ResearchRunLine(RunFlow::Workflow, content);
    otherRun->setMaximumWidth(maximumStepWidth);
    m_column->addWidget(otherRun);

    m_stepView = new CurrentStepView(m_stepViewModel, content);
    m_stepView->setMaximumWidth(maximumStepWidth);
    m_column->addWidget(m_stepView);

    m_placeholder = new QWidget(content);
    m_placeholder->setObjectName(QStringLiteral("dashboardInitializing"));
    m_placeholder->setMinimumHeight(200);
    auto *waiting = new QVBoxLayout(m_placeholder);
    waiting->setSpacing(20);
    waiting->addStretch();
    waiting->addWidget(new Spinner(m_placeholder, 24, Palette::accentOrange()), 0, Qt::AlignHCenter);
    waiting->addWidget(TextStyle::label(QStringLiteral("Initializing..."), 16, QFont::Normal, Palette::steelGray(), m_placeholder), 0, Qt::AlignHCenter);
    waiting->addStretch();
    m_column->addWidget(m_placeholder);
    m_column->addStretch();
    scroll->setWidget(content);

    // The three signals can share one slot because refresh() works everything out again from the
    // view model and keeps no state of its own between calls.
    connect(m_viewModel, &DashboardViewModel::stepsChanged, this, &DashboardView::refresh);
    connect(m_viewModel, &DashboardViewModel::currentStepChanged, this, &DashboardView::refresh);
    connect(m_viewModel, &DashboardViewModel::reviewChanged, this, &DashboardView::refresh);
    connect(m_viewModel, &DashboardViewModel::step2IsResearchingChanged, this, [](bool researching) {
        printConsoleLine(QStringLiteral("🔄 Research state changed: %1").arg(researching ? QStringLiteral("true") : QStringLiteral("false")));
    });
    refresh();
}

void DashboardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they must not load the steps again. Each show made by the application does.
    if (event->spontaneous())
        return;
    startDashboard(m_viewModel);
}

void DashboardView::refresh()
{
    const QList<WorkflowStep> &steps = m_viewModel->steps();
    const int current = m_viewModel->currentStep();
    // The step number can be restored before the list is filled: with current 2 and an empty list,
    // 2 < 0 fails and the placeholder shows instead of an index past the end.
    const bool hasStep = current >= 0 && current < steps.size();
    m_timeline->setVisible(!steps.isEmpty());
    m_placeholder->setVisible(!hasStep);
    m_stepView->setVisible(hasStep);
    if (!hasStep)
        return;
    const WorkflowStep &step = steps[current];
    const bool fullWidth = step.title == WorkflowStep::crmOutreach && m_viewModel->isInvestorReviewActive();
    // One widget serves all the steps, so the limit is set on each refresh in both directions;
    // QWIDGETSIZE_MAX is Qt's own default and lifts it.
    m_stepView->setMaximumWidth(fullWidth ? QWIDGETSIZE_MAX : maximumStepWidth);
    // The review is the tallest step: closer margins keep its Decline and Approve on a screen of
    // common height.
    m_column->setContentsMargins(fullWidth ? 20 : 40, fullWidth ? 24 : 40, fullWidth ? 20 : 40, fullWidth ? 24 : 48);
    m_column->setSpacing(fullWidth ? 32 : 64);
    m_stepView->setStep(step, m_viewModel->isExecuting());
}
