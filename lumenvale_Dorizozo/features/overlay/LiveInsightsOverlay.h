// The content of the live-insights panel: a dark card with its title, a close button and one
// row per suggested question, with a progress row while the screen is being analysed.
#pragma once

#include <QWidget>

class LiveInsightsViewModel;
class OverlayCard;
class QVBoxLayout;

class LiveInsightsOverlay : public QWidget
{
    Q_OBJECT
public:
    // The overlay uses the given view model, or makes its own.
    explicit LiveInsightsOverlay(LiveInsightsViewModel *viewModel = nullptr, QWidget *parent = nullptr);

    LiveInsightsViewModel *viewModel() const { return m_viewModel; }
    OverlayCard *card() const { return m_card; }

Q_SIGNALS:
    void closeRequested();

private:
    void rebuildRows();

    LiveInsightsViewModel *m_viewModel;
    OverlayCard *m_card = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_progressRow = nullptr;
};
