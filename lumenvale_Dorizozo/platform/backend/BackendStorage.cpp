#include "platform/backend/BackendStorage.h"

#include "platform/backend/BackendClient.h"

BackendStorage::BackendStorage(QPointer<BackendClient> client)
    : m_client(std::move(client))
{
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

QUrl BackendStorage::publicUrl(const QString &, const QString &) const
{
    return {};
}

QString BackendStorage::pathProblem(const QString &)
{
    return {};
}

QCoro::Task<BackendResult<QJsonObject>> BackendStorage::uploadTask(QPointer<BackendClient>, QString, QString, QByteArray, UploadOptions)
{
    co_return BackendError::network({});
}

QCoro::Task<BackendResult<QByteArray>> BackendStorage::downloadTask(QPointer<BackendClient>, QString, QString)
{
    co_return BackendError::network({});
}

QCoro::Task<BackendResult<QJsonArray>> BackendStorage::listTask(QPointer<BackendClient>, QString, QString)
{
    co_return BackendError::network({});
}

QCoro::Task<BackendResult<QJsonArray>> BackendStorage::removeTask(QPointer<BackendClient>, QString, QStringList)
{
    co_return BackendError::network({});
}
