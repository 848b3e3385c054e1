// The progress panel's screen: the moving window of review rows over a dark, dotted card and
// one status line (running, completed or failed), with a close cross.
#pragma once

#include <QWidget>

class OverlayCard;
class PitchDeckAnalysisProgressViewModel;
class QLabel;

class PitchDeckAnalysisProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit PitchDeckAnalysisProgressView(PitchDeckAnalysisProgressViewModel *viewModel, QWidget *parent = nullptr);

    OverlayCard *card() const { return m_card; }
    // The status line's text for the model's state.
    static QString statusText(const PitchDeckAnalysisProgressViewModel &model);

Q_SIGNALS:
    void closeRequested();

private:
    void refresh();

    PitchDeckAnalysisProgressViewModel *m_viewModel;
    OverlayCard *m_card;
    QLabel *m_status;
};
