// A thin owner of one SQLite connection and its prepared statements, with the functions the
// backend's SQL relies on (dz_fold for case-insensitive matching) registered on open.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class RequestFate;
class SqliteDatabase;

class SqliteStatement
{
public:
    SqliteStatement() = default;
    SqliteStatement(SqliteDatabase *db, sqlite3_stmt *stmt);
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    ~SqliteStatement();

    bool isValid() const { return m_stmt != nullptr; }

    // Binds in order of appearance (1-based positions); QVariant null binds SQL NULL.
    void bind(int position, const QVariant &value);
    void bindAll(const QVariantList &values);

    // One step: true while a row is available. Errors end the walk and are kept in error().
    bool next();
    // Runs a statement that returns no rows; false on error.
    bool run();
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray utf8(int column) const;
    int columnType(int column) const;

    bool failed() const { return m_failed; }
    int errorCode() const { return m_errorCode; }
    QString error() const { return m_error; }

private:
    void recordError(int code);

    SqliteDatabase *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_failed = false;
    int m_errorCode = 0;
    QString m_error;
};

class SqliteDatabase
{
public:
    SqliteDatabase();
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // How long a statement waits for another connection's write lock before it fails as busy.
    void setWriteWait(int milliseconds);
    // The request served on this connection from now on (null: none). Once it is cancelled, the
    // connection commits nothing (a commit rolls back instead), a wait for the write lock ends
    // and a running statement is interrupted.
    void serveFor(RequestFate *fate);
    // Whether a statement failed as busy (SQLite's SQLITE_BUSY: its wait for another
    // connection's lock ran out) since the last forgetLockWait().
    bool lockWaitRanOut() const { return m_lockWaitRanOut; }
    void forgetLockWait() { m_lockWaitRanOut = false; }
    // Notes the result code of a failed call on this connection.
    void noteFailure(int resultCode);

    SqliteStatement prepare(const QString &sql);
    // Runs one or more statements without parameters.
    bool exec(const QString &sql, QString *error = nullptr);
    // Runs a query that yields one integer (or the fallback when it yields no row).
    qint64 scalar(const QString &sql, const QVariantList &binds = {}, qint64 fallback = 0);
    // The statement that created a schema object, or a null string when there is none. The lookup
    // is finished on return, so the schema may be changed right after.
    QString storedSql(const QString &type, const QString &name);

    bool begin();
    bool commit();
    void rollback();

    qint64 changes() const;
    // Changes whenever this connection or another one has written to the file.
    QByteArray writeStamp();
    QString lastError() const { return m_lastError; }

    // Case folding that also folds non-ASCII letters, as the search needs (é/É, ß/ss).
    static QString fold(const QString &text);

private:
    // Records why the file could not be opened and leaves the connection closed.
    bool failOpen(const QString &reason, QString *error);
    // SQLite's hooks: a commit about to happen (non-zero turns it into a rollback), a wait for
    // another connection's lock (zero ends it) and a running statement's progress (non-zero
    // interrupts it).
    static int onCommit(void *self);
    static int onBusy(void *self, int attempts);
    static int onProgress(void *self);
    bool cancelled() const;

    sqlite3 *m_db = nullptr;
    RequestFate *m_fate = nullptr;
    int m_writeWaitMs = 30000;
    QString m_lastError;
    bool m_lockWaitRanOut = false;
};

// Rolls back unless committed: every multi-statement write is all or nothing.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDatabase &db);
    ~SqliteTransaction();
    bool isActive() const { return m_active; }
    bool commit();

private:
    SqliteDatabase &m_db;
    bool m_active = false;
};
