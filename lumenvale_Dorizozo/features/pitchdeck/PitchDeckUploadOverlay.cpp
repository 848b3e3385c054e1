#include "features/pitchdeck/PitchDeckUploadOverlay.h"

#include "features/pitchdeck/PitchDeckPanelPlacement.h"
#include "features/pitchdeck/PitchDeckUploadOverlayView.h"
#include "features/pitchdeck/PitchDeckUploadOverlayViewModel.h"
#include "platform/NotificationCenter.h"
#include "services/ai/AiConsole.h"
#include "ui/OverlayCard.h"

#include <QFileDialog>

PitchDeckUploadOverlay &PitchDeckUploadOverlay::shared()
{
    static PitchDeckUploadOverlay *instance = new PitchDeckUploadOverlay;
    return *instance;
}

PitchDeckUploadOverlay::PitchDeckUploadOverlay(QWidget *parent)
    : FloatingPanel(QSize(panelWidth, panelHeight), parent)
    , m_viewModel(new PitchDeckUploadOverlayViewModel(this))
    , m_view(new PitchDeckUploadOverlayView(m_viewModel))
{
    setObjectName(QStringLiteral("pitchDeckUploadOverlay"));
    setWindowTitle(QStringLiteral("Upload Your Pitch Deck"));
    setContent(m_view);
    addCard(m_view->card(), m_view->card()->radius());
    PitchDeckPanelPlacement::centerOnScreen(this);
    connect(m_view, &PitchDeckUploadOverlayView::closeRequested, this, &PitchDeckUploadOverlay::hide);
    connect(m_view, &PitchDeckUploadOverlayView::selectFileRequested, this, &PitchDeckUploadOverlay::selectFile);
    connect(m_viewModel, &PitchDeckUploadOverlayViewModel::uploaded, this, [this] {
        hide();
        NotificationCenter::shared().post(uploadCompleteNotification);
    });
}

void PitchDeckUploadOverlay::show()
{
    AiConsole::printLine(QStringLiteral("🎯 PitchDeckUploadOverlay: Showing overlay"));
    PitchDeckPanelPlacement::centerOnScreen(this);
    present(true);
}

void PitchDeckUploadOverlay::hide()
{
    AiConsole::printLine(QStringLiteral("🎯 PitchDeckUploadOverlay: Hiding overlay"));
    withdraw();
}

void PitchDeckUploadOverlay::selectFile()
{
    if (m_chooser)
        return;
    AiConsole::printLine(QStringLiteral("📤 PitchDeckUploadOverlayViewModel: Starting file selection..."));
    m_chooser = new QFileDialog(nullptr, QStringLiteral("Select Your Pitch Deck"));
    m_chooser->setObjectName(QStringLiteral("pitchDeckFileChooser"));
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_chooser->setFileMode(QFileDialog::ExistingFile);
    m_chooser->setNameFilter(QStringLiteral("PDF files (*.pdf *.PDF)"));
    m_chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    hide();
    connect(m_chooser, &QFileDialog::finished, this, [this](int result) {
        show();
        const QStringList files = m_chooser ? m_chooser->selectedFiles() : QStringList();
        if (result != QDialog::Accepted || files.isEmpty()) {
            AiConsole::printLine(QStringLiteral("📤 PitchDeckUploadOverlayViewModel: File selection cancelled"));
            return;
        }
        AiConsole::printLine(QStringLiteral("📤 PitchDeckUploadOverlayViewModel: File selected: ") + QFileInfo(files.first()).fileName());
        m_viewModel->uploadPitchDeck(files.first());
    });
    m_chooser->open();
}
