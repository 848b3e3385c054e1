// Keeps running automation children still (SIGSTOP) while the founder looks around, so that a run
// cannot end before the test has seen it go on however slow the machine; lets them go on
// (SIGCONT) when released or destroyed. Hold a child between two requests: one held in the middle
// of a request would keep the backend's answer to it waiting.
#pragma once

#include <QList>

class QProcess;

class HeldChildren
{
public:
    // Returns once every child has stopped: a stop signal takes effect only when the child next
    // runs, and a SIGTERM sent before that (a Stop right after the hold) would end it first.
    explicit HeldChildren(const QList<QProcess *> &children);
    ~HeldChildren();
    HeldChildren(const HeldChildren &) = delete;
    HeldChildren &operator=(const HeldChildren &) = delete;

    bool isHeld() const { return !m_held.isEmpty(); }
    void release();

private:
    QList<qint64> m_held;
};
