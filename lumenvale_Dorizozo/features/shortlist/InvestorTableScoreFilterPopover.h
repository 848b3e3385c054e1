// The "Investor Fit Score" popover of the shortlist's score column: edits a copy of the model's
// sort order and threshold, writes them back on "Apply" (which turns the score sort on) and
// switches them off on "Clear".
#pragma once

#include "features/shortlist/InvestorTableViewModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class SegmentedControl;
class ToggleSwitch;

class InvestorTableScoreFilterPopover : public QWidget
{
    Q_OBJECT
public:
    static constexpr double defaultThresholdPercent = 65.0;

    explicit InvestorTableScoreFilterPopover(InvestorTableViewModel *viewModel, QWidget *parent = nullptr);

    void applyScoreFilter();
    void clearScoreFilter();

Q_SIGNALS:
    void closeRequested();

private:
    QWidget *thresholdBlocks();
    void refresh();

    QPointer<InvestorTableViewModel> m_viewModel;
    InvestorTableViewModel::ScoreSortOrder m_selectedSortOrder;
    InvestorTableViewModel::ScoreFilterMode m_selectedFilterMode;
    double m_selectedThreshold;
    bool m_isThresholdActive;
    SegmentedControl *m_sortOrder = nullptr;
    ToggleSwitch *m_thresholdSwitch = nullptr;
    QWidget *m_thresholdBlocks = nullptr;
    SegmentedControl *m_filterMode = nullptr;
    QLabel *m_thresholdValue = nullptr;
    QSlider *m_slider = nullptr;
    QPushButton *m_apply = nullptr;
};
