#include "features/csv/ProcessingSectionView.h"

#include "features/csv/GradientPillButton.h"
#include "features/csv/ProfileProgressBar.h"
#include "models/Palette.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ProcessingSectionView::ProcessingSectionView(CSVUploadViewModel &viewModel, QWidget *parent)
    : CSVUploadCard(parent)
    , m_viewModel(&viewModel)
    , m_progressBar(new ProfileProgressBar(viewModel.stateManager(), Palette::accentOrange(), this))
{
    setObjectName(QStringLiteral("processingSection"));
    auto *header = new QHBoxLayout;
    // Dark text: the card is light, where white text could not be read.
    header->addWidget(TextStyle::label(QStringLiteral("Processing"), 24, QFont::Bold, Palette::inkBlack(), this));
    header->addStretch();
    auto *stop = new GradientPillButton(QStringLiteral("Stop"), QStringLiteral("stop.fill"), 8, 16, 32, this);
    stop->setObjectName(QStringLiteral("processingStopButton"));
    header->addWidget(stop);
    stack()->addLayout(header);
    stack()->addWidget(m_progressBar);

    // The card shows the research run under way, whichever screen started it: its Stop is that
    // run's, given through the run's record.
    connect(stop, &QPushButton::clicked, this, [] {
        if (RunRecord *run = SessionServices::currentRuns().researchRecord())
            run->requestStop();
    });
    connect(&viewModel.stateManager(), &ProcessingStateManager::progressChanged, this, &ProcessingSectionView::refresh);
    connect(&viewModel, &CSVUploadViewModel::investorsChanged, this, &ProcessingSectionView::refresh);
    refresh();
}

qint64 ProcessingSectionView::runTotal(qint64 totalProfiles, qsizetype queuedInvestors)
{
    if (totalProfiles >= 1)
        return totalProfiles;
    return std::max<qint64>(queuedInvestors, 1);
}

void ProcessingSectionView::refresh()
{
    if (!m_viewModel)
        return;
    const ProcessingStateManager &state = m_viewModel->stateManager();
    m_progressBar->setCounts(state.currentIndex(), runTotal(state.totalProfiles(), m_viewModel->investors().size()));
}
