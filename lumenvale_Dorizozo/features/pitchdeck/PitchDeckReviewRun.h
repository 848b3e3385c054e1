// One review of the founder's deck by the slide experts, from its start until the engine has
// ended it. It opens the run's record in the session's run centre (slides reviewed of the deck's
// slides, the slide under review, Stop), passes each slide's state on to the panel that shows
// the run, and ends the record with how the review went. It belongs to no panel: a panel that
// is replaced or closed meanwhile never loses the end, which then waits for the next panel.
#pragma once

#include "features/pitchdeck/InitialPitchDeckScore.h"
#include "services/runs/RunOutcome.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class RunCenter;
class RunRecord;

class PitchDeckReviewRun : public QObject
{
    Q_OBJECT
public:
    // Shows the review's end on the panel that started it; false when no panel showed it.
    using EndHandler = std::function<bool(const PitchDeckRunResult &result)>;

    // Starts the review of the user's deck on the engine. slideCount: the deck's slides when
    // known (0 otherwise). stop: the flag the founder's Stop sets (a new one when none).
    static PitchDeckReviewRun *start(InitialPitchDeckScore &engine, const QUuid &userId, qsizetype slideCount,
                                     InitialPitchDeckScore::StopFlag stop, EndHandler onEnd);

    RunRecord *record() const;

    // How a review that ended this way is told to a founder.
    static RunOutcome outcomeOf(const PitchDeckRunResult &result);

Q_SIGNALS:
    // The engine's report of one slide: "analyzing", "completed" or "error".
    void slideReported(qint64 slideNumber, const QString &status);

private:
    PitchDeckReviewRun(qsizetype slideCount, InitialPitchDeckScore::StopFlag stop, EndHandler onEnd);

    QCoro::Task<> run(InitialPitchDeckScore &engine, QUuid userId);
    void report(qint64 slideNumber, const QString &status);
    void end(const PitchDeckRunResult &result);

    QPointer<RunCenter> m_runs;
    qsizetype m_slideCount;
    qint64 m_reviewed = 0;
    InitialPitchDeckScore::StopFlag m_stop;
    EndHandler m_onEnd;
};
