// The card above the imported investors: "Run Research Agent" (reading "Running..." and disabled
// while a run is shown) and "Add More Investors", which stays available during a run.
#pragma once

#include "features/csv/CSVUploadCard.h"

class QPushButton;
class RunResearchAgentButton;

class TopButtonSectionView : public CSVUploadCard
{
    Q_OBJECT
public:
    explicit TopButtonSectionView(QWidget *parent = nullptr);

    void setProcessing(bool isProcessing);
    // "Add More Investors" is off while another file is read.
    void setAddEnabled(bool enabled);

Q_SIGNALS:
    void startResearchRequested();
    void selectFileRequested();

private:
    RunResearchAgentButton *m_runButton;
    QPushButton *m_addButton;
};
