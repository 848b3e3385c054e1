// The upload panel's screen, a white card: the header, then the dashed drop zone that opens the
// file chooser (or the pulsing dots while uploading), the failure text and "Cancel".
#pragma once

#include <QWidget>

class OverlayButton;
class OverlayCard;
class PitchDeckUploadOverlayViewModel;
class QLabel;
class QStackedWidget;

class PitchDeckUploadOverlayView : public QWidget
{
    Q_OBJECT
public:
    explicit PitchDeckUploadOverlayView(PitchDeckUploadOverlayViewModel *viewModel, QWidget *parent = nullptr);

    PitchDeckUploadOverlayViewModel *viewModel() const { return m_viewModel; }
    OverlayCard *card() const { return m_card; }

Q_SIGNALS:
    void selectFileRequested();
    void closeRequested();

private:
    void refresh();

    PitchDeckUploadOverlayViewModel *m_viewModel;
    OverlayCard *m_card;
    QStackedWidget *m_body;
    QLabel *m_progress;
    QLabel *m_error;
    OverlayButton *m_cancel;
};
