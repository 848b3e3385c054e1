// Runs a coroutine to its end for a benchmark, or waits for the state a flow needs: the tests'
// runTask and waitFor with a time-out no measured run comes near, and a fatal error where one is
// reached anyway (a figure from an unfinished task or a state never reached would be false).
#pragma once

#include "support/RunTask.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace TaskCompletion {

constexpr std::chrono::minutes patience{10};
// A state a flow waits for is reached within seconds at the largest lists, on a busy machine too.
constexpr std::chrono::minutes stateBound{2};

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

// Spins events until the condition holds; when the bound passes first, ends the program at once
// saying what it waited for.
void waitUntil(const char *what, const std::function<bool()> &condition, std::chrono::milliseconds bound = stateBound);

} // namespace TaskCompletion
