/*
 * Turns one request into one answer by the prefix of its path, each prefix with its own handler
 * and its own shape of error. The static functions need no database connection: they judge a
 * request by its head, give the body cap for its path and bring a body kept in a file into memory
 * where the handler needs it there. After that, handle() routes the request through the context's
 * one connection and rewrites some plain 500 answers into ones that tell the client what happened.
 * REST calls are authenticated here, while the sign-in and storage handlers get the request as it
 * came.
 */
#include "BackendService.h"

#include "StorageFault.h"

namespace {

const QString RestPrefix = QStringLiteral("/rest/v1/");
const QString AuthPrefix = QStringLiteral("/auth/v1/");
const QString StoragePrefix = QStringLiteral("/storage/v1/object/");

BackendResponse invalidPath()
{
    return ApiError{404, QStringLiteral("PGRST125"), QStringLiteral("Invalid path specified in request URL"), {}, {}}.toResponse();
}

// Accepts a function call below rpc/ or a single path segment: "orders" passes, while "orders/1"
// and an empty rest do not. What follows rpc/ is not looked at here, so even a bare "rpc/" goes on
// to the function handler.
bool isRestPath(const QString &rest)
{
    return rest.startsWith(QLatin1String("rpc/")) || (!rest.isEmpty() && !rest.contains(QLatin1Char('/')));
}

bool isPublicRead(const QString &rest) { return rest.startsWith(QLatin1String("public/")); }

// A missing or unreadable length gives 0, so a chunked body passes the early size checks and has
// to be held to bodyCap() while it is read.
qint64 declaredLength(const BackendRequest &head) { return head.header("content-length").toLongLong(); }

BackendResponse restBodyTooLarge()
{
    return ApiError{413, QStringLiteral("PGRST413"), QStringLiteral("Request body is too large"), {}, {}}.toResponse();
}

BackendResponse authBodyTooLarge()
{
    return authError(413, QStringLiteral("request_too_large"), QStringLiteral("Request body is too large"));
}

BackendResponse objectTooLarge()
{
    return storageError(413, QStringLiteral("Payload too large"), QStringLiteral("The object exceeded the maximum allowed size"));
}

} // namespace

BackendService::BackendService(const QString &dataDir, const TableCatalogue &catalogue)
    : m_context(dataDir, catalogue), m_rest(m_context), m_rpc(m_context), m_auth(m_context), m_storage(m_context)
{
}

bool BackendService::open(QString *error, BackendContext::Schema schema) { return m_context.open(error, schema); }

// In each branch the path is judged first, then the key, then the declared size, so an unknown
// path gets 404 even without a key. The claims read here are thrown away: a request let through is
// judged again when it is handled.
std::optional<BackendResponse> BackendService::refusalBeforeBody(const BackendRequest &head, const TokenSigner &signer)
{
    const QString &path = head.path;
    QJsonObject claims;
    QString failure;
    if (path.startsWith(RestPrefix)) {
        if (!isRestPath(path.mid(RestPrefix.size())))
            return invalidPath();
        if (!BackendContext::readKeys(head, signer, &claims, &failure))
            return ApiError::unauthorized(failure).toResponse();
        if (declaredLength(head) > RestHandler::MaxBodyBytes)
            return bodyTooLarge(head);
        return std::nullopt;
    }
    if (path.startsWith(AuthPrefix)) {
        if (!AuthHandler::isEndpoint(path.mid(AuthPrefix.size())))
            return authError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
        if (!BackendContext::readKeys(head, signer, &claims, &failure))
            return authError(401, QStringLiteral("bad_jwt"), failure);
        if (declaredLength(head) > AuthHandler::MaxBodyBytes)
            return bodyTooLarge(head);
        return std::nullopt;
    }
    if (path.startsWith(StoragePrefix)) {
        if (isPublicRead(path.mid(StoragePrefix.size()))) {
            // The method is checked before the key is waived, so a write to a public path ends
            // here with 405.
            if (head.method != "GET" && head.method != "HEAD")
                return storageError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
            return std::nullopt;
        }
        if (!BackendContext::readKeys(head, signer, &claims, &failure))
            return storageError(401, QStringLiteral("Unauthorized"), failure);
        if (declaredLength(head) > StorageHandler::MaxObjectBytes)
            return bodyTooLarge(head);
        return std::nullopt;
    }
    return invalidPath();
}

// A path with neither the REST nor the sign-in prefix gets the storage cap, even one that names no
// endpoint. bodyTooLarge() tests the prefixes in the same order, so the cap and the shape of the
// refusal agree.
qint64 BackendService::bodyCap(const BackendRequest &head)
{
    if (head.path.startsWith(RestPrefix))
        return RestHandler::MaxBodyBytes;
    if (head.path.startsWith(AuthPrefix))
        return AuthHandler::MaxBodyBytes;
    return StorageHandler::MaxObjectBytes;
}

BackendResponse BackendService::bodyTooLarge(const BackendRequest &head)
{
    if (head.path.startsWith(RestPrefix))
        return restBodyTooLarge();
    if (head.path.startsWith(AuthPrefix))
        return authBodyTooLarge();
    return objectTooLarge();
}

bool BackendService::bringBodyIntoMemory(BackendRequest &request)
{
    return StorageHandler::readsBodyFromFile(request) || request.loadBody();
}

BackendResponse BackendService::handle(const BackendRequest &request)
{
    // The connection outlives the request, so a lock wait noted for an earlier one must be cleared
    // first, or this request's own 500 could be taken for a busy server.
    m_context.db().forgetLockWait();
    BackendResponse response = route(request);
    // A write that waited its whole turn for another writer's lock met a busy server, not a
    // fault: the client may try again.
    if (response.status == 500 && m_context.db().lockWaitRanOut()) {
        // With the status no longer 500, the storage fault check below leaves this answer alone.
        response.status = 503;
        response.setHeader("Retry-After", "5");
    }
    // A write the disk or the folder refused says so, with what to do, instead of SQLite's words.
    if (response.status == 500) {
        // An unknown cause keeps the handler's own 500 answer.
        if (const StorageFault::Cause cause = StorageFault::of(m_context.dataDir()); cause != StorageFault::Cause::Unknown)
            return StorageFault::answer(cause, request.path);
    }
    return response;
}

BackendResponse BackendService::route(const BackendRequest &request)
{
    const QString &path = request.path;
    if (path.startsWith(RestPrefix))
        return handleRest(request, path.mid(RestPrefix.size()));
    if (path.startsWith(AuthPrefix))
        return m_auth.handle(request, path.mid(AuthPrefix.size()));
    if (path.startsWith(StoragePrefix))
        return m_storage.handle(request, path.mid(StoragePrefix.size()));
    return invalidPath();
}

// The key is checked before the path, the other way round from refusalBeforeBody(), so a call with
// a bad key gets the unauthorized answer whatever its path.
BackendResponse BackendService::handleRest(const BackendRequest &request, const QString &rest)
{
    Caller caller;
    QString failure;
    if (!m_context.authenticate(request, &caller, &failure))
        return ApiError::unauthorized(failure).toResponse();
    if (!isRestPath(rest))
        return invalidPath();
    // Four characters are the length of "rpc/", so the function handler gets "name" from
    // "rpc/name".
    if (rest.startsWith(QLatin1String("rpc/")))
        return m_rpc.handle(request, caller, rest.mid(4));
    return m_rest.handle(request, caller, rest);
}
