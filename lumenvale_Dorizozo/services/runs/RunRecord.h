// One run of the session as the run centre holds it: its kind, the progress its screens show,
// and the founder's Stop, which any screen of its flow may give. The run that opened the record
// ends it through the centre with its outcome; the record is gone then. A run made of parts (the
// workflow's research: its batches, with its checks between them) keeps one record from its first
// part to its end: the part going on takes part in the record, and the record ends once both the
// run and its part have let go of it.
#pragma once

#include "services/runs/RunKind.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ProcessingStateManager;

class RunRecord : public QObject
{
    Q_OBJECT
public:
    // Asks the run to stop; the run ends its record once its work has stopped.
    using Stopper = std::function<void()>;

    RunKind kind() const { return m_kind; }
    RunFlow flow() const { return flowOf(m_kind); }
    // The object doing the run (the part going on, once the run itself has let go); the record
    // ends when the objects holding it are destroyed.
    QObject *runner() const { return m_runnerHolds ? m_runner.data() : m_part.data(); }
    // The part of the run going on now; none between parts and for runs without parts.
    QObject *part() const { return m_part.data(); }
    // The progress the run's screens show: research kinds share the research progress, the
    // board's runs the outreach progress, every other kind has its own.
    ProcessingStateManager &progress() const { return *m_progress; }

    bool canStop() const { return static_cast<bool>(m_stopper) || static_cast<bool>(m_partStopper); }
    bool isStopRequested() const { return m_stopRequested; }
    // The founder's Stop, from whichever screen shows the run; asked once, later calls do nothing.
    // It reaches the part going on and the run itself.
    void requestStop();

Q_SIGNALS:
    void stopRequested();

private:
    friend class RunCenter;
    // A record without a shared progress gets one of its own.
    RunRecord(RunKind kind, QObject *runner, ProcessingStateManager *progress, Stopper stopper, QObject *parent);

    // Whether the object that opened the record still holds it, and the part going on with the
    // Stop of its own.
    bool isHeld() const { return m_runnerHolds || m_part; }

    RunKind m_kind;
    QPointer<QObject> m_runner;
    bool m_runnerHolds = true;
    QPointer<QObject> m_part;
    Stopper m_partStopper;
    ProcessingStateManager *m_progress;
    Stopper m_stopper;
    bool m_stopRequested = false;
    // The session the run belonged to has ended: its outcome is for nobody.
    bool m_sessionEnded = false;
};
