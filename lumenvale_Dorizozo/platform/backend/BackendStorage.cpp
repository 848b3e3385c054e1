#include "platform/backend/BackendStorage.h"

#include "platform/backend/BackendClient.h"
#include "platform/backend/TableRequestEncoder.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

constexpr int listPageSize = 1000;

BackendError backendStorageClientClosed()
{
    return BackendError::network(QStringLiteral("Dorizozo closed its connection to the server, as it does when you sign out."));
}

QString bucketProblem(const QString &bucket)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]*$"));
    if (!name.match(bucket).hasMatch() || bucket.contains(QLatin1String("..")))
        return QStringLiteral("\"%1\" is not a bucket name.").arg(bucket);
    return {};
}

QString encodedPath(const QString &path)
{
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/')))
        segments.append(BackendHttpRequest::encodedSegment(segment));
    return segments.join(QLatin1Char('/'));
}

QString objectPath(const QString &bucket, const QString &path)
{
    return QStringLiteral("/storage/v1/object/") + BackendHttpRequest::encodedSegment(bucket) + QLatin1Char('/') + encodedPath(path);
}

std::optional<BackendError> checkObject(const QString &bucket, const QString &path)
{
    QString problem = bucketProblem(bucket);
    if (problem.isEmpty())
        problem = BackendStorage::pathProblem(path);
    if (problem.isEmpty())
        return std::nullopt;
    return BackendError::badRequest(problem);
}

BackendHttpRequest uploadRequest(const QString &bucket, const QString &path, const QByteArray &bytes, const UploadOptions &options)
{
    BackendHttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = objectPath(bucket, path);
    request.body = bytes;
    request.headers.append({QByteArrayLiteral("Content-Type"),
                            options.contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : options.contentType.toUtf8()});
    request.headers.append({QByteArrayLiteral("x-upsert"), options.upsert ? QByteArrayLiteral("true") : QByteArrayLiteral("false")});
    if (!options.cacheControl.isEmpty()) {
        const bool seconds = options.cacheControl.toLongLong() > 0;
        request.headers.append({QByteArrayLiteral("Cache-Control"),
                                seconds ? QByteArrayLiteral("max-age=") + options.cacheControl.toUtf8() : options.cacheControl.toUtf8()});
    }
    return request;
}

BackendHttpRequest listRequest(const QString &bucket, const QString &prefix, int offset)
{
    QJsonObject body;
    body.insert(QStringLiteral("prefix"), prefix);
    body.insert(QStringLiteral("limit"), listPageSize);
    body.insert(QStringLiteral("offset"), offset);
    body.insert(QStringLiteral("sortBy"), QJsonObject{{QStringLiteral("column"), QStringLiteral("name")}, {QStringLiteral("order"), QStringLiteral("asc")}});
    return BackendHttpRequest::json(QByteArrayLiteral("POST"), QStringLiteral("/storage/v1/object/list/") + BackendHttpRequest::encodedSegment(bucket), body);
}

BackendHttpRequest removeRequest(const QString &bucket, const QStringList &paths)
{
    QJsonObject body;
    body.insert(QStringLiteral("prefixes"), QJsonArray::fromStringList(paths));
    return BackendHttpRequest::json(QByteArrayLiteral("DELETE"), QStringLiteral("/storage/v1/object/") + BackendHttpRequest::encodedSegment(bucket), body);
}

} // namespace

BackendStorage::BackendStorage(QPointer<BackendClient> client)
    : m_client(std::move(client))
{
}

QString BackendStorage::pathProblem(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("The storage path is empty.");
    if (path.size() > 1024)
        return QStringLiteral("The storage path is too long.");
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('\\'))
            return QStringLiteral("The storage path holds a character that is not allowed.");
    }
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QStringLiteral("The storage path \"%1\" is not a plain path inside the bucket.").arg(path);
    }
    return {};
}

QCoro::Task<BackendResult<QJsonObject>> BackendStorage::upload(const QString &bucket, const QString &path, const QByteArray &bytes, const UploadOptions &options) const
{
    return uploadTask(m_client, bucket, path, bytes, options);
}

QCoro::Task<BackendResult<QByteArray>> BackendStorage::download(const QString &bucket, const QString &path) const
{
    return downloadTask(m_client, bucket, path);
}

QCoro::Task<BackendResult<QJsonArray>> BackendStorage::list(const QString &bucket, const QString &prefix) const
{
    return listTask(m_client, bucket, prefix);
}

QCoro::Task<BackendResult<QJsonArray>> BackendStorage::remove(const QString &bucket, const QStringList &paths) const
{
    return removeTask(m_client, bucket, paths);
}

QUrl BackendStorage::publicUrl(const QString &bucket, const QString &path) const
{
    if (!m_client)
        return {};
    const QByteArray base = m_client->baseUrl().toEncoded(QUrl::StripTrailingSlash | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return QUrl::fromEncoded(base + "/storage/v1/object/public/" + BackendHttpRequest::encodedSegment(bucket).toUtf8() + '/' + encodedPath(path).toUtf8(),
                             QUrl::StrictMode);
}

QCoro::Task<BackendResult<QJsonObject>> BackendStorage::uploadTask(QPointer<BackendClient> client, QString bucket, QString path, QByteArray bytes, UploadOptions options)
{
    if (const auto problem = checkObject(bucket, path))
        co_return *problem;
    if (!client)
        co_return backendStorageClientClosed();
    auto response = co_await client->send(uploadRequest(bucket, path, bytes, options));
    if (!response)
        co_return response.error();
    co_return QJsonDocument::fromJson(response.value().body).object();
}

QCoro::Task<BackendResult<QByteArray>> BackendStorage::downloadTask(QPointer<BackendClient> client, QString bucket, QString path)
{
    if (const auto problem = checkObject(bucket, path))
        co_return *problem;
    if (!client)
        co_return backendStorageClientClosed();
    BackendHttpRequest request;
    request.method = QByteArrayLiteral("GET");
    request.path = objectPath(bucket, path);
    auto response = co_await client->send(request);
    if (!response)
        co_return response.error();
    co_return response.value().body;
}

QCoro::Task<BackendResult<QJsonArray>> BackendStorage::listTask(QPointer<BackendClient> client, QString bucket, QString prefix)
{
    if (const QString problem = bucketProblem(bucket); !problem.isEmpty())
        co_return BackendError::badRequest(problem);
    QJsonArray all;
    for (int offset = 0;; offset += listPageSize) {
        if (!client)
            co_return backendStorageClientClosed();
        auto response = co_await client->send(listRequest(bucket, prefix, offset));
        if (!response)
            co_return response.error();
        const auto page = TableRequestEncoder::parseJson(response.value().body);
        if (!page || !page->isArray())
            co_return BackendError::decoding(QStringLiteral("The storage listing of \"%1\" could not be read.").arg(bucket));
        const QJsonArray objects = page->toArray();
        for (const QJsonValue &object : objects)
            all.append(object);
        if (objects.size() < listPageSize)
            co_return all;
    }
}

QCoro::Task<BackendResult<QJsonArray>> BackendStorage::removeTask(QPointer<BackendClient> client, QString bucket, QStringList paths)
{
    if (paths.isEmpty())
        co_return QJsonArray();
    for (const QString &path : paths) {
        if (const auto problem = checkObject(bucket, path))
            co_return *problem;
    }
    if (!client)
        co_return backendStorageClientClosed();
    auto response = co_await client->send(removeRequest(bucket, paths));
    if (!response)
        co_return response.error();
    const auto removed = TableRequestEncoder::parseJson(response.value().body);
    if (!removed)
        co_return BackendError::decoding(QStringLiteral("The answer to the removal could not be read."));
    co_return removed->toArray();
}
