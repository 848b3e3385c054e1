/*
 * Ties the labelling view and its view model to a floating window and to the neighbouring deck
 * panels. show() presents the window and posts the start notification, which the view model
 * observes and answers by loading the user's slides. After that the model's signals drive the
 * window: hideRequested withdraws it, and analysisSucceeded opens the analysis panel for the same
 * user.
 */
#include "features/pitchdeck/SlideLabelingOverlay.h"

#include "features/pitchdeck/PitchDeckAnalysisOverlay.h"
#include "features/pitchdeck/PitchDeckPanelPlacement.h"
#include "features/pitchdeck/PitchDeckUploadOverlay.h"
#include "features/pitchdeck/SlideLabelingOverlayView.h"
#include "features/pitchdeck/SlideLabelingOverlayViewModel.h"
#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "services/ai/AiConsole.h"
#include "ui/OverlayCard.h"

#include <QShortcut>

SlideLabelingOverlay &SlideLabelingOverlay::shared()
{
    // Held by a pointer that is never deleted, so no widget is destroyed during static teardown,
    // after the application object has gone.
    static SlideLabelingOverlay *instance = new SlideLabelingOverlay;
    return *instance;
}

// The view is built from m_viewModel, so the model must stay declared before the view: members are
// initialised in declaration order.
SlideLabelingOverlay::SlideLabelingOverlay(InitialPitchDeckScore *engine, QWidget *parent)
    : FloatingPanel(QSize(panelWidth, panelHeight), parent)
    , m_viewModel(new SlideLabelingOverlayViewModel(engine, this))
    , m_view(new SlideLabelingOverlayView(m_viewModel))
{
    setObjectName(QStringLiteral("slideLabelingOverlay"));
    setWindowTitle(QStringLiteral("Label Your Slides"));
    setContent(m_view);
    addCard(m_view->card());
    PitchDeckPanelPlacement::centerOnScreen(this);
    connect(m_viewModel, &SlideLabelingOverlayViewModel::hideRequested, this, &SlideLabelingOverlay::hide);
    // Escape closes the panel as its close button does, but never stops a review under way.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
        if (m_view->page() != SlideLabelingOverlayView::Page::Progress)
            m_viewModel->closeOverlay();
    });
    connect(m_view, &SlideLabelingOverlayView::uploadNewDeckRequested, this, [this] {
        hide();
        PitchDeckUploadOverlay::shared().show();
    });
    connect(m_viewModel, &SlideLabelingOverlayViewModel::analysisSucceeded, this,
            [](const QUuid &userId) { PitchDeckAnalysisOverlay::shared().show(userId); });
}

void SlideLabelingOverlay::show(const QUuid &userId)
{
    AiConsole::printLine(QStringLiteral("🏷️ SlideLabelingOverlay: Showing overlay for user: ") + UuidText::upper(userId));
    PitchDeckPanelPlacement::centerOnScreen(this);
    present(true);
    // The model registered its observer in its constructor, so even the first show() after
    // creation reaches it.
    NotificationCenter::shared().post(SlideLabelingOverlayViewModel::startNotification, {{QStringLiteral("userId"), QVariant::fromValue(userId)}});
}

void SlideLabelingOverlay::hide()
{
    AiConsole::printLine(QStringLiteral("🏷️ SlideLabelingOverlay: Hiding overlay"));
    withdraw();
}
