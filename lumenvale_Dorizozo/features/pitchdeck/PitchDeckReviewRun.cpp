/*
 * Runs one deck review as an object that owns itself. start creates it, the constructor opens its
 * record in the run centre, and run awaits the engine, whose reports pass through report to the
 * record and on to slideReported. When the engine returns, end offers the result to the starting
 * panel, closes the record and schedules the object's deletion. The stop flag is shared by the
 * record's stop action and the engine.
 */
#include "features/pitchdeck/PitchDeckReviewRun.h"

#include "services/failure/FailureWords.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

PitchDeckReviewRun *PitchDeckReviewRun::start(InitialPitchDeckScore &engine, const QUuid &userId, qsizetype slideCount,
                                              InitialPitchDeckScore::StopFlag stop, EndHandler onEnd)
{
    // A flag passed in lets the caller stop the run too; without one, a new flag starts as false.
    auto *review = new PitchDeckReviewRun(slideCount, stop ? std::move(stop) : std::make_shared<bool>(false), std::move(onEnd));
    review->run(engine, userId);
    return review;
}

PitchDeckReviewRun::PitchDeckReviewRun(qsizetype slideCount, InitialPitchDeckScore::StopFlag stop, EndHandler onEnd)
    : m_runs(&SessionServices::currentRuns())
    , m_slideCount(slideCount)
    , m_stop(std::move(stop))
    , m_onEnd(std::move(onEnd))
{
    // The stop action holds its own copy of the shared flag and not this object, so it can still
    // be called after the review is gone.
    RunRecord *record = m_runs->beginRun(RunKind::DeckReview, this, [flag = m_stop] { *flag = true; });
    ProcessingStateManager &progress = record->progress();
    progress.setIsProcessing(true);
    progress.setTotalProfiles(m_slideCount);
    progress.setCurrentPhase(QStringLiteral("Preparing your deck"));
    progress.setProgressMessage(QStringLiteral("Preparing your deck for the review..."));
}

RunRecord *PitchDeckReviewRun::record() const
{
    // Null once the run centre has been destroyed, so callers must check the result.
    return m_runs ? m_runs->recordOf(this) : nullptr;
}

RunOutcome PitchDeckReviewRun::outcomeOf(const PitchDeckRunResult &result)
{
    if (result.ok())
        return {RunEnd::Finished, QStringLiteral("The review of your deck is ready.")};
    // A stop arrives as a failure of its own kind and is sorted out here, so it is not worded as
    // "Analysis failed".
    if (result.failure().kind == PitchDeckRunFailure::Kind::Stopped)
        return {RunEnd::Stopped, result.failure().description};
    const PitchDeckRunFailure &failure = result.failure();
    if (failure.cause)
        return {RunEnd::Failed, QStringLiteral("Analysis failed: ")
                                    + FailureWords::reason({.failed = QStringLiteral("Analysis failed"), .retry = QStringLiteral("start the review again")},
                                                           *failure.cause)};
    return {RunEnd::Failed, QStringLiteral("Analysis failed: ") + failure.description};
}

QCoro::Task<> PitchDeckReviewRun::run(InitialPitchDeckScore &engine, QUuid userId)
{
    // Both the progress callback and the code after co_await check this pointer, because the
    // review may be destroyed while the engine is still working.
    QPointer<PitchDeckReviewRun> self(this);
    const auto progress = [self](qint64 slideNumber, const QString &, const QString &status) {
        if (self)
            self->report(slideNumber, status);
    };
    const PitchDeckRunResult result = co_await engine.analyzePitchDeck(userId, progress, m_stop);
    if (self)
        end(result);
}

void PitchDeckReviewRun::report(qint64 slideNumber, const QString &status)
{
    if (RunRecord *open = record()) {
        ProcessingStateManager &progress = open->progress();
        const bool analyzing = status == QLatin1String("analyzing");
        // A slide counts as reviewed when it ends, whether completed or in error; "analyzing"
        // leaves the count alone.
        if (!analyzing)
            progress.setCurrentIndex(++m_reviewed);
        const QString of = m_slideCount > 0 ? QStringLiteral(" of %1").arg(m_slideCount) : QString();
        progress.setCurrentPhase(QStringLiteral("Reviewing slide %1%2").arg(slideNumber).arg(of));
        // With 10 slides, the third one to end reads "3 of 10 slides reviewed". With the total
        // unknown (0), the count stands in for it, giving "3 of 3", and " of" is left out of the
        // other texts.
        progress.setProgressMessage(analyzing ? QStringLiteral("The slide experts are reviewing slide %1%2...").arg(slideNumber).arg(of)
                                              : QStringLiteral("%1 of %2 slides reviewed").arg(m_reviewed).arg(m_slideCount > 0 ? m_slideCount : m_reviewed));
    }
    // Emitted even when there is no open record, so a listening panel still gets each slide's
    // state.
    Q_EMIT slideReported(slideNumber, status);
}

void PitchDeckReviewRun::end(const PitchDeckRunResult &result)
{
    // The handler runs before the record is ended. If it returns true, the panel has shown the end
    // and the record closes without an outcome; otherwise, or with no handler, the outcome is
    // handed to the run centre.
    const bool shown = m_onEnd && m_onEnd(result);
    if (m_runs)
        m_runs->endRun(this, shown ? std::nullopt : std::optional<RunOutcome>(outcomeOf(result)));
    // Deferred because run is still on the stack here, and because the pointer that start returned
    // must stay valid for its caller even if the engine ended at once.
    deleteLater();
}
