// One automation script while it runs: its process (registered with the ProcessRegistry), both
// output streams read as whole characters and lines, and one end report that comes only after
// the rest of the output has been read.
#pragma once

#include "platform/backend/BackendAccount.h"
#include "services/automation/AutomationResult.h"
#include "services/automation/OutputStreamReader.h"

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <functional>

class AutomationChild : public QObject
{
    Q_OBJECT
public:
    using ReadHandler = std::function<void(const OutputStreamReader::Read &read)>;
    // status: the exit code, or the signal number when a signal ended the process.
    using EndHandler = std::function<void(int status, bool bySignal)>;

    explicit AutomationChild(QObject *owner);

    QProcess *process() const { return m_process; }

    void onOutput(ReadHandler handler) { m_outputHandler = std::move(handler); }
    void onError(ReadHandler handler) { m_errorHandler = std::move(handler); }
    void onEnd(EndHandler handler) { m_endHandler = std::move(handler); }

    // Launches with an argument list, never through a shell. On failure returns false with the
    // platform's description, and the child deletes itself later.
    bool start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               AutomationError *error);

    // Stops reading and reporting: the owner is going away.
    void detach();
    // The account whose session the script was given, held until the script has exited, so that
    // what it still writes as it ends is written for that account.
    void holdAccount(BackendAccount account) { m_account = std::move(account); }

private:
    void readOutput();
    void readError();
    void handleFinished(int exitCode, QProcess::ExitStatus exitStatus);

    QProcess *m_process;
    OutputStreamReader m_output;
    OutputStreamReader m_error;
    ReadHandler m_outputHandler;
    ReadHandler m_errorHandler;
    EndHandler m_endHandler;
    BackendAccount m_account;
};
