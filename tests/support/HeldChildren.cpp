#include "support/HeldChildren.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <utility>

#include <signal.h>

namespace {

// Whether the process is stopped, or gone: the state letter of /proc/<pid>/stat, after the
// command name in parentheses.
bool hasStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= line.size())
        return true;
    const char state = line.at(nameEnd + 2);
    return state == 'T' || state == 't' || state == 'Z' || state == 'X';
}

} // namespace

HeldChildren::HeldChildren(const QList<QProcess *> &children)
{
    for (QProcess *child : children)
        if (child && ::kill(static_cast<pid_t>(child->processId()), SIGSTOP) == 0)
            m_held.append(child->processId());
    // The child takes its stop as soon as it is scheduled; the wait is bounded so that a failed
    // test never hangs here.
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    for (qint64 pid : std::as_const(m_held))
        while (!hasStopped(pid) && !deadline.hasExpired())
            QThread::yieldCurrentThread();
}

HeldChildren::~HeldChildren()
{
    release();
}

void HeldChildren::release()
{
    for (qint64 pid : std::exchange(m_held, {}))
        ::kill(static_cast<pid_t>(pid), SIGCONT);
}
