// The card over the imported investor table while research runs: "Processing", a "Stop" button
// and the profile progress bar.
#pragma once

#include "features/csv/CSVUploadCard.h"

#include <QPointer>

class CSVUploadViewModel;
class ProfileProgressBar;

class ProcessingSectionView : public CSVUploadCard
{
    Q_OBJECT
public:
    explicit ProcessingSectionView(CSVUploadViewModel &viewModel, QWidget *parent = nullptr);

    // The total of the run: the state manager's when known, else the queued investors, at least 1.
    static qint64 runTotal(qint64 totalProfiles, qsizetype queuedInvestors);

private:
    void refresh();

    QPointer<CSVUploadViewModel> m_viewModel;
    ProfileProgressBar *m_progressBar;
};
