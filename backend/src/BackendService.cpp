#include "BackendService.h"

BackendService::BackendService(const QString &dataDir, const TableCatalogue &catalogue)
    : m_context(dataDir, catalogue), m_rest(m_context), m_rpc(m_context), m_auth(m_context), m_storage(m_context)
{
}

bool BackendService::open(QString *error) { return m_context.open(error); }

BackendResponse BackendService::handle(const BackendRequest &request)
{
    static const QString restPrefix = QStringLiteral("/rest/v1/");
    static const QString authPrefix = QStringLiteral("/auth/v1/");
    static const QString storagePrefix = QStringLiteral("/storage/v1/object/");
    const QString &path = request.path;
    if (path.startsWith(restPrefix))
        return handleRest(request, path.mid(restPrefix.size()));
    if (path.startsWith(authPrefix))
        return m_auth.handle(request, path.mid(authPrefix.size()));
    if (path.startsWith(storagePrefix))
        return m_storage.handle(request, path.mid(storagePrefix.size()));
    return ApiError{404, QStringLiteral("PGRST125"), QStringLiteral("Invalid path specified in request URL"), {}, {}}.toResponse();
}

BackendResponse BackendService::handleRest(const BackendRequest &request, const QString &rest)
{
    Caller caller;
    QString failure;
    if (!m_context.authenticate(request, &caller, &failure))
        return ApiError::unauthorized(failure).toResponse();
    if (rest.startsWith(QLatin1String("rpc/")))
        return m_rpc.handle(request, caller, rest.mid(4));
    if (rest.contains(QLatin1Char('/')) || rest.isEmpty())
        return ApiError{404, QStringLiteral("PGRST125"), QStringLiteral("Invalid path specified in request URL"), {}, {}}.toResponse();
    return m_rest.handle(request, caller, rest);
}
