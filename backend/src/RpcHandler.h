// Answers /rest/v1/rpc/<name>: the backend's remote procedures, callable by signed-in users.
#pragma once

#include "BackendContext.h"

class RpcHandler
{
public:
    explicit RpcHandler(BackendContext &context);

    BackendResponse handle(const BackendRequest &request, const Caller &caller, const QString &name);

private:
    // Raises the caller's own researched-today count by one and answers the new count (null
    // without a profile row); the user id argument is never trusted.
    BackendResponse incrementDailyResearchedCount(const Caller &caller);
    BackendResponse createIndex(const QString &sql);

    BackendContext &m_context;
};
