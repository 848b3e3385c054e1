// The dashboard's horizontal timeline of the three workflow steps: a numbered circle (a check
// mark once completed) with the title and subtitle under it, joined by connector lines. A step
// that may be reached is a button; the tap goes to DashboardViewModel::navigateToStep.
#pragma once

#include "features/dashboard/WorkflowStep.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class DashboardViewModel;

// One step of the timeline: its circle, title and subtitle; clickable only while enabled.
class HorizontalTimelineStepView : public QAbstractButton
{
    Q_OBJECT
public:
    HorizontalTimelineStepView(const WorkflowStep &step, int stepNumber, QWidget *parent = nullptr);

    void setFlags(bool isActive, bool isCompleted);
    bool isActive() const { return m_isActive; }
    bool isCompleted() const { return m_isCompleted; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WorkflowStep m_step;
    int m_stepNumber;
    bool m_isActive = false;
    bool m_isCompleted = false;
};

class WorkflowTimelineView : public QWidget
{
    Q_OBJECT
public:
    explicit WorkflowTimelineView(DashboardViewModel *viewModel, QWidget *parent = nullptr);

    // The timeline's own fixed steps, whatever the view model's list holds.
    static QList<WorkflowStep> timelineSteps();
    HorizontalTimelineStepView *stepView(int index) const { return m_stepViews.value(index); }

private:
    void refresh();

    DashboardViewModel *m_viewModel;
    QList<HorizontalTimelineStepView *> m_stepViews;
    QList<QWidget *> m_connectors;
};
