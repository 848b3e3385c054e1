// One run of the matching engine (a "Find Matches" or a page analysed again) as the session's
// run centre holds it: it takes the engine's run, opens the record with the engine's Stop,
// mirrors the engine's counts and words into the record's progress while it lives, and ends
// both with the run's outcome. It lives exactly as long as its run: a run gone without an
// outcome ends its record all the same. One matching run at a time.
#pragma once

#include "services/matching/LLMMatchingService.h"
#include "services/runs/RunKind.h"
#include "services/runs/RunOutcome.h"
#include "services/runs/RunRecord.h"

#include <QObject>
#include <QPointer>

#include <memory>

class RunCenter;

class MatchingRun : public QObject
{
    Q_OBJECT
public:
    // What a founder reads when a match is asked for while another one runs.
    static QString refusalWhileAnotherRuns();
    // Takes the engine's run and opens the record of this kind, saying `status`; nothing while
    // another matching run goes on.
    static std::unique_ptr<MatchingRun> begin(RunKind kind, LLMMatchingService &engine, const QString &status);
    ~MatchingRun() override;

    RunRecord *record() const { return m_record; }
    // The engine's last word on the run is the outcome's message; the record ends with it, and
    // it waits for a screen of the search flow if none is shown.
    void finish(const RunOutcome &outcome);

private:
    MatchingRun(RunKind kind, LLMMatchingService &engine);
    void mirrorEngine();

    QPointer<LLMMatchingService> m_engine;
    // The centre the run began in; the session's services may be replaced while it runs.
    QPointer<RunCenter> m_runs;
    QPointer<RunRecord> m_record;
    bool m_finished = false;
};
