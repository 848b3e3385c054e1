/*
 * Joins one progress model to one view inside a floating panel: what is fed to the model appears
 * in the view, and the view's close request comes back here and hides the panel, leaving the model
 * and its state in place.
 */
#include "features/pitchdeck/PitchDeckAnalysisProgressOverlay.h"

#include "features/pitchdeck/PitchDeckAnalysisProgressView.h"
#include "features/pitchdeck/PitchDeckAnalysisProgressViewModel.h"
#include "features/pitchdeck/PitchDeckPanelPlacement.h"
#include "ui/OverlayCard.h"

PitchDeckAnalysisProgressOverlay::PitchDeckAnalysisProgressOverlay(QWidget *parent)
    : FloatingPanel(QSize(panelWidth, panelHeight), parent)
    , m_viewModel(new PitchDeckAnalysisProgressViewModel(this))
    , m_view(new PitchDeckAnalysisProgressView(m_viewModel))
{
    setObjectName(QStringLiteral("pitchDeckAnalysisProgressOverlay"));
    setWindowTitle(QStringLiteral("Pitch Deck Analysis"));
    setContent(m_view);
    addCard(m_view->card());
    connect(m_view, &PitchDeckAnalysisProgressView::closeRequested, this, &PitchDeckAnalysisProgressOverlay::hide);
}

void PitchDeckAnalysisProgressOverlay::show()
{
    // Moved before it is presented, so the panel does not appear in one place and then jump.
    PitchDeckPanelPlacement::centerOnScreen(this);
    present(true);
}

void PitchDeckAnalysisProgressOverlay::hide()
{
    withdraw();
}
