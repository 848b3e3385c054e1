// The floating panel, 700 by 500, that follows a slide review: it holds a fresh progress model,
// which its creator feeds, and is shown and hidden, never closed.
#pragma once

#include "ui/FloatingPanel.h"

class PitchDeckAnalysisProgressView;
class PitchDeckAnalysisProgressViewModel;

class PitchDeckAnalysisProgressOverlay : public FloatingPanel
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 700;
    static constexpr int panelHeight = 500;

    explicit PitchDeckAnalysisProgressOverlay(QWidget *parent = nullptr);

    PitchDeckAnalysisProgressViewModel *viewModel() const { return m_viewModel; }
    PitchDeckAnalysisProgressView *view() const { return m_view; }

    void show();
    void hide();

private:
    PitchDeckAnalysisProgressViewModel *m_viewModel;
    PitchDeckAnalysisProgressView *m_view;
};
