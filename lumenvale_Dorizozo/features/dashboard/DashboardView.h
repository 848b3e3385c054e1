// The "Auto-Wizard" screen: the fund-raising workflow's step timeline above the current step, and
// "Initializing..." until the steps are built. It owns the workflow's view models for as long as
// it is shown; the application's screen leaves the workflow's state to the session when it goes
// while step two researches, and takes it back when it appears again.
#pragma once

#include <QWidget>

class CurrentStepView;
class CurrentStepViewModel;
class DashboardViewModel;
class QVBoxLayout;
class WorkflowTimelineView;

class DashboardView : public QWidget
{
    Q_OBJECT
public:
    // The view models are the screen's own; the defaults use the application's services.
    explicit DashboardView(QWidget *parent = nullptr);
    DashboardView(DashboardViewModel *viewModel, CurrentStepViewModel *stepViewModel, QWidget *parent = nullptr);
    ~DashboardView() override;

    DashboardViewModel *viewModel() const { return m_viewModel; }
    CurrentStepViewModel *stepViewModel() const { return m_stepViewModel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void refresh();

    DashboardViewModel *m_viewModel;
    CurrentStepViewModel *m_stepViewModel;
    // The application's screen: its workflow outlives it while research goes on.
    bool m_keepsWorkflowOfSession = false;
    QVBoxLayout *m_column = nullptr;
    WorkflowTimelineView *m_timeline = nullptr;
    CurrentStepView *m_stepView = nullptr;
    QWidget *m_placeholder = nullptr;
    bool m_started = false;
};
