#include "features/pitchdeck/PitchDeckUploadOverlay.h"

#include "features/pitchdeck/PitchDeckPanelPlacement.h"
#include "features/pitchdeck/PitchDeckUploadOverlayView.h"
#include "features/pitchdeck/PitchDeckUploadOverlayViewModel.h"
#include "platform/NotificationCenter.h"
#include "services/ai/AiConsole.h"
#include "ui/FileChooser.h"
#include "ui/OverlayCard.h"

#include <QFileDialog>
#include <QShortcut>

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
    addCard(m_view->card());
    PitchDeckPanelPlacement::centerOnScreen(this);
    connect(m_view, &PitchDeckUploadOverlayView::closeRequested, this, &PitchDeckUploadOverlay::hide);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &PitchDeckUploadOverlay::hide);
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
    hide();
    QPointer<PitchDeckUploadOverlay> self(this);
    m_chooser = FileChooser::open(nullptr, QStringLiteral("Select Your Pitch Deck"), QStringLiteral("PDF files (*.pdf *.PDF)"), [self](const QString &path) {
        if (!self)
            return;
        self->show();
        AiConsole::printLine(QStringLiteral("📤 PitchDeckUploadOverlayViewModel: File selected: ") + QFileInfo(path).fileName());
        self->m_viewModel->uploadPitchDeck(path);
    });
    m_chooser->setObjectName(QStringLiteral("pitchDeckFileChooser"));
    m_chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    connect(m_chooser, &QFileDialog::rejected, this, [this] {
        show();
        AiConsole::printLine(QStringLiteral("📤 PitchDeckUploadOverlayViewModel: File selection cancelled"));
    });
}
