/*
 * Runs one script process and passes its output and its end to the handlers its owner has set. The
 * constructor wires the process signals, start launches and registers the process, and each stream
 * then goes through its own reader. The end handler runs last, after which the child lets go of
 * its handlers and account and deletes itself.
 */
#include "services/automation/AutomationChild.h"

#include "platform/ProcessRegistry.h"

namespace {
constexpr int launchTimeoutMs = 30000;
}

AutomationChild::AutomationChild(QObject *owner)
    : QObject(owner)
    , m_process(new QProcess(this))
{
    connect(m_process, &QProcess::readyReadStandardOutput, this, &AutomationChild::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &AutomationChild::readError);
    connect(m_process, &QProcess::finished, this, &AutomationChild::handleFinished);
}

bool AutomationChild::start(const QString &program, const QStringList &arguments,
                            const QProcessEnvironment &environment, AutomationError *error)
{
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessEnvironment(environment);
    m_process->start(QIODevice::ReadOnly);
    // Blocks the calling thread until the process is up, for 30 seconds at the longest.
    if (m_process->waitForStarted(launchTimeoutMs)) {
        ProcessRegistry::shared().track(m_process);
        return true;
    }
    if (error)
        *error = AutomationError{{}, -1, m_process->errorString()};
    // The caller learns of a failed launch from the return value and error alone, so the handlers
    // are dropped before the delayed deletion.
    detach();
    deleteLater();
    return false;
}

void AutomationChild::detach()
{
    m_outputHandler = {};
    m_errorHandler = {};
    m_endHandler = {};
    // Cuts only the connections to this child; others watching the process keep theirs.
    // handleFinished no longer runs after this, so it cannot delete the child either.
    m_process->disconnect(this);
}

void AutomationChild::readOutput()
{
    // The reader is fed even without a handler, so the pipe is still emptied.
    const OutputStreamReader::Read read = m_output.feed(m_process->readAllStandardOutput());
    if (m_outputHandler && !(read.text.isEmpty() && read.lines.isEmpty()))
        m_outputHandler(read);
}

void AutomationChild::readError()
{
    const OutputStreamReader::Read read = m_error.feed(m_process->readAllStandardError());
    if (m_errorHandler && !(read.text.isEmpty() && read.lines.isEmpty()))
        m_errorHandler(read);
}

void AutomationChild::handleFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // Whatever the process wrote before it ended is handled before its end.
    readOutput();
    readError();
    const OutputStreamReader::Read outputRest = m_output.finish();
    if (m_outputHandler && !(outputRest.text.isEmpty() && outputRest.lines.isEmpty()))
        m_outputHandler(outputRest);
    const OutputStreamReader::Read errorRest = m_error.finish();
    if (m_errorHandler && !(errorRest.text.isEmpty() && errorRest.lines.isEmpty()))
        m_errorHandler(errorRest);
    const bool bySignal = exitStatus == QProcess::CrashExit;
    if (m_endHandler)
        m_endHandler(exitCode, bySignal);
    detach();
    m_account = BackendAccount();
    deleteLater();
}
