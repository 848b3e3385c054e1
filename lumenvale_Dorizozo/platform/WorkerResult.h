// Awaits the result of work on another thread (QtConcurrent::run) and moves it out of its
// future. Awaiting the future itself copies the result and leaves the future's own copy to go
// with its last watcher, on the main thread, which for a large result (a long list) takes as
// long as the work saved.
#pragma once

#include "platform/WaitInFlight.h"

#include <QFuture>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

template<typename Result>
QCoro::Task<Result> takeWorkerResult(QFuture<Result> future)
{
    const WaitInFlight inFlight;
    co_await future;
    co_return future.takeResult();
}
