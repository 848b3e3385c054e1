/*
 * Shows the current workflow step as a header with one control button above a panel whose content
 * depends on the step. setStep() stores the step, and from then on signals from the view models
 * lead to refresh(), which works out the headline, the button, the panel and the notice anew from
 * their current state. Clicks go the other way: stepControlClicked() reads the same state and
 * calls the matching action, whose effect returns through those signals. The label and the click
 * action are chosen in separate methods, so their conditions have to be kept in step.
 */
#include "features/dashboard/CurrentStepView.h"

#include "features/dashboard/CRMOutreachView.h"
#include "features/dashboard/CurrentStepViewModel.h"
#include "features/dashboard/ProcessingProgressView.h"
#include "features/dashboard/ReadyToStartView.h"
#include "features/dashboard/RealTimeInvestorTableView.h"
#include "features/dashboard/RealTimeInvestorTableViewModel.h"
#include "features/dashboard/ShortListView.h"
#include "features/profile/questionnaire/ProfileQuestionsView.h"
#include "models/Palette.h"
#include "services/infra/ConsoleLine.h"
#include "ui/DoubleClickShield.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/PillButton.h"
#include "ui/PulseEffect.h"
#include "ui/PythonInstallationWarningView.h"
#include "ui/SheetPresenter.h"
#include "ui/TextStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

PillButton::Style stepButtonStyle()
{
    PillButton::Style style = PillButton::primary();
    style.text = Palette::inkBlack();
    style.cornerRadius = -1;
    style.height = 40;
    return style;
}

// The outreach control while outreach runs: red at 0.8 opacity.
PillButton::Style stopButtonStyle()
{
    // Serves "Stop Matching" and "Stop Research" too, along with their "Stopping..." state:
    // refreshControl() picks it whenever its stopping flag is set.
    PillButton::Style style = stepButtonStyle();
    style.fill = Palette::withOpacity(Palette::systemRed(), 0.8);
    return style;
}

QString shortListBadge(const DashboardViewModel &dashboard)
{
    switch (dashboard.step2LoadingState()) {
    case Step2LoadingState::Idle:
        return QStringLiteral("0");
    case Step2LoadingState::Calculating:
        // No text while calculating, because refreshHeadline() hides the headline then and shows
        // the grey box in its place.
        return QString();
    case Step2LoadingState::LoadingRows:
    case Step2LoadingState::Completed:
        // The final count is shown while the rows are still loading, so the number does not wait
        // for the list.
        return QString::number(dashboard.step2FinalCount());
    case Step2LoadingState::Error:
        return QStringLiteral("Error");
    }
    return {};
}

// The matches against the size of the directory, once it is counted.
QString matchesFoundText(qint64 directoryTotal)
{
    // A total of 0 means the directory is not counted yet or the count failed, and "out of 0"
    // would mislead. Otherwise the number gets the locale's grouping, such as 12,345 in an English
    // one.
    if (directoryTotal < 1)
        return QStringLiteral("Initial Investor Matches Found!");
    return QStringLiteral("out of %1 Initial Investor Matches Found!").arg(QLocale().toString(directoryTotal));
}

} // namespace

CurrentStepView::CurrentStepView(CurrentStepViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("currentStepView"));
    // The layout must be in place before buildHeader() and buildPanel(), which fetch it through
    // layout() and cast it to QVBoxLayout.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(48);
    buildHeader();
    buildPanel();

    DashboardViewModel *dashboard = m_viewModel->dashboard();
    // Each of these signals leads to the full refresh(), so a handler need not know what changed.
    // The price is that refresh() runs often and must be cheap when nothing differs.
    for (auto signal : {&DashboardViewModel::step2Changed, &DashboardViewModel::step2ListChanged, &DashboardViewModel::reviewChanged,
                        &DashboardViewModel::outreachChanged})
        connect(dashboard, signal, this, &CurrentStepView::refresh);
    connect(dashboard, &DashboardViewModel::warningsChanged, this, &CurrentStepView::refresh);
    connect(m_viewModel, &CurrentStepViewModel::stateChanged, this, &CurrentStepView::refresh);
    connect(&m_viewModel->exploreViewModel(), &ExploreInvestorsViewModel::totalCountChanged, this, &CurrentStepView::refresh);

    // The presenter is given a function that builds the questionnaire, rather than a finished
    // widget.
    m_profileQuestionsSheet = new SheetPresenter(QStringLiteral("CurrentStepView_ProfileQuestions"), this, [this] {
        // The completion callback holds a QPointer instead of this, so a questionnaire that
        // finishes after the view model is gone does nothing.
        QPointer<CurrentStepViewModel> viewModel = m_viewModel;
        auto *sheet = new ProfileQuestionsView([viewModel] {
            if (viewModel)
                viewModel->onProfileQuestionsCompleted();
        });
        connect(sheet, &ProfileQuestionsView::dismissRequested, m_profileQuestionsSheet, [this] { m_profileQuestionsSheet->setPresented(false); });
        return sheet;
    });
    m_profileQuestionsSheet->setCardOverWindow(true);
    // The sheet and showProfileQuestions are kept equal in both directions: closing the sheet
    // updates the view model, and a change there opens or closes the sheet. The comparison in the
    // handler below ends the loop, because once both sides agree nothing more is set.
    connect(m_profileQuestionsSheet, &SheetPresenter::presentedChanged, m_viewModel, &CurrentStepViewModel::setShowProfileQuestions);
    connect(m_viewModel, &CurrentStepViewModel::stateChanged, this, [this] {
        if (m_viewModel->showProfileQuestions() != m_profileQuestionsSheet->isPresented())
            m_profileQuestionsSheet->setPresented(m_viewModel->showProfileQuestions());
    });
}

CurrentStepView::~CurrentStepView() = default;

// Creates the header's widgets once for all steps. They start without step content, and
// refreshHeadline() and refreshControl() later fill, style, show or hide them.
void CurrentStepView::buildHeader()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    // The step's button swells by its pulse beyond its own rectangle (5 %, about 7 px at the end
    // of the widest label): the margin keeps the swell inside the view, which would cut it flat.
    row->setContentsMargins(0, 0, 8, 0);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("stepIcon"));
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    auto *headlineRow = new QHBoxLayout;
    headlineRow->setSpacing(6);
    m_headline = TextStyle::label(QString(), 24, QFont::Bold, Palette::inkBlack(), this);
    m_headline->setObjectName(QStringLiteral("stepHeadline"));
    m_headlineDetail = TextStyle::label(QString(), 18, QFont::Bold, Palette::inkBlack(), this);
    m_headlineDetail->setObjectName(QStringLiteral("stepHeadlineDetail"));
    // While the count is being calculated a faint box stands in for it (grey: the header is light).
    m_calculatingBadge = new QFrame(this);
    m_calculatingBadge->setObjectName(QStringLiteral("calculatingBadge"));
    m_calculatingBadge->setFixedSize(30, 18);
    m_calculatingBadge->setStyleSheet(QStringLiteral("#calculatingBadge { background: %1; border-radius: 4px; }")
                                          .arg(Palette::withOpacity(Palette::steelGray(), 0.3).name(QColor::HexArgb)));
    m_calculatingBadge->hide();
    headlineRow->addWidget(m_calculatingBadge);
    headlineRow->addWidget(m_headline);
    headlineRow->addWidget(m_headlineDetail);
    headlineRow->addStretch();
    titles->addLayout(headlineRow);
    m_description = TextStyle::label(QString(), 16, QFont::Normal, Palette::steelGray(), this);
    m_description->setObjectName(QStringLiteral("stepDescription"));
    m_description->setWordWrap(true);
    titles->addWidget(m_description);
    m_notice = TextStyle::label(QString(), 14, QFont::DemiBold, Palette::accentOrange(), this);
    m_notice->setObjectName(QStringLiteral("stepNotice"));
    m_notice->setWordWrap(true);
    m_notice->hide();
    titles->addWidget(m_notice);
    row->addLayout(titles, 1);

    // Spinner, "Processing..." label and button share the right end of the row. refreshControl()
    // decides which of them are visible, and the spinner can appear beside either of the other
    // two.
    m_controlSpinner = new Spinner(this, 18, Palette::accentOrange());
    m_controlSpinner->setObjectName(QStringLiteral("stepControlSpinner"));
    row->addWidget(m_controlSpinner, 0, Qt::AlignVCenter);
    m_processing = TextStyle::label(QStringLiteral("Processing..."), 14, QFont::Normal, Palette::accentOrange(), this);
    m_processing->setObjectName(QStringLiteral("stepProcessing"));
    row->addWidget(m_processing, 0, Qt::AlignVCenter);
    m_control = new PillButton(QString(), stepButtonStyle(), this);
    m_control->setObjectName(QStringLiteral("stepControl"));
    m_control->setMinimumWidth(180);
    // A step's start turns into its Stop under the pointer: a double click starts and no more.
    DoubleClickShield::guard(m_control);
    connect(m_control, &QPushButton::clicked, this, &CurrentStepView::stepControlClicked);
    m_pulse = new PulseEffect(m_control);
    row->addWidget(m_control, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

// Builds only the frame; refreshPanel() puts the content into its layout. That layout has to
// remain a QVBoxLayout, since refreshPanel() casts it to one.
void CurrentStepView::buildPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("stepPanel"));
    panel->setMinimumHeight(550);
    // The selector names the frame by its object name, so the background and border do not spread
    // to the widgets inside it.
    panel->setStyleSheet(QStringLiteral("#stepPanel { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(Palette::paleGray().name(), Palette::withOpacity(Palette::silverGray(), 0.3).name(QColor::HexArgb)));
    auto *content = new QVBoxLayout(panel);
    content->setContentsMargins(32, 32, 32, 32);
    content->setSpacing(24);
    m_panel = panel;
    static_cast<QVBoxLayout *>(layout())->addWidget(panel, 1);
}

void CurrentStepView::setStep(const WorkflowStep &step, bool isExecuting)
{
    // Worked out before m_step is overwritten, since it compares the old step with the new one.
    // Going from the short list to the long list gives true; setting the long list again gives
    // false, so the start-up is not repeated.
    const bool longListAppears = step.title == WorkflowStep::longList && m_step.title != WorkflowStep::longList;
    m_step = step;
    m_isExecuting = isExecuting;
    m_icon->setPixmap(Icons::pixmap(step.icon, QSize(28, 28), Palette::accentOrange(), devicePixelRatioF()));
    m_description->setText(step.description);
    // The view model learns of the step before refresh() asks it for texts and states.
    m_viewModel->setShowsMatchingStep(step.title == WorkflowStep::longList);
    refresh();
    if (longListAppears)
        m_viewModel->startUpStepOne();
}

// Redraws every part from the current state, and is safe to call repeatedly because the panel and
// the pulse change only when their wanted state differs.
void CurrentStepView::refresh()
{
    refreshHeadline();
    refreshControl();
    refreshPanel();
    // One line serves several sources in order of priority: the selection notice shows on any
    // step, and only when it is empty does the matching or short list notice of the current step
    // get its turn.
    QString notice = m_viewModel->dashboard()->selectionNotice();
    if (notice.isEmpty() && m_step.title == WorkflowStep::longList)
        notice = m_viewModel->matchingNotice();
    if (notice.isEmpty() && m_step.title == WorkflowStep::shortList)
        notice = m_viewModel->dashboard()->step2Notice();
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
}

// The same two labels serve all steps, so each branch sets the style along with the text;
// otherwise the size and colour of the previous step would remain.
void CurrentStepView::refreshHeadline()
{
    const DashboardViewModel &dashboard = *m_viewModel->dashboard();
    // Hidden first, because only some branches use the detail, and those show it again.
    m_headlineDetail->hide();
    const bool calculating = m_step.title == WorkflowStep::shortList && dashboard.step2LoadingState() == Step2LoadingState::Calculating;
    m_calculatingBadge->setVisible(calculating);
    m_headline->setVisible(!calculating);
    if (m_step.title == WorkflowStep::crmOutreach && dashboard.isInvestorReviewActive()) {
        const auto [position, total] = m_viewModel->reviewProgress();
        TextStyle::apply(m_headline, 24, QFont::Bold, Palette::inkBlack());
        m_headline->setText(QStringLiteral("Investor Review"));
        TextStyle::apply(m_headlineDetail, 18, QFont::Medium, Palette::steelGray());
        m_headlineDetail->setText(QStringLiteral("%1 of %2").arg(position).arg(total));
        m_headlineDetail->show();
    } else if (m_step.title == WorkflowStep::longList) {
        const qint64 total = m_viewModel->exploreViewModel().totalCount();
        const QString counted = m_viewModel->matchingCountText();
        // The view model's own count text goes before the plain total. With no such text, a total
        // of 1234 and a directory of 50000 read "1,234" and "out of 50,000 Initial Investor
        // Matches Found!" in an English locale.
        if (!counted.isEmpty()) {
            TextStyle::apply(m_headline, 16, QFont::Normal, Palette::steelGray());
            m_headline->setText(counted);
        } else if (total < 1) {
            TextStyle::apply(m_headline, 16, QFont::Normal, Palette::steelGray());
            m_headline->setText(QStringLiteral("Finding investor matches..."));
        } else {
            TextStyle::apply(m_headline, 18, QFont::Bold, Palette::accentOrange());
            m_headline->setText(QLocale().toString(total));
            TextStyle::apply(m_headlineDetail, 18, QFont::Bold, Palette::inkBlack());
            m_headlineDetail->setText(matchesFoundText(m_viewModel->directoryTotal()));
            m_headlineDetail->show();
        }
    } else if (m_step.title == WorkflowStep::shortList) {
        const bool failed = dashboard.step2LoadingState() == Step2LoadingState::Error;
        TextStyle::apply(m_headline, 18, QFont::Bold, failed ? Palette::systemRed() : Palette::accentOrange());
        m_headline->setText(shortListBadge(dashboard));
        TextStyle::apply(m_headlineDetail, 18, QFont::Bold, Palette::inkBlack());
        m_headlineDetail->setText(QStringLiteral("High-Match Investors Ready for Research"));
        m_headlineDetail->show();
    } else {
        TextStyle::apply(m_headline, 24, QFont::Bold, Palette::inkBlack());
        m_headline->setText(m_step.title);
    }
}

// Derives the button from three flags and a label. stopping turns it red, busy disables it,
// processing shows the separate "Processing..." label, and an empty label hides the button. The
// running cases are tested before the plain case of the same step, which would otherwise catch
// them.
void CurrentStepView::refreshControl()
{
    const DashboardViewModel &dashboard = *m_viewModel->dashboard();
    bool busy = false;
    bool processing = false;
    bool stopping = false;
    QString label;
    if (m_step.title == WorkflowStep::longList && m_viewModel->isRunningMatching()) {
        // A running match is stopped from here; "Stopping..." waits for its analyses to end.
        stopping = true;
        // A match that runs but can no longer be stopped has already been told to stop, so the
        // button stays visible but disabled until the run ends.
        busy = !m_viewModel->canStopMatching();
        label = busy ? QStringLiteral("Stopping...") : QStringLiteral("Stop Matching");
    } else if (m_step.title == WorkflowStep::longList) {
        label = m_viewModel->hasStartedMatching() ? QStringLiteral("Continue") : QStringLiteral("Qualify Investors");
    } else if (m_step.title == WorkflowStep::shortList && dashboard.step2IsResearching()) {
        // The research is stopped from here, whichever screen started it; "Stopping..." waits
        // for its run to end.
        stopping = true;
        busy = !dashboard.canStopResearch();
        label = busy ? QStringLiteral("Stopping...") : QStringLiteral("Stop Research");
    } else if (m_step.title == WorkflowStep::shortList) {
        label = dashboard.step2ResearchCompleted() ? QStringLiteral("Next") : QStringLiteral("Refine Selection");
    } else if (m_step.title == WorkflowStep::crmOutreach) {
        // stepControlClicked() asks the same method, which keeps the label and the action of this
        // step in agreement.
        switch (m_viewModel->stepThreeControl(m_isExecuting)) {
        case CurrentStepViewModel::StepThreeControl::StartReview:
            label = QStringLiteral("Contact Investors on LinkedIn");
            break;
        case CurrentStepViewModel::StepThreeControl::Outreach:
            label = dashboard.isLoadingOutreach() ? QStringLiteral("Stop") : QStringLiteral("Start Outreach");
            busy = false;
            stopping = dashboard.isLoadingOutreach();
            break;
        case CurrentStepViewModel::StepThreeControl::Processing:
            // Leaves the label empty on purpose: the button disappears and the spinner with
            // "Processing..." takes its place.
            processing = true;
            break;
        case CurrentStepViewModel::StepThreeControl::None:
            break;
        }
    }
    m_control->setText(label);
    m_control->setStyle(stopping ? stopButtonStyle() : stepButtonStyle());
    m_control->setVisible(!label.isEmpty());
    m_control->setEnabled(!busy);
    // The spinner also turns beside an enabled Stop button, as a sign that work is going on.
    m_controlSpinner->setVisible(busy || processing || stopping);
    m_processing->setVisible(processing);
    refreshPulse(busy || stopping);
}

// Draws the eye to the button when the next move is the user's. On the long list this lasts until
// the first step-one action, on the short list it returns whenever no research runs, and the other
// steps do not pulse.
void CurrentStepView::refreshPulse(bool busy)
{
    bool pulsing = false;
    if (m_step.title == WorkflowStep::longList)
        pulsing = !busy && !m_stepOneActionRan;
    else if (m_step.title == WorkflowStep::shortList)
        pulsing = !busy;
    // refresh() runs on many signals, so the effect is told only about real changes.
    if (pulsing != m_pulse->isPulsing())
        m_pulse->setPulsing(pulsing);
}

// Only decides which kind of content belongs in the panel. Keeping this apart from
// makePanelWidget() lets refreshPanel() compare kinds without building a widget.
CurrentStepView::PanelContent CurrentStepView::wantedPanelContent() const
{
    const DashboardViewModel &dashboard = *m_viewModel->dashboard();
    if (m_step.title == WorkflowStep::longList)
        return m_viewModel->isRunningMatching() ? PanelContent::matchingProgress : PanelContent::liveTable;
    if (m_step.title == WorkflowStep::shortList)
        return dashboard.step2IsResearching() ? PanelContent::researchProgress : PanelContent::shortList;
    if (m_step.title == WorkflowStep::crmOutreach)
        return PanelContent::crmOutreach;
    return PanelContent::readyToStart;
}

// Builds a new widget on each call, with m_panel as its Qt parent and therefore its owner. The
// caller adds it to the layout and removes the one before it.
QWidget *CurrentStepView::makePanelWidget(PanelContent content)
{
    DashboardViewModel *dashboard = m_viewModel->dashboard();
    ExploreInvestorsViewModel &explore = m_viewModel->exploreViewModel();
    switch (content) {
    case PanelContent::liveTable:
        return new RealTimeInvestorTableView(new RealTimeInvestorTableViewModel(&explore, dashboard->context()), m_panel);
    case PanelContent::matchingProgress:
        return new MatchingProcessingView(explore.context().engine, m_panel);
    case PanelContent::shortList: {
        auto *shortList = new ShortListView(dashboard, m_panel);
        // The short list asks for a retry through this signal, and the view model does the
        // reloading.
        connect(shortList, &ShortListView::retryRequested, m_viewModel, &CurrentStepViewModel::reloadShortList);
        return shortList;
    }
    case PanelContent::researchProgress:
        return new RefineSelectionProcessingView(dashboard, m_panel);
    case PanelContent::crmOutreach:
        printConsoleLine(QStringLiteral("🚀 [STEP_CONTENT] About to instantiate CRMOutreachView"));
        return new CRMOutreachView(dashboard, m_panel);
    case PanelContent::readyToStart:
        return new ReadyToStartView(m_step, m_panel);
    case PanelContent::none:
        break;
    }
    return nullptr;
}

void CurrentStepView::refreshPanel()
{
    const DashboardViewModel &dashboard = *m_viewModel->dashboard();
    const PanelContent wanted = wantedPanelContent();
    // The widget is replaced only when the kind of content changes, so a table or progress view
    // keeps its state, such as a scroll position, through ordinary refreshes. The second test
    // covers the first call, when there is no widget yet.
    if (wanted != m_panelContent || !m_panelWidget) {
        // The old view may be on the stack of the change that replaces it.
        if (m_panelWidget) {
            // deleteLater() acts only when control is back in the event loop, so the old view is
            // hidden at once; otherwise it would share the panel with its successor until then.
            m_panelWidget->hide();
            m_panelWidget->deleteLater();
        }
        m_panelContent = wanted;
        m_panelWidget = makePanelWidget(wanted);
        if (m_panelWidget)
            static_cast<QVBoxLayout *>(m_panel->layout())->addWidget(m_panelWidget, 1);
    }

    const bool showWarning = dashboard.showPythonInstallationWarning();
    // The warning is created the first time it is needed, with the window as its parent rather
    // than the panel, and then reused. Afterwards only its presented state follows the view model.
    if (showWarning && !m_pythonWarning && window()) {
        m_pythonWarning = new PythonInstallationWarningView(
            window(), [this] { m_viewModel->cancelPythonInstallation(); }, [this] { m_viewModel->downloadPythonInstaller(); },
            [this] { m_viewModel->recheckPythonInstallation(); });
        m_pythonWarning->setObjectName(QStringLiteral("pythonInstallationWarning"));
    }
    if (m_pythonWarning && m_pythonWarning->isPresented() != showWarning)
        m_pythonWarning->setPresented(showWarning);
}

// Chooses the action from the state at the moment of the click, with the same order of conditions
// as refreshControl(): a running match or research is stopped, and otherwise the step's own action
// starts.
void CurrentStepView::stepControlClicked()
{
    if (m_step.title == WorkflowStep::longList && m_viewModel->isRunningMatching()) {
        m_viewModel->stopMatching();
    } else if (m_step.title == WorkflowStep::longList) {
        // The step-one action ends the pulse.
        m_stepOneActionRan = true;
        refreshPulse(false);
        m_viewModel->handleQualifyInvestors();
    } else if (m_step.title == WorkflowStep::shortList && m_viewModel->dashboard()->step2IsResearching()) {
        m_viewModel->dashboard()->stopResearch();
    } else if (m_step.title == WorkflowStep::shortList) {
        m_viewModel->handleRefineSelection();
    } else if (m_step.title == WorkflowStep::crmOutreach) {
        // The button is hidden for Processing and None, so a click on this step means either the
        // start of the review or the outreach, where a single method handles both start and stop.
        if (m_viewModel->stepThreeControl(m_isExecuting) == CurrentStepViewModel::StepThreeControl::StartReview)
            m_viewModel->handleStartInvestorReview();
        else
            m_viewModel->handleOutreachPlayStop();
    }
}
