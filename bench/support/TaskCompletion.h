// Runs a coroutine to its end for a benchmark: the tests' runTask with a time-out no measured
// run comes near, and a fatal error where one is reached anyway (a figure from an unfinished
// task would be false).
#pragma once

#include "support/RunTask.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace TaskCompletion {

constexpr std::chrono::minutes patience{10};

[[noreturn]] void abandon();

template<typename T>
T resultOf(QCoro::Task<T> task)
{
    std::optional<T> result = runTask(std::move(task), patience);
    if (!result)
        abandon();
    return std::move(*result);
}

void finish(QCoro::Task<> task);

} // namespace TaskCompletion
