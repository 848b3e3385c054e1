// The card above the imported investors: "Run Research Agent" (reading "Running..." and disabled
// while a run is shown, "Stopping..." while a stopped run still ends) and "Add More Investors",
// which stays available during a run.
#pragma once

#include "features/csv/CSVUploadCard.h"

class QPushButton;
class RunResearchAgentButton;

class TopButtonSectionView : public CSVUploadCard
{
    Q_OBJECT
public:
    explicit TopButtonSectionView(QWidget *parent = nullptr);

    // Loading: the research queue is still being read, so no research starts yet; the button
    // reads as at rest, disabled.
    enum class RunState { Idle, Running, Stopping, Loading };
    void setRunState(RunState state);
    // "Add More Investors" is off while another file is read.
    void setAddEnabled(bool enabled);

Q_SIGNALS:
    void startResearchRequested();
    void selectFileRequested();

private:
    RunResearchAgentButton *m_runButton;
    QPushButton *m_addButton;
};
