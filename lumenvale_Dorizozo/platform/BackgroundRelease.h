// Frees a large value (a long list of strings, say) on a worker thread (bulkWorkPool): taking it
// apart on the main thread would hold up the window about as long as building it did.
#pragma once

#include "platform/BulkWorkPool.h"

#include <QThreadPool>

#include <memory>
#include <utility>

template<typename Value>
void releaseInBackground(Value value)
{
    bulkWorkPool().start([held = std::make_shared<Value>(std::move(value))]() mutable { held.reset(); });
}
