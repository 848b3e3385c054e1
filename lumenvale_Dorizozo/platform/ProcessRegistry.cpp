/*
 * Keeps weak pointers to child processes and ends those still running. stop() and stopAll() return
 * at once and leave the kill to a timer, which needs a running event loop; stopAllAndWait() blocks
 * instead, so it also works while quitting, when no loop is left to fire timers.
 */
#include "platform/ProcessRegistry.h"

#include "platform/DelayScale.h"

#include <QTimer>

ProcessRegistry &ProcessRegistry::shared()
{
    static ProcessRegistry *instance = new ProcessRegistry;
    return *instance;
}

void ProcessRegistry::track(QProcess *process)
{
    if (!process)
        return;
    dropEnded();
    if (!m_processes.contains(process))
        m_processes.append(process);
}

QList<QProcess *> ProcessRegistry::runningProcesses() const
{
    QList<QProcess *> running;
    for (const QPointer<QProcess> &process : m_processes)
        if (process && process->state() != QProcess::NotRunning)
            running.append(process.data());
    return running;
}

void ProcessRegistry::stop(QProcess *process, std::chrono::milliseconds grace)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    // The timer belongs to the process, so it ends with it and never touches a later process.
    QTimer::singleShot(DelayScale::scaled(grace), process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
}

void ProcessRegistry::stopAll(std::chrono::milliseconds grace)
{
    for (QProcess *process : runningProcesses())
        stop(process, grace);
}

void ProcessRegistry::stopAllAndWait(std::chrono::milliseconds grace)
{
    QList<QPointer<QProcess>> running;
    // All get the termination request before the first wait, so they shut down side by side.
    for (QProcess *process : runningProcesses()) {
        process->terminate();
        running.append(process);
    }
    const int graceMs = static_cast<int>(DelayScale::scaled(grace).count());
    for (const QPointer<QProcess> &process : running) {
        // Signals emitted during the wait may delete the process, so the pointer is tested again
        // after it.
        if (process && !process->waitForFinished(graceMs) && process) {
            process->kill();
            if (process)
                process->waitForFinished(graceMs);
        }
    }
    dropEnded();
}

void ProcessRegistry::dropEnded()
{
    // Drops only destroyed objects; a finished process stays listed until it is deleted.
    m_processes.removeIf([](const QPointer<QProcess> &process) { return process.isNull(); });
}
