#include "BackendService.h"

namespace {

const QString RestPrefix = QStringLiteral("/rest/v1/");
const QString AuthPrefix = QStringLiteral("/auth/v1/");
const QString StoragePrefix = QStringLiteral("/storage/v1/object/");

BackendResponse invalidPath()
{
    return ApiError{404, QStringLiteral("PGRST125"), QStringLiteral("Invalid path specified in request URL"), {}, {}}.toResponse();
}

bool isRestPath(const QString &rest)
{
    return rest.startsWith(QLatin1String("rpc/")) || (!rest.isEmpty() && !rest.contains(QLatin1Char('/')));
}

bool isPublicRead(const QString &rest) { return rest.startsWith(QLatin1String("public/")); }

} // namespace

BackendService::BackendService(const QString &dataDir, const TableCatalogue &catalogue)
    : m_context(dataDir, catalogue), m_rest(m_context), m_rpc(m_context), m_auth(m_context), m_storage(m_context)
{
}

bool BackendService::open(QString *error, BackendContext::Schema schema) { return m_context.open(error, schema); }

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
        return std::nullopt;
    }
    if (path.startsWith(AuthPrefix)) {
        if (!AuthHandler::isEndpoint(path.mid(AuthPrefix.size())))
            return authError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
        if (!BackendContext::readKeys(head, signer, &claims, &failure))
            return authError(401, QStringLiteral("bad_jwt"), failure);
        return std::nullopt;
    }
    if (path.startsWith(StoragePrefix)) {
        if (isPublicRead(path.mid(StoragePrefix.size()))) {
            if (head.method != "GET" && head.method != "HEAD")
                return storageError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
            return std::nullopt;
        }
        if (!BackendContext::readKeys(head, signer, &claims, &failure))
            return storageError(401, QStringLiteral("Unauthorized"), failure);
        return std::nullopt;
    }
    return invalidPath();
}

bool BackendService::bringBodyIntoMemory(BackendRequest &request)
{
    return StorageHandler::readsBodyFromFile(request) || request.loadBody();
}

BackendResponse BackendService::handle(const BackendRequest &request)
{
    m_context.db().forgetLockWait();
    BackendResponse response = route(request);
    // A write that waited its whole turn for another writer's lock met a busy server, not a
    // fault: the client may try again.
    if (response.status == 500 && m_context.db().lockWaitRanOut()) {
        response.status = 503;
        response.setHeader("Retry-After", "5");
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

BackendResponse BackendService::handleRest(const BackendRequest &request, const QString &rest)
{
    Caller caller;
    QString failure;
    if (!m_context.authenticate(request, &caller, &failure))
        return ApiError::unauthorized(failure).toResponse();
    if (!isRestPath(rest))
        return invalidPath();
    if (rest.startsWith(QLatin1String("rpc/")))
        return m_rpc.handle(request, caller, rest.mid(4));
    return m_rest.handle(request, caller, rest);
}
