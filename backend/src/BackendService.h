// The backend's request router: owns the database context and the handlers, and turns one
// request into one answer. Lives on the backend thread; never touched from another.
#pragma once

#include "AuthHandler.h"
#include "BackendContext.h"
#include "RestHandler.h"
#include "RpcHandler.h"
#include "StorageHandler.h"

#include <memory>

class BackendService
{
public:
    BackendService(const QString &dataDir, const TableCatalogue &catalogue);

    bool open(QString *error);
    BackendResponse handle(const BackendRequest &request);

    BackendContext &context() { return m_context; }

private:
    BackendResponse handleRest(const BackendRequest &request, const QString &rest);

    BackendContext m_context;
    RestHandler m_rest;
    RpcHandler m_rpc;
    AuthHandler m_auth;
    StorageHandler m_storage;
};
