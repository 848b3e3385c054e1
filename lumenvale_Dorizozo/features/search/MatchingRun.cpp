#include "features/search/MatchingRun.h"

#include "services/infra/ConsoleLine.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <utility>

QString MatchingRun::refusalWhileAnotherRuns()
{
    return QStringLiteral("Matching is already running. Wait for it to end, or press Stop and start again.");
}

std::unique_ptr<MatchingRun> MatchingRun::begin(RunKind kind, LLMMatchingService &engine, const QString &status)
{
    if (engine.isRunningMatching()) {
        printConsoleLine(QStringLiteral("⚠️ [MATCHING] A match is already running; this one does not start"));
        return nullptr;
    }
    engine.setMatchingStatus(status);
    engine.setIsRunningMatching(true);
    return std::unique_ptr<MatchingRun>(new MatchingRun(kind, engine));
}

MatchingRun::MatchingRun(RunKind kind, LLMMatchingService &engine)
    : m_engine(&engine)
    , m_runs(&SessionServices::currentRuns())
{
    QPointer<LLMMatchingService> stopped = m_engine;
    m_record = m_runs->beginRun(kind, this, [stopped] {
        if (stopped)
            stopped->stopMatching();
    });
    m_record->progress().setCurrentPhase(QStringLiteral("Matching"));
    m_record->progress().setIsProcessing(true);
    for (auto signal : {&LLMMatchingService::analysisCountsChanged, &LLMMatchingService::matchingStatusChanged,
                        &LLMMatchingService::matchingProgressChanged})
        connect(&engine, signal, this, &MatchingRun::mirrorEngine);
    mirrorEngine();
}

MatchingRun::~MatchingRun()
{
    // A run that went without a word still gives the engine back.
    if (!m_finished && m_engine) {
        m_engine->setIsRunningMatching(false);
        m_engine->stopTimeoutTimer();
    }
}

void MatchingRun::mirrorEngine()
{
    if (!m_engine || !m_record)
        return;
    ProcessingStateManager &progress = m_record->progress();
    progress.setTotalProfiles(m_engine->analysesTotal());
    progress.setCurrentIndex(m_engine->analysesDone());
    progress.setCurrentProgress(m_engine->matchingProgress());
    progress.setProgressMessage(m_engine->matchingStatus());
}

void MatchingRun::finish(const RunOutcome &outcome)
{
    if (std::exchange(m_finished, true))
        return;
    if (m_engine) {
        // The last word first: whoever sees the run end reads it.
        m_engine->setMatchingStatus(outcome.message);
        m_engine->setIsRunningMatching(false);
        m_engine->stopTimeoutTimer();
        m_engine->disconnect(this);
    }
    if (m_record)
        m_record->progress().setIsProcessing(false);
    printConsoleLine(QStringLiteral("🔄 [MATCHING] ") + outcome.message);
    if (m_runs)
        m_runs->endRun(this, outcome);
}
