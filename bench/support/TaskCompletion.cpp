/*
 * Returns to the benchmark only when a task or condition was met in time: a time-out ends in
 * qFatal, whose message gives a wait's bound in whole seconds, so 1500 ms reads 1 s.
 */
#include "TaskCompletion.h"

#include <QtGlobal>

namespace TaskCompletion {

void abandon()
{
    qFatal("a benchmark's task did not finish within %d minutes", int(patience.count()));
}

void finish(QCoro::Task<> task)
{
    if (!runVoidTask(std::move(task), patience))
        abandon();
}

void waitUntil(const char *what, const std::function<bool()> &condition, std::chrono::milliseconds bound)
{
    if (!waitFor(condition, bound))
        qFatal("a benchmark waited %lld s for %s, in vain", static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(bound).count()), what);
}

} // namespace TaskCompletion
