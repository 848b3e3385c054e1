// The storage buckets of the backend: upload, download, list and remove objects, and the
// public address of an object. A value type bound to its client by a guarded pointer.
#pragma once

#include "platform/backend/BackendError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

class BackendClient;

struct UploadOptions
{
    QString contentType;   // empty: application/octet-stream
    bool upsert = false;   // replace an object already stored at the path
    QString cacheControl;  // seconds, e.g. "3600"; empty: the server's default
};

class BackendStorage
{
public:
    explicit BackendStorage(QPointer<BackendClient> client);

    // Paths are relative to the bucket ("<user id>/deck.pdf"); "..", empty segments and
    // control characters are refused before anything is sent.
    // The answer is the server's description of the stored object (e.g. {"Key": ...}).
    QCoro::Task<BackendResult<QJsonObject>> upload(const QString &bucket, const QString &path, const QByteArray &bytes, const UploadOptions &options = {}) const;
    QCoro::Task<BackendResult<QByteArray>> download(const QString &bucket, const QString &path) const;
    // The objects under a folder prefix: objects with "name", "id", "updated_at", "metadata".
    QCoro::Task<BackendResult<QJsonArray>> list(const QString &bucket, const QString &prefix = {}) const;
    // Answers the objects that were removed.
    QCoro::Task<BackendResult<QJsonArray>> remove(const QString &bucket, const QStringList &paths) const;
    // <base>/storage/v1/object/public/<bucket>/<path>, each segment percent-encoded.
    QUrl publicUrl(const QString &bucket, const QString &path) const;

    // Empty when the path may be sent, else why not.
    static QString pathProblem(const QString &path);

private:
    static QCoro::Task<BackendResult<QJsonObject>> uploadTask(QPointer<BackendClient> client, QString bucket, QString path, QByteArray bytes, UploadOptions options);
    static QCoro::Task<BackendResult<QByteArray>> downloadTask(QPointer<BackendClient> client, QString bucket, QString path);
    static QCoro::Task<BackendResult<QJsonArray>> listTask(QPointer<BackendClient> client, QString bucket, QString prefix);
    static QCoro::Task<BackendResult<QJsonArray>> removeTask(QPointer<BackendClient> client, QString bucket, QStringList paths);

    QPointer<BackendClient> m_client;
};
