// The lower half of the dashboard: the current step's header (symbol, headline, description and
// the step's one control) above a framed panel with the step's working view: the live investor
// table or the matching progress (step one), the short list or the research progress (step two),
// the review and CRM (step three). It only draws and forwards: the actions and the state are
// CurrentStepViewModel's and DashboardViewModel's.
#pragma once

#include "features/dashboard/WorkflowStep.h"

#include <QPointer>
#include <QWidget>

class CurrentStepViewModel;
class PillButton;
class PulseEffect;
class PythonInstallationWarningView;
class QHBoxLayout;
class QLabel;
class SheetPresenter;
class Spinner;

class CurrentStepView : public QWidget
{
    Q_OBJECT
public:
    CurrentStepView(CurrentStepViewModel *viewModel, QWidget *parent = nullptr);
    ~CurrentStepView() override;

    // The step shown and the dashboard's executing flag; the step's start-up runs when the long
    // list is shown anew.
    void setStep(const WorkflowStep &step, bool isExecuting);
    const WorkflowStep &step() const { return m_step; }

    // What the panel shows.
    enum class PanelContent { none, liveTable, matchingProgress, shortList, researchProgress, crmOutreach, readyToStart };
    PanelContent panelContent() const { return m_panelContent; }
    QWidget *panelWidget() const { return m_panelWidget; }

private:
    void buildHeader();
    void buildPanel();
    void refresh();
    void refreshHeadline();
    void refreshControl();
    void refreshPanel();
    void stepControlClicked();
    // The step control's idle pulse: on step one until its action has run, on step two while no
    // research runs.
    void refreshPulse(bool busy);
    PanelContent wantedPanelContent() const;
    QWidget *makePanelWidget(PanelContent content);

    CurrentStepViewModel *m_viewModel;
    WorkflowStep m_step;
    bool m_isExecuting = false;
    bool m_longListShown = false;

    QLabel *m_icon = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_headlineDetail = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_notice = nullptr;
    PillButton *m_control = nullptr;
    PulseEffect *m_pulse = nullptr;
    bool m_stepOneActionRan = false;
    QWidget *m_calculatingBadge = nullptr;
    Spinner *m_controlSpinner = nullptr;
    QLabel *m_processing = nullptr;
    QWidget *m_panel = nullptr;
    PanelContent m_panelContent = PanelContent::none;
    QPointer<QWidget> m_panelWidget;
    SheetPresenter *m_profileQuestionsSheet = nullptr;
    QPointer<PythonInstallationWarningView> m_pythonWarning;
};
