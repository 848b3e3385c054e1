// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main thread, so that a session
// logout or Ctrl+C in a terminal runs the same orderly shutdown as the Quit command.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();

private:
    static void handleSignal(int signalNumber);

    QSocketNotifier *m_notifier = nullptr;
};
