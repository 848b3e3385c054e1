// The backend's request router: owns one database connection's context and the handlers, and
// turns one request into one answer. Each worker thread uses one service at a time.
#pragma once

#include "AuthHandler.h"
#include "BackendContext.h"
#include "RestHandler.h"
#include "RpcHandler.h"
#include "StorageHandler.h"

#include <optional>

class BackendService
{
public:
    BackendService(const QString &dataDir, const TableCatalogue &catalogue);

    bool open(QString *error, BackendContext::Schema schema = BackendContext::Schema::Migrate);
    BackendResponse handle(const BackendRequest &request);

    // Judges a request by its head alone, before its body is read: a path that names no
    // endpoint, or a missing or invalid key (public reads need none), is refused with the
    // answer returned here.
    // A body declared larger than its endpoint takes is refused alike, before a byte of it is read.
    static std::optional<BackendResponse> refusalBeforeBody(const BackendRequest &head, const TokenSigner &signer);
    // The largest body the request's endpoint takes: a chunked body is refused once it passes it.
    static qint64 bodyCap(const BackendRequest &head);
    // The refusal of a body larger than its endpoint takes, in the endpoint's error shape.
    static BackendResponse bodyTooLarge(const BackendRequest &head);
    // Reads a body the server kept in a file into memory, unless its handler takes the file as
    // it is (a storage upload); false when the file cannot be read.
    static bool bringBodyIntoMemory(BackendRequest &request);

    BackendContext &context() { return m_context; }

private:
    BackendResponse route(const BackendRequest &request);
    BackendResponse handleRest(const BackendRequest &request, const QString &rest);

    BackendContext m_context;
    RestHandler m_rest;
    RpcHandler m_rpc;
    AuthHandler m_auth;
    StorageHandler m_storage;
};
