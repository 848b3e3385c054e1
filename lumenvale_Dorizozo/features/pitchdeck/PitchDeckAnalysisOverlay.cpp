/*
 * Joins the results view, a model made for each showing and the run center into one floating
 * panel. show() swaps in a fresh model, then chooses what it displays: a review under way, else
 * the outcome of an ended one, else the stored analysis. While the panel is visible, the end of a
 * deck review is passed to the current model; hiding only withdraws the panel.
 */
#include "features/pitchdeck/PitchDeckAnalysisOverlay.h"

#include "features/pitchdeck/PitchDeckAnalysisOverlayView.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayViewModel.h"
#include "features/pitchdeck/PitchDeckPanelPlacement.h"
#include "features/pitchdeck/PitchDeckUploadOverlay.h"
#include "models/UuidText.h"
#include "services/ai/AiConsole.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "ui/OverlayCard.h"

#include <QShortcut>

PitchDeckAnalysisOverlay &PitchDeckAnalysisOverlay::shared()
{
    // Never deleted, so the widget is not destroyed among the statics at exit, after the
    // application object is gone.
    static PitchDeckAnalysisOverlay *instance = new PitchDeckAnalysisOverlay;
    return *instance;
}

PitchDeckAnalysisOverlay::PitchDeckAnalysisOverlay(InitialPitchDeckScore *engine, QWidget *parent)
    : FloatingPanel(QSize(panelWidth, panelHeight), parent)
    , m_engine(engine)
    , m_view(new PitchDeckAnalysisOverlayView)
{
    setObjectName(QStringLiteral("pitchDeckAnalysisOverlay"));
    setWindowTitle(QStringLiteral("Pitch Deck Analysis"));
    setContent(m_view);
    addCard(m_view->card());
    PitchDeckPanelPlacement::centerOnScreen(this);
    connect(m_view, &PitchDeckAnalysisOverlayView::closeRequested, this, &PitchDeckAnalysisOverlay::hide);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &PitchDeckAnalysisOverlay::hide);
    connect(m_view, &PitchDeckAnalysisOverlayView::uploadNewDeckRequested, this, [this] {
        hide();
        PitchDeckUploadOverlay::shared().show();
    });
    // A hidden panel leaves the outcome untaken, so the next show() can still present it through
    // showReviewEnd().
    connect(&SessionServices::currentRuns(), &RunCenter::runEnded, this, [this](RunFlow flow) {
        if (flow == RunFlow::PitchDeck && isVisible() && m_viewModel)
            m_viewModel->showReviewEnd();
    });
}

void PitchDeckAnalysisOverlay::show(const QUuid &userId)
{
    PitchDeckPanelPlacement::centerOnScreen(this);
    // The old model must outlive setViewModel(), which disconnects the view from it; deleteLater()
    // then waits for the event loop.
    PitchDeckAnalysisOverlayViewModel *previous = m_viewModel;
    m_viewModel = new PitchDeckAnalysisOverlayViewModel(m_engine, this);
    m_viewModel->setUserId(userId);
    m_view->setViewModel(m_viewModel);
    if (previous)
        previous->deleteLater();
    // The review under way shows its progress; one that ended while the panel was away says how
    // it went, once.
    if (!m_viewModel->followReview() && !m_viewModel->showReviewEnd())
        m_viewModel->loadAnalysis();
    present(true);
    AiConsole::printLine(QStringLiteral("🔍 PitchDeckAnalysisOverlay: Shown for user: ") + UuidText::upper(userId));
}

void PitchDeckAnalysisOverlay::hide()
{
    withdraw();
    AiConsole::printLine(QStringLiteral("🙈 PitchDeckAnalysisOverlay: Hidden"));
}
