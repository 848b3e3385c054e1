// The dashboard's waiting screens: a dotted background behind a centred, clipped column of the
// four visible lines of a step list. MatchingProcessingView stands in for step one's table while
// matching runs; RefineSelectionProcessingView for the short list while research runs.
#pragma once

#include "ui/NavigationPresence.h"

#include <QList>
#include <QWidget>

class DashboardViewModel;
class LLMMatchingService;
class ProcessingItemView;
class ProcessingTimelineViewModel;

class ProcessingProgressView : public QWidget
{
    Q_OBJECT
public:
    ProcessingTimelineViewModel *viewModel() const { return m_viewModel; }
    const QList<ProcessingItemView *> &lines() const { return m_lines; }

protected:
    // The view model is the view's own.
    ProcessingProgressView(ProcessingTimelineViewModel *viewModel, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    ProcessingTimelineViewModel *m_viewModel;
    QWidget *m_background = nullptr;
    QList<ProcessingItemView *> m_lines;
    NavigationPresence m_presence;
};

class MatchingProcessingView : public ProcessingProgressView
{
    Q_OBJECT
public:
    explicit MatchingProcessingView(LLMMatchingService *engine, QWidget *parent = nullptr);
};

class RefineSelectionProcessingView : public ProcessingProgressView
{
    Q_OBJECT
public:
    explicit RefineSelectionProcessingView(DashboardViewModel *dashboard, QWidget *parent = nullptr);
};
