// The floating panel, 500 by 400, in which the founder picks the deck PDF and uploads it; one
// for the process, only shown and hidden. A stored deck announces "PitchDeckUploadComplete".
#pragma once

#include "ui/FloatingPanel.h"

#include <QPointer>

class PitchDeckUploadOverlayView;
class PitchDeckUploadOverlayViewModel;
class QFileDialog;

class PitchDeckUploadOverlay : public FloatingPanel
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 500;
    static constexpr int panelHeight = 400;
    static inline const QString uploadCompleteNotification = QStringLiteral("PitchDeckUploadComplete");

    static PitchDeckUploadOverlay &shared();

    explicit PitchDeckUploadOverlay(QWidget *parent = nullptr);

    PitchDeckUploadOverlayViewModel *viewModel() const { return m_viewModel; }
    PitchDeckUploadOverlayView *view() const { return m_view; }

    void show();
    void hide();
    // Hides the panel while the file chooser is up and shows it again when it ends; a chosen
    // file starts the upload.
    void selectFile();

private:
    PitchDeckUploadOverlayViewModel *m_viewModel;
    PitchDeckUploadOverlayView *m_view;
    QPointer<QFileDialog> m_chooser;
};
