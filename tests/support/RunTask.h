// Runs a coroutine to completion in a nested event loop, giving up after a time-out, so tests
// can drive asynchronous code without hanging the suite.
#pragma once

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace testing_support {

template<typename T>
struct TaskOutcome
{
    std::optional<T> value;
    bool finished = false;
    QEventLoop *loop = nullptr;
};

template<typename T>
QCoro::Task<> driveTask(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    outcome->value.emplace(co_await std::move(task));
    outcome->finished = true;
    if (outcome->loop)
        outcome->loop->quit();
}

inline QCoro::Task<> driveVoidTask(QCoro::Task<> task, std::shared_ptr<TaskOutcome<bool>> outcome)
{
    co_await std::move(task);
    outcome->value.emplace(true);
    outcome->finished = true;
    if (outcome->loop)
        outcome->loop->quit();
}

template<typename T>
bool waitUntilFinished(const std::shared_ptr<TaskOutcome<T>> &outcome, std::chrono::milliseconds timeout)
{
    if (outcome->finished)
        return true;
    QEventLoop loop;
    outcome->loop = &loop;
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    outcome->loop = nullptr;
    return outcome->finished;
}

} // namespace testing_support

// The task's result, or nothing when it did not finish within the time-out.
template<typename T>
std::optional<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto outcome = std::make_shared<testing_support::TaskOutcome<T>>();
    testing_support::driveTask(std::move(task), outcome);
    testing_support::waitUntilFinished(outcome, timeout);
    return outcome->value;
}

// True when the task finished within the time-out.
inline bool runVoidTask(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto outcome = std::make_shared<testing_support::TaskOutcome<bool>>();
    testing_support::driveVoidTask(std::move(task), outcome);
    return testing_support::waitUntilFinished(outcome, timeout);
}

// Spins the event loop until predicate() holds or the time-out passes. The default time-out is
// generous because the wait usually ends at once: only a sanitized build on a busy two-core machine,
// with the embedded backend or a child process in the way, comes near it.
//
// It calls processEvents outside any event loop, and Qt runs a deferred deletion only once the
// loop it was asked in has returned: what the test body itself (or code it runs synchronously)
// hands to deleteLater is not deleted here, but piles up until a runTask's event loop or a later
// test's. That is kept on purpose: objects that live on past the end their code expects (a reply
// that finishes again, a sender that signals once more) surface faults that a quick deletion
// would hide.
template<typename Predicate>
bool waitFor(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!predicate()) {
        if (elapsed.hasExpired(timeout.count()))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
