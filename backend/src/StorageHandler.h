// Answers /storage/v1/object: uploads, downloads, removal and listing of files kept under the
// data folder, each user confined to "<bucket>/<own user id>/", and public reads of the one
// public bucket.
#pragma once

#include "BackendContext.h"

#include <QStringList>

#include <memory>
#include <optional>

class SpoolFile;

class StorageHandler
{
public:
    static constexpr qint64 MaxObjectBytes = 50 * 1024 * 1024;
    static inline const QString PublicBucket = QStringLiteral("investor-profile-pictures");
    // The hosted schema's buckets; no other bucket exists.
    static inline const QStringList Buckets = {QStringLiteral("pitch-decks"), PublicBucket};

    explicit StorageHandler(BackendContext &context);

    // `rest` is the path after "/storage/v1/object/".
    BackendResponse handle(const BackendRequest &request, const QString &rest);
    // Whether the request is an upload whose bytes are stored as they came, so a body the
    // server kept in a file becomes the object's file without being read into memory.
    static bool readsBodyFromFile(const BackendRequest &request);

    // True for a relative object path without "..", ".", empty segments, backslashes or control characters.
    static bool isSafeObjectPath(const QString &path);
    static bool isSafeBucket(const QString &bucket);
    // The media type as given when it is a valid one ("type/subtype" and parameters), else
    // application/octet-stream: nothing else reaches a download's headers.
    static QByteArray acceptedMediaType(const QByteArray &text);

private:
    BackendResponse upload(const BackendRequest &request, const Caller &caller, const QString &bucket, const QString &name);
    BackendResponse download(const QString &bucket, const QString &name);
    BackendResponse removeOne(const QString &bucket, const QString &name);
    BackendResponse removeMany(const BackendRequest &request, const Caller &caller, const QString &bucket);
    // Removes the rows and files of those of the objects that exist, all or none; the names
    // removed, or nothing when the removal failed.
    std::optional<QStringList> remove(const QString &bucket, const QStringList &names);
    // What an object's row says of its file, to put back when its new file could not go in place.
    struct StoredRow
    {
        QString contentType;
        QString cacheControl;
        qint64 size = 0;
        QString updatedAt;
    };
    std::optional<StoredRow> storedRow(const QString &bucket, const QString &name) const;
    // Puts the row back as it was before an upload whose file could not go in place (removes
    // it when it was new) and drops the upload's note, in one synced commit; false when the
    // file could not be changed either.
    bool restoreRow(const QString &bucket, const QString &name, const std::optional<StoredRow> &previous, const QString &stagedName);
    // The file that holds the upload's bytes, on the disk: the body's own file, or a new one.
    std::shared_ptr<SpoolFile> stage(const BackendRequest &request, const QByteArray &data) const;
    BackendResponse list(const BackendRequest &request, const Caller &caller, const QString &bucket);

    // Why the file system cannot hold the object under this name beside the objects already
    // stored (a folder of that name, an object where a folder is needed), or an empty string.
    QString unstorableName(const QString &bucket, const QString &name) const;
    bool ownsPath(const Caller &caller, const QString &name) const;
    QString filePath(const QString &bucket, const QString &name) const;

    BackendContext &m_context;
};
