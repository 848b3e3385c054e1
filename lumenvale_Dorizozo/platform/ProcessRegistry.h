// Every child process the application starts is registered here, so that quitting or signing
// out ends it: first a termination request, then a kill once the grace period has passed.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include <chrono>

class ProcessRegistry : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultGrace{5000};

    static ProcessRegistry &shared();

    // The registration ends by itself when the process object is destroyed.
    void track(QProcess *process);
    QList<QProcess *> runningProcesses() const;

    // Sends SIGTERM now and SIGKILL after the grace period (scaled by DelayScale) when the
    // process still runs; returns at once. Acts only through the process handle.
    static void stop(QProcess *process, std::chrono::milliseconds grace = defaultGrace);

    // Sign-out: stops every running registered process, without waiting.
    void stopAll(std::chrono::milliseconds grace = defaultGrace);

    // Quit: stops every running registered process and waits until each has ended.
    void stopAllAndWait(std::chrono::milliseconds grace = defaultGrace);

private:
    ProcessRegistry() = default;
    void dropEnded();

    QList<QPointer<QProcess>> m_processes;
};
