// The dashboard's waiting screens: a dotted background behind a centred, clipped column of the
// four visible lines of a step list. MatchingProcessingView stands in for step one's table while
// matching runs; RefineSelectionProcessingView for the short list while research runs.
#pragma once

#include "ui/NavigationPresence.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class DashboardViewModel;
class LLMMatchingService;
class ProcessingItemView;
class ProcessingTimelineViewModel;
class QLabel;
class QVBoxLayout;

class ProcessingProgressView : public QWidget
{
    Q_OBJECT
public:
    ProcessingTimelineViewModel *viewModel() const { return m_viewModel; }
    const QList<ProcessingItemView *> &lines() const { return m_lines; }

protected:
    // The view model is the view's own.
    ProcessingProgressView(ProcessingTimelineViewModel *viewModel, QWidget *parent);
    // Places a widget centred below the lines.
    void addBelowLines(QWidget *widget);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    ProcessingTimelineViewModel *m_viewModel;
    QWidget *m_background = nullptr;
    QVBoxLayout *m_outer = nullptr;
    QList<ProcessingItemView *> m_lines;
    NavigationPresence m_presence;
};

class MatchingProcessingView : public ProcessingProgressView
{
    Q_OBJECT
public:
    explicit MatchingProcessingView(LLMMatchingService *engine, QWidget *parent = nullptr);
};

// Below its lines it counts the investors researched of all the run was given, and says when
// the research run pauses between batches, and for how long.
class RefineSelectionProcessingView : public ProcessingProgressView
{
    Q_OBJECT
public:
    explicit RefineSelectionProcessingView(DashboardViewModel *dashboard, QWidget *parent = nullptr);

    // "12 of 56 investors researched".
    static QString researchedText(qint64 researched, qint64 total);

private:
    void refreshRun();

    QPointer<DashboardViewModel> m_dashboard;
    QLabel *m_count;
    QLabel *m_pause;
};
