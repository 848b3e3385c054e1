// The floating panel, 1000 by 750, in which the founder reads the review slide by slide; one for
// the process. Each showing starts a fresh model for the founder; the panel is only shown and
// hidden. It shows the deck review under way, and a deck review's end that no other panel showed.
#pragma once

#include "ui/FloatingPanel.h"

#include <QPointer>
#include <QUuid>

class InitialPitchDeckScore;
class PitchDeckAnalysisOverlayView;
class PitchDeckAnalysisOverlayViewModel;

class PitchDeckAnalysisOverlay : public FloatingPanel
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 1000;
    static constexpr int panelHeight = 750;

    static PitchDeckAnalysisOverlay &shared();

    // engine: the review that "Re-analyze Deck" runs (null: the shared one).
    explicit PitchDeckAnalysisOverlay(InitialPitchDeckScore *engine = nullptr, QWidget *parent = nullptr);

    PitchDeckAnalysisOverlayViewModel *viewModel() const { return m_viewModel; }
    PitchDeckAnalysisOverlayView *view() const { return m_view; }

    // A new model for the user, loading at once; the earlier model's load ends unseen. A deck
    // review under way is shown instead with its progress and Stop, or a review's end that no
    // panel showed: its failure, or its finish or stop in words.
    void show(const QUuid &userId);
    void hide();

private:
    QPointer<InitialPitchDeckScore> m_engine;
    PitchDeckAnalysisOverlayViewModel *m_viewModel = nullptr;
    PitchDeckAnalysisOverlayView *m_view;
};
