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

} // namespace TaskCompletion
