/*
 * Serves stored objects over HTTP: a row in storage_objects describes each object, and a file
 * under the data folder holds its bytes. handle() checks the path, the session and the ownership,
 * then passes the request on. An upload first writes its bytes to a staged file, then commits the
 * row with a journal note, renames the file into place and drops the note. A delete commits in the
 * same way before it removes files. Rows and files change under SQLite's write lock and then a
 * process-wide mutex, in that order, and a download takes the mutex to get a row and file that
 * belong together.
 */
#include "StorageHandler.h"

#include "CrashPoint.h"
#include "PrivateFiles.h"
#include "SpoolFile.h"
#include "StorageFault.h"
#include "StorageJournal.h"
#include "TemporaryArea.h"
#include "ValueCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace {

// The bytes the media type is guessed from when the upload names none.
constexpr qint64 SniffedBytes = 64 * 1024;

// Held from a storage write's row change through its file step, and by a download while it
// reads a row and opens its file: file steps follow their commits in the order of the commits,
// and a download never sees a row with the file of another upload. Taken only with the write
// lock already held or not needed, so no holder ever waits for SQLite's lock.
QMutex &fileStepLock()
{
    // A function-local static gives the whole process one mutex, shared by the handlers of all
    // threads; a mutex per handler would not order their file steps.
    static QMutex lock;
    return lock;
}

// A storage write's commit is synced before its file step follows, so that after a power cut
// no renamed file outlives the row it belongs to. Made outside the write's transaction.
class SyncedCommits
{
public:
    explicit SyncedCommits(SqliteDatabase &db) : m_db(db) { m_db.exec(QStringLiteral("PRAGMA synchronous=FULL")); }
    ~SyncedCommits() { m_db.exec(QStringLiteral("PRAGMA synchronous=NORMAL")); }
    SyncedCommits(const SyncedCommits &) = delete;
    SyncedCommits &operator=(const SyncedCommits &) = delete;

private:
    SqliteDatabase &m_db;
};

BackendResponse notFound() { return storageError(404, QStringLiteral("not_found"), QStringLiteral("Object not found")); }

BackendResponse forbidden()
{
    return storageError(403, QStringLiteral("Unauthorized"), QStringLiteral("new row violates row-level security policy"));
}

BackendResponse bucketNotFound() { return storageError(400, QStringLiteral("not_found"), QStringLiteral("Bucket not found")); }

BackendResponse notStored() { return storageError(500, QStringLiteral("internal"), QStringLiteral("The object could not be stored")); }

// An upload whose file could not go into `folder`: the cause and what to do, when they show.
BackendResponse notStoredIn(const QString &folder)
{
    const StorageFault::Cause cause = StorageFault::of(folder);
    // The path given here matches neither the REST nor the auth prefix answer() looks for, so the
    // error takes the storage shape.
    return cause == StorageFault::Cause::Unknown ? notStored() : StorageFault::answer(cause, QStringLiteral("/storage/"));
}

BackendResponse badPath() { return storageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Invalid key")); }

// The file part of a multipart/form-data upload, as browser-style clients send it.
bool multipartFile(const QByteArray &contentType, const QByteArray &body, QByteArray *data, QByteArray *partType)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return false;
    // 9 is the length of "boundary=". A quoted value loses its quotes: for "ab" in quotes the
    // closing one is at index 3, and mid(1, 2) leaves ab.
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype start = body.indexOf(delimiter);
    while (start >= 0) {
        // A blank line ends a part's headers. After the closing delimiter there is normally none,
        // which ends the search without a file.
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", start);
        if (headersEnd < 0)
            return false;
        // Lowered for searching only. The lowered copy is as long as the original, so positions
        // found in it also hold in the body.
        const QByteArray headers = body.mid(start, headersEnd - start).toLower();
        // The line break before the next delimiter belongs to the delimiter, not to the file's
        // bytes. A part with no delimiter after it was cut short, and the form is refused.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            return false;
        // The file part: the one with a file name, or else the first that is not the cache setting.
        if (headers.contains("filename=") || !headers.contains("name=\"cachecontrol\"")) {
            *data = body.mid(headersEnd + 4, next - headersEnd - 4);
            const qsizetype typeAt = headers.indexOf("content-type:");
            if (typeAt >= 0) {
                // Taken from the untouched body, so the type keeps its case; 13 is the length of
                // "content-type:".
                const QByteArray value = body.mid(start, headersEnd - start).mid(typeAt + 13);
                const qsizetype lineEnd = value.indexOf('\n');
                *partType = (lineEnd < 0 ? value : value.left(lineEnd)).trimmed();
            }
            return true;
        }
        // Skips the line break, so that start is at the delimiter again, as in the first round.
        start = next + 2;
    }
    return false;
}

} // namespace

StorageHandler::StorageHandler(BackendContext &context) : m_context(context) {}

// Lets a media type through only in its plain form, since it ends up in a response header.
// "text/html; charset=utf-8" passes; "html", having no slash, becomes application/octet-stream.
// Uploads use it before saving and downloads again before sending, so a value that reached the row
// in another way is checked too.
QByteArray StorageHandler::acceptedMediaType(const QByteArray &text)
{
    static const QRegularExpression mediaType(QStringLiteral(
        "^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]{0,126}/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]{0,126}"
        "([ \\t]*;[ \\t]*[A-Za-z0-9!#$&^_.+-]+=([A-Za-z0-9!#$&^_.+-]+|\"[^\"\\\\\\x00-\\x1f\\x7f]*\"))*$"));
    const QByteArray trimmed = text.trimmed();
    if (trimmed.size() <= 255 && mediaType.match(QString::fromLatin1(trimmed)).hasMatch())
        return trimmed;
    return "application/octet-stream";
}

bool StorageHandler::isSafeBucket(const QString &bucket)
{
    // The bucket becomes a folder name: the pattern admits no slash or backslash, and a name such
    // as "a..b" fails on the second test.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]{0,62}$"));
    return pattern.match(bucket).hasMatch() && !bucket.contains(QLatin1String(".."));
}

// Decides which names may become paths below the bucket's folder. The limit of 1024 counts
// QString's UTF-16 units; the file system's limit in bytes for each part is checked in upload().
bool StorageHandler::isSafeObjectPath(const QString &path)
{
    if (path.isEmpty() || path.size() > 1024 || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control || c.unicode() == 0x7f)
            return false;
    }
    // An empty segment means a doubled or trailing slash ("a//b", "a/"), which would give one file
    // several names; "." and ".." would lead to another folder than the name says.
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

// The order of the checks matters: the path's form comes first because public reads skip the
// session, and the object's name is compared with the caller only once the caller is known.
BackendResponse StorageHandler::handle(const BackendRequest &request, const QString &rest)
{
    QString bucketAndName = rest;
    const bool publicRead = bucketAndName.startsWith(QLatin1String("public/"));
    const bool listing = bucketAndName.startsWith(QLatin1String("list/"));
    // Cuts up to the first slash: "public/b/u1/a.png" becomes "b/u1/a.png". The "authenticated/"
    // form below loses its 14 characters and is then handled like a plain path.
    if (publicRead || listing)
        bucketAndName = bucketAndName.mid(bucketAndName.indexOf(QLatin1Char('/')) + 1);
    else if (bucketAndName.startsWith(QLatin1String("authenticated/")))
        bucketAndName = bucketAndName.mid(14);
    // The first slash ends the bucket: "b/u1/a.png" gives bucket "b" and name "u1/a.png". Without
    // a slash the name is empty, which listing and bulk deletion use; a slash with nothing after
    // it is refused below.
    const qsizetype slash = bucketAndName.indexOf(QLatin1Char('/'));
    const QString bucket = slash < 0 ? bucketAndName : bucketAndName.left(slash);
    const QString name = slash < 0 ? QString() : bucketAndName.mid(slash + 1);
    if (!isSafeBucket(bucket) || (!name.isEmpty() && !isSafeObjectPath(name)) || (slash >= 0 && name.isEmpty()))
        return badPath();

    if (publicRead) {
        if (request.method != "GET" && request.method != "HEAD")
            return storageError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
        // Only the public bucket is readable without a session.
        if (bucket != PublicBucket)
            return bucketNotFound();
        return download(bucket, name);
    }

    Caller caller;
    QString failure;
    if (!m_context.authenticate(request, &caller, &failure))
        return storageError(401, QStringLiteral("Unauthorized"), failure);
    if (!Buckets.contains(bucket))
        return bucketNotFound();
    // Refused before anything is staged, so an object over the limit takes no write lock and
    // leaves no row.
    if (request.bodySize() > MaxObjectBytes)
        return storageError(413, QStringLiteral("Payload too large"), QStringLiteral("The object exceeded the maximum allowed size"));
    if (!caller.isUser())
        return forbidden();
    if (listing && request.method == "POST")
        return list(request, caller, bucket);
    // Without a name only bulk deletion is possible; its names come from the body, and
    // removeMany() checks each of them.
    if (name.isEmpty()) {
        if (request.method == "DELETE")
            return removeMany(request, caller, bucket);
        return badPath();
    }
    // Holds for reading as well as writing: with a session, callers reach only names in their own
    // folder. Others' objects can be read through the public route alone.
    if (!ownsPath(caller, name))
        return forbidden();
    if (request.method == "POST" || request.method == "PUT")
        return upload(request, caller, bucket, name);
    if (request.method == "GET" || request.method == "HEAD")
        return download(bucket, name);
    if (request.method == "DELETE")
        return removeOne(bucket, name);
    return storageError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
}

bool StorageHandler::ownsPath(const Caller &caller, const QString &name) const
{
    // The slash is part of the comparison; without it user "u1" would also own "u12/a.png".
    return name.startsWith(caller.userId + QLatin1Char('/'));
}

QString StorageHandler::filePath(const QString &bucket, const QString &name) const
{
    return StorageJournal::objectPath(m_context.dataDir(), bucket, name);
}

// Tells whether a request's body may arrive as a file instead of in memory. Forms and listings may
// not, as upload() cuts the form's file out of request.body and list() parses its JSON from there.
// The test for a form must stay the same as in upload().
bool StorageHandler::readsBodyFromFile(const BackendRequest &request)
{
    static const QString prefix = QStringLiteral("/storage/v1/object/");
    return (request.method == "POST" || request.method == "PUT") && request.path.startsWith(prefix)
        && !QStringView(request.path).mid(prefix.size()).startsWith(QLatin1String("list/"))
        && request.header("content-type").split(';').first().trimmed() != "multipart/form-data";
}

std::shared_ptr<SpoolFile> StorageHandler::stage(const BackendRequest &request, const QByteArray &data) const
{
    const QString area = TemporaryArea::pathIn(m_context.dataDir());
    // A body that already arrived as a file is used as it is, without a second copy; otherwise the
    // bytes are written to a new file in the temporary area. Null means that some step failed, and
    // a new file then goes with its last holder.
    std::shared_ptr<SpoolFile> staged = request.bodyFile;
    if (!staged && (!(staged = SpoolFile::create(area)) || !staged->append(data)))
        return nullptr;
    // Synced with its name, so that a commit never names a staged file a crash could lose.
    return staged->sync() && StorageJournal::syncFolder(area) ? staged : nullptr;
}

BackendResponse StorageHandler::upload(const BackendRequest &request, const Caller &caller, const QString &bucket,
                                       const QString &name)
{
    const bool upsert = request.header("x-upsert").toLower() == "true";
    // Stays empty when the body came as a file; the bytes are then read from request.bodyFile.
    QByteArray data = request.body;
    QByteArray contentType = request.header("content-type").split(';').first().trimmed();
    if (contentType == "multipart/form-data") {
        QByteArray partType;
        if (!multipartFile(request.header("content-type"), request.body, &data, &partType))
            return storageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("The form holds no file"));
        // The part's own type replaces that of the form. It may be empty, and is then guessed
        // below.
        contentType = partType;
    }
    if (contentType.isEmpty()) {
        // Guessing needs only the beginning, so a large body kept in a file is not read into
        // memory.
        const QByteArray start = request.bodyFile ? request.bodyFile->read(0, SniffedBytes) : data;
        contentType = QMimeDatabase().mimeTypeForFileNameAndData(name, start).name().toUtf8();
    }
    contentType = acceptedMediaType(contentType);
    QByteArray cacheControl = request.header("cache-control");
    // A bare number is taken as seconds: "600" becomes "max-age=600". Text such as "no-cache"
    // gives 0 from toInt() and is kept as sent.
    if (cacheControl.isEmpty())
        cacheControl = "max-age=3600";
    else if (cacheControl.toInt() > 0)
        cacheControl = "max-age=" + cacheControl;

    // Most file systems hold at most 255 bytes in one part of a path.
    constexpr qsizetype LongestPart = 255;
    // Counted in UTF-8 bytes, not characters: 128 times "é" is 256 bytes and is refused here,
    // before the rename could fail on it.
    for (const QString &part : name.split(QLatin1Char('/'))) {
        if (part.toUtf8().size() > LongestPart)
            return storageError(400, QStringLiteral("InvalidKey"), QStringLiteral("A part of the name is longer than %1 bytes").arg(LongestPart));
    }

    // The bytes reach the disk before the write lock is taken, so other writers never wait for them.
    const std::shared_ptr<SpoolFile> staged = stage(request, data);
    if (!staged)
        return notStored();
    CrashPoint::reach("upload staged");
    const QString stagedName = StorageJournal::stagedName(*staged);
    const QString path = filePath(bucket, name);
    StorageJournal journal(m_context.db());
    // Declared outside the block, as the answer needs it after the locks are released.
    QString id;
    {
        // These three objects are destroyed in reverse: the mutex is released, an uncommitted
        // transaction rolls back, and only then does the sync setting return to normal. Keep their
        // order.
        SyncedCommits synced(m_context.db());
        // The write lock claims the name: uploads take turns, so one name gets one file and the
        // row that describes that file, and only the first of two uploads creates it.
        SqliteTransaction transaction(m_context.db());
        if (!transaction.isActive())
            return storageError(500, QStringLiteral("internal"), m_context.db().lastError());
        // Taken only after the write lock is held, and kept until the file is in place, so no
        // download sees the new row with the old file.
        QMutexLocker stepping(&fileStepLock());
        SqliteStatement existing = m_context.db().prepare(QStringLiteral("SELECT id FROM storage_objects WHERE bucket = ? AND name = ?"));
        existing.bindAll({bucket, name});
        const bool exists = existing.next();
        // Without x-upsert, POST only creates and PUT only replaces; with it, both do either. The
        // answer cannot go stale, because the write lock is already held.
        if (exists && !upsert && request.method == "POST")
            return storageError(409, QStringLiteral("Duplicate"), QStringLiteral("The resource already exists"));
        if (!exists && request.method == "PUT" && !upsert)
            return notFound();
        // Asked under the mutex, so no other upload can place a file or folder in the way between
        // this look and the rename.
        if (const QString refusal = unstorableName(bucket, name); !refusal.isEmpty())
            return storageError(409, QStringLiteral("InvalidKey"), refusal);
        if (!PrivateFiles::makeFolder(QFileInfo(path).path()))
            return notStoredIn(QFileInfo(path).path());

        // A replaced object keeps its id, and the conflict clause below also leaves owner and
        // created_at as they were.
        id = exists ? existing.text(0) : ValueCodec::newUuid();
        // Read before the row is overwritten, as restoreRow() needs the old values if the rename
        // fails. No value means that this upload creates the row.
        const std::optional<StoredRow> previous = exists ? storedRow(bucket, name) : std::nullopt;
        const QString now = ValueCodec::nowTimestamp();
        SqliteStatement save = m_context.db().prepare(QStringLiteral(
            "INSERT INTO storage_objects (bucket, name, id, owner, content_type, cache_control, size, created_at, updated_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (bucket, name) DO UPDATE SET content_type = excluded.content_type,"
            " cache_control = excluded.cache_control, size = excluded.size, updated_at = excluded.updated_at"));
        save.bindAll({bucket, name, id, caller.userId, QString::fromUtf8(contentType), QString::fromUtf8(cacheControl),
                      staged->size(), now, now});
        if (!save.run())
            return storageError(500, QStringLiteral("internal"), save.error());
        // The note commits together with the row or not at all. A crash between the commit and the
        // rename therefore leaves a record of which staged file belongs to which name.
        if (!journal.note(bucket, name, stagedName) || !transaction.commit())
            return storageError(500, QStringLiteral("internal"), m_context.db().lastError());
        CrashPoint::reach("upload committed");
        // The file replaces the old one in one rename, right after the row that describes it
        // committed. Should the rename fail (a folder made read-only), the row goes back to what
        // it was, so the old file is served under its own row and the upload, told it failed,
        // never shows up later; only when even that fails does the next start put it in place.
        if (!StorageJournal::place(path, *staged)) {
            // When the row cannot be put back, row and note stay committed and still refer to the
            // staged file, so it must not be removed with its last holder.
            if (!restoreRow(bucket, name, previous, stagedName))
                staged->keep();
            return notStoredIn(QFileInfo(path).path());
        }
        CrashPoint::reach("upload placed");
    }
    // Dropped only once the file is in place; any earlier, a crash could leave a row without its
    // file and no trace of where the bytes are. By now both locks are free and the commit needs no
    // full sync.
    journal.forget(bucket, name, stagedName);
    return BackendResponse::json(200, QJsonObject{{QStringLiteral("Key"), bucket + QLatin1Char('/') + name},
                                                  {QStringLiteral("Id"), id}});
}

// Fetches just the columns that an upload overwrites in an existing row, for restoreRow() to write
// back.
std::optional<StorageHandler::StoredRow> StorageHandler::storedRow(const QString &bucket, const QString &name) const
{
    SqliteStatement find = m_context.db().prepare(
        QStringLiteral("SELECT content_type, cache_control, size, updated_at FROM storage_objects WHERE bucket = ? AND name = ?"));
    find.bindAll({bucket, name});
    if (!find.next())
        return std::nullopt;
    return StoredRow{find.text(0), find.text(1), find.int64(2), find.text(3)};
}

// Undoes a committed upload: the old values return, or the row goes if the upload had created it.
// It opens a transaction of its own, so the upload's must already be committed.
bool StorageHandler::restoreRow(const QString &bucket, const QString &name, const std::optional<StoredRow> &previous,
                                const QString &stagedName)
{
    SqliteTransaction transaction(m_context.db());
    if (!transaction.isActive())
        return false;
    SqliteStatement restore = m_context.db().prepare(
        previous ? QStringLiteral("UPDATE storage_objects SET content_type = ?, cache_control = ?, size = ?, updated_at = ?"
                                  " WHERE bucket = ? AND name = ?")
                 : QStringLiteral("DELETE FROM storage_objects WHERE bucket = ? AND name = ?"));
    if (previous)
        restore.bindAll({previous->contentType, previous->cacheControl, previous->size, previous->updatedAt, bucket, name});
    else
        restore.bindAll({bucket, name});
    // The note has to go in the same transaction as the row's return; left behind, it would still
    // ask for the failed upload's file to be put in place. The staged name limits this to the note
    // of this one upload.
    SqliteStatement drop = m_context.db().prepare(
        QStringLiteral("DELETE FROM storage_file_steps WHERE bucket = ? AND name = ? AND staged = ?"));
    drop.bindAll({bucket, name, stagedName});
    // Stops at the first failure, and the transaction's destructor then undoes what was done.
    return restore.run() && drop.run() && transaction.commit();
}

// Object names map onto real folders, so "u1/a" and "u1/a/b" cannot both exist: "a" would have to
// be a file and a folder. Returns the reason for a refusal, or an empty string if the name fits.
QString StorageHandler::unstorableName(const QString &bucket, const QString &name) const
{
    const QStringList parts = name.split(QLatin1Char('/'));
    QString folder = QStringLiteral("storage/%1").arg(bucket);
    const QDir data(m_context.dataDir());
    // The last part is left out, being the file itself: for "u1/a/b.png" the folders u1 and u1/a
    // are looked at. The path built here has to follow the same layout as filePath().
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts.at(i);
        if (QFileInfo(data.filePath(folder)).isFile())
            return QStringLiteral("An object is named like this name's folder \"%1\"").arg(parts.mid(0, i + 1).join(QLatin1Char('/')));
    }
    if (QFileInfo(filePath(bucket, name)).isDir())
        return QStringLiteral("The name is a folder of other objects");
    return {};
}

// Answers for any name it is given; handle() has to check the right to read beforehand.
BackendResponse StorageHandler::download(const QString &bucket, const QString &name)
{
    SqliteStatement find = m_context.db().prepare(
        QStringLiteral("SELECT content_type, cache_control FROM storage_objects WHERE bucket = ? AND name = ?"));
    find.bindAll({bucket, name});
    std::shared_ptr<SpoolFile> file;
    {
        // Without the lock an upload could commit and rename between reading the row and opening
        // the file, and the old type would go out with the new bytes.
        QMutexLocker stepping(&fileStepLock());
        if (find.next())
            file = SpoolFile::openForReading(filePath(bucket, name));
    }
    // A missing row and a file that cannot be opened give the same answer.
    if (!file)
        return notFound();
    // Sent from the open file: its bytes stay those the row describes whatever replaces it.
    BackendResponse response;
    response.bodyFile = file;
    // The statement still stands on its row, so the columns can be read after the lock is
    // released.
    response.setHeader("Content-Type", acceptedMediaType(find.utf8(0)));
    response.setHeader("Cache-Control", find.utf8(1));
    return response;
}

// Deletes all the rows in one transaction, then their files. Returns the names that had a row, or
// no value when the database failed, in which case nothing was removed.
std::optional<QStringList> StorageHandler::remove(const QString &bucket, const QStringList &names)
{
    StorageJournal journal(m_context.db());
    QStringList removed;
    QStringList filesGone;
    {
        SyncedCommits synced(m_context.db());
        SqliteTransaction transaction(m_context.db());
        if (!transaction.isActive())
            return std::nullopt;
        QMutexLocker stepping(&fileStepLock());
        for (const QString &name : names) {
            SqliteStatement drop = m_context.db().prepare(QStringLiteral("DELETE FROM storage_objects WHERE bucket = ? AND name = ?"));
            drop.bindAll({bucket, name});
            if (!drop.run())
                return std::nullopt;
            // Read right after the DELETE, as writing the note could change the count. A name
            // given twice deletes no row the second time, so it is noted and reported once.
            if (m_context.db().changes() > 0) {
                if (!journal.note(bucket, name))
                    return std::nullopt;
                removed.append(name);
            }
        }
        // Files are touched only after the commit: a rollback can bring back rows, but not a
        // removed file.
        if (!transaction.commit())
            return std::nullopt;
        CrashPoint::reach("delete committed");
        for (const QString &name : std::as_const(removed)) {
            // Failing to remove a file does not fail the request. The row is gone, so the object
            // counts as deleted and its name stays in the result.
            if (StorageJournal::remove(filePath(bucket, name)))
                filesGone.append(name);
        }
        CrashPoint::reach("delete removed");
    }
    // A file that could not be removed keeps its note: the next start removes it.
    for (const QString &name : std::as_const(filesGone))
        journal.forget(bucket, name);
    return removed;
}

BackendResponse StorageHandler::removeOne(const QString &bucket, const QString &name)
{
    const std::optional<QStringList> removed = remove(bucket, {name});
    if (!removed)
        return storageError(500, QStringLiteral("internal"), m_context.db().lastError());
    // An empty list means that the database worked but had no such row, unlike the missing value
    // above.
    if (removed->isEmpty())
        return notFound();
    return BackendResponse::json(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Successfully deleted")}});
}

BackendResponse StorageHandler::removeMany(const BackendRequest &request, const Caller &caller, const QString &bucket)
{
    // A body that is not JSON, or has no such array, yields no names; the answer is then an empty
    // list and nothing is deleted.
    const QJsonArray prefixes = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("prefixes")).toArray();
    QStringList names;
    // All names are checked before the first is removed, so one bad or foreign name refuses the
    // whole request. An entry that is not a string turns into an empty name and is refused as
    // well.
    for (const QJsonValue &value : prefixes) {
        const QString name = value.toString();
        if (!isSafeObjectPath(name))
            return badPath();
        if (!ownsPath(caller, name))
            return forbidden();
        names.append(name);
    }
    const std::optional<QStringList> removed = remove(bucket, names);
    if (!removed)
        return storageError(500, QStringLiteral("internal"), m_context.db().lastError());
    QJsonArray entries;
    // Names without a row are left out, which is how the client learns what was really deleted.
    for (const QString &name : *removed)
        entries.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("bucket_id"), bucket}});
    return BackendResponse::json(200, QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

BackendResponse StorageHandler::list(const BackendRequest &request, const Caller &caller, const QString &bucket)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QString prefix = body.value(QStringLiteral("prefix")).toString();
    // "u1/" and "u1" mean the same folder; the single slash needed for comparing is added back
    // below.
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    const QString search = body.value(QStringLiteral("search")).toString();
    // A missing limit means 100, and others are brought into 1 to 1000, so 0 becomes 1. A negative
    // offset counts as 0.
    const int limit = qBound(1, body.value(QStringLiteral("limit")).toInt(100), 1000);
    const int offset = qMax(0, body.value(QStringLiteral("offset")).toInt(0));
    const QString own = caller.userId;
    // Only the caller's own folder is listed; above it the caller sees their folder alone.
    if (!prefix.isEmpty() && prefix != own && !prefix.startsWith(own + QLatin1Char('/')))
        return BackendResponse::json(200, QByteArray("[]"));
    const QString folder = prefix.isEmpty() ? QString() : prefix + QLatin1Char('/');
    // Compares with substr and not LIKE, so "%" and "_" in a name stay ordinary characters. For
    // folder "u1/docs/" the first 8 characters must equal it; the second condition keeps to the
    // caller's own folder even when no prefix is given.
    SqliteStatement find = m_context.db().prepare(QStringLiteral(
        "SELECT name, id, content_type, cache_control, size, created_at, updated_at FROM storage_objects"
        " WHERE bucket = ? AND substr(name, 1, ?) = ? AND substr(name, 1, ?) = ? ORDER BY name"));
    find.bindAll({bucket, folder.size(), folder, own.size() + 1, own + QLatin1Char('/')});
    QJsonArray entries;
    QSet<QString> folders;
    while (find.next()) {
        // What follows the folder decides the kind of entry: below "u1/docs/", "u1/docs/a.png" is
        // the file "a.png", while "u1/docs/img/b.png" shows only as the folder "img".
        const QString rest = find.text(0).mid(folder.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const QString entryName = slash >= 0 ? rest.left(slash) : rest;
        // Only the name at this level is searched, so a match deeper inside a folder does not
        // bring the folder up.
        if (!search.isEmpty() && !entryName.contains(search, Qt::CaseInsensitive))
            continue;
        if (slash >= 0) {
            // A folder has no row of its own; it shows once however many objects lie in it, and
            // its null id tells it from a file.
            if (!folders.contains(entryName)) {
                folders.insert(entryName);
                entries.append(QJsonObject{{QStringLiteral("name"), entryName}, {QStringLiteral("id"), QJsonValue()},
                                           {QStringLiteral("updated_at"), QJsonValue()}, {QStringLiteral("created_at"), QJsonValue()},
                                           {QStringLiteral("last_accessed_at"), QJsonValue()}, {QStringLiteral("metadata"), QJsonValue()}});
            }
            continue;
        }
        entries.append(QJsonObject{
            {QStringLiteral("name"), entryName},
            {QStringLiteral("id"), find.text(1)},
            {QStringLiteral("updated_at"), find.text(6)},
            {QStringLiteral("created_at"), find.text(5)},
            {QStringLiteral("last_accessed_at"), find.text(6)},
            {QStringLiteral("metadata"), QJsonObject{{QStringLiteral("size"), find.int64(4)},
                                                     {QStringLiteral("mimetype"), find.text(2)},
                                                     {QStringLiteral("cacheControl"), find.text(3)},
                                                     {QStringLiteral("contentLength"), find.int64(4)},
                                                     {QStringLiteral("lastModified"), find.text(6)},
                                                     {QStringLiteral("httpStatusCode"), 200}}},
        });
    }
    // The page is cut here and not in SQL, because many rows can fold into one folder entry and
    // the search drops others; LIMIT would count rows, not entries. An offset past the end gives
    // an empty page.
    QJsonArray page;
    for (qsizetype i = offset; i < entries.size() && page.size() < limit; ++i)
        page.append(entries.at(i));
    return BackendResponse::json(200, QJsonDocument(page).toJson(QJsonDocument::Compact));
}
