// The fit-score popover: sort by score and an optional threshold, handed to the model on
// Apply; Clear ends the score sort. Without any fit score an explanation lies over the
// blurred controls.
#pragma once

#include "features/search/ScoreFilterChoice.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class SegmentedControl;
class ToggleSwitch;

class ScoreFilterPopover : public QWidget
{
    Q_OBJECT
public:
    explicit ScoreFilterPopover(ExploreInvestorsViewModel *model, QWidget *parent = nullptr);

    const ScoreFilterChoice &choice() const { return m_choice; }

Q_SIGNALS:
    void closeRequested();

private:
    QWidget *buildMainCard();
    QWidget *buildExplanationCard();
    void refresh();
    void refreshFitScores();

    QPointer<ExploreInvestorsViewModel> m_model;
    ScoreFilterChoice m_choice;
    QWidget *m_mainCard = nullptr;
    QWidget *m_explanation = nullptr;
    SegmentedControl *m_sortOrder = nullptr;
    ToggleSwitch *m_thresholdSwitch = nullptr;
    QWidget *m_thresholdBlocks = nullptr;
    SegmentedControl *m_filterMode = nullptr;
    QLabel *m_thresholdLabel = nullptr;
    QSlider *m_slider = nullptr;
    QPushButton *m_apply = nullptr;
};
