// Lets concurrent callers share one session refresh: the first runs it, the others wait
// for finished() and read its outcome.
#pragma once

#include "platform/backend/BackendError.h"
#include "platform/backend/BackendSession.h"

#include <QObject>

#include <optional>

class SessionRefreshGate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool running = false;
    std::optional<BackendResult<Session>> outcome;

Q_SIGNALS:
    void finished();
};
