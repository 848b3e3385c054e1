/*
 * Pauses the given child processes with SIGSTOP and resumes those it managed to signal with
 * SIGCONT, on release or at destruction.
 */
#include "HeldChildren.h"

#include <QProcess>

#include <utility>

#include <signal.h>

HeldChildren::HeldChildren(const QList<QProcess *> &children)
{
    for (QProcess *child : children)
        if (child && ::kill(static_cast<pid_t>(child->processId()), SIGSTOP) == 0)
            m_held.append(child->processId());
}

HeldChildren::~HeldChildren()
{
    release();
}

void HeldChildren::release()
{
    // The exchange empties the list first, so a repeated call, such as the destructor's, signals
    // nothing.
    for (qint64 pid : std::exchange(m_held, {}))
        ::kill(static_cast<pid_t>(pid), SIGCONT);
}
