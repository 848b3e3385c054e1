// The floating panel, 900 by 650, in which the founder labels the slides of the deck; one for
// the process, created hidden on first use and only shown and hidden afterwards.
#pragma once

#include "ui/FloatingPanel.h"

#include <QUuid>

class InitialPitchDeckScore;
class SlideLabelingOverlayView;
class SlideLabelingOverlayViewModel;

class SlideLabelingOverlay : public FloatingPanel
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 900;
    static constexpr int panelHeight = 650;

    static SlideLabelingOverlay &shared();

    // engine: the review the model runs (null: the shared one).
    explicit SlideLabelingOverlay(InitialPitchDeckScore *engine = nullptr, QWidget *parent = nullptr);

    SlideLabelingOverlayViewModel *viewModel() const { return m_viewModel; }
    SlideLabelingOverlayView *view() const { return m_view; }

    // Brings the panel to the front and posts "StartSlideLabeling" for the user.
    void show(const QUuid &userId);
    void hide();

private:
    SlideLabelingOverlayViewModel *m_viewModel;
    SlideLabelingOverlayView *m_view;
};
