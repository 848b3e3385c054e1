// The application's life-cycle hooks: sets up the window when launching has finished and asks
// the backend for its search indexes, restores a minimised window on re-activation, and runs
// the orderly shutdown (close popups, announce "AppWillTerminate", end child processes).
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

class AppDelegate : public QObject
{
    Q_OBJECT
public:
    static constexpr int terminationWaitMs = 500;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // window is the application's first window, or null when it has none.
    void applicationDidFinishLaunching(QWidget *window);
    void applicationDidBecomeActive();
    // Starts the shutdown and returns at once; terminationReplied() follows when it is done.
    void applicationWillTerminate();

    static void maximizeWindow(QWidget *window);

Q_SIGNALS:
    // The shutdown begins: the window is still drawn for a moment before the children end.
    void terminationStarted();
    // The shutdown finished: the process may exit now.
    void terminationReplied();

private:
    void startLaunchTask();
    QCoro::Task<> runLaunchTask();
    QCoro::Task<> runTermination();
    void handleAppWillTerminate();

    QPointer<QWidget> m_window;
    int m_terminationObserver = 0;
    bool m_terminating = false;
};
