#include "ui/ResearchRunLine.h"

#include "models/Palette.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>

ResearchRunLine::ResearchRunLine(RunFlow ownFlow, QWidget *parent)
    : QWidget(parent)
    , m_ownFlow(ownFlow)
    , m_words(TextStyle::label(QString(), 13, QFont::DemiBold, Palette::inkBlack(), this))
    , m_stop(new PillButton(QStringLiteral("Stop"), PillButton::small(), this))
{
    setObjectName(QStringLiteral("researchRunLine"));
    m_words->setObjectName(QStringLiteral("researchRunWords"));
    m_stop->setObjectName(QStringLiteral("researchRunStopButton"));
    m_stop->setIconName(QStringLiteral("stop.fill"));
    m_stop->setToolTip(QStringLiteral("Stop this research run"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(32, 8, 32, 8);
    row->setSpacing(12);
    row->addWidget(m_words, 1);
    row->addWidget(m_stop);

    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (RunRecord *run = shownRun())
            run->requestStop();
    });
    RunCenter &runs = SessionServices::currentRuns();
    connect(&runs, &RunCenter::runStarted, this, &ResearchRunLine::refresh);
    connect(&runs, &RunCenter::runEnded, this, &ResearchRunLine::refresh);
    connect(&runs, &RunCenter::researchHeldChanged, this, &ResearchRunLine::refresh);
    connect(&runs, &RunCenter::researchStopRequested, this, &ResearchRunLine::refresh);
    connect(&runs.researchProgress(), &ProcessingStateManager::progressChanged, this, &ResearchRunLine::refresh);
    refresh();
}

QString ResearchRunLine::screenOf(RunFlow flow)
{
    switch (flow) {
    case RunFlow::LongList:
        return QStringLiteral("My Investor Longlist");
    case RunFlow::Shortlist:
        return QStringLiteral("My Investor Shortlist");
    case RunFlow::Workflow:
        return QStringLiteral("Auto-Wizard");
    default:
        return QStringLiteral("another screen");
    }
}

QString ResearchRunLine::runningWords(RunFlow flow, qint64 done, qint64 total, bool stopping)
{
    const QString started = QStringLiteral("Research started from %1").arg(screenOf(flow));
    if (stopping)
        return started + QStringLiteral(" is stopping...");
    if (total <= 0)
        return started + QStringLiteral(" is running");
    return started + QStringLiteral(" is running: %1 of %2").arg(std::min(done, total)).arg(total);
}

RunRecord *ResearchRunLine::shownRun() const
{
    RunRecord *run = SessionServices::currentRuns().researchRecord();
    return run && run->flow() != m_ownFlow ? run : nullptr;
}

void ResearchRunLine::refresh()
{
    const RunRecord *run = shownRun();
    setVisible(run != nullptr);
    if (!run)
        return;
    const ProcessingStateManager &progress = run->progress();
    m_words->setText(runningWords(run->flow(), progress.currentIndex(), progress.totalProfiles(), run->isStopRequested()));
    m_stop->setEnabled(!run->isStopRequested());
}
