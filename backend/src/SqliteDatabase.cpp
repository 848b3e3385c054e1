#include "SqliteDatabase.h"

#include "PrivateFiles.h"
#include "RequestFate.h"
#include "SearchGrams.h"
#include "TrigramRun.h"

#include <sqlite3.h>

#include <cstring>
#include <iterator>

namespace {

// dz_fold(text): the SQL side of SqliteDatabase::fold(). Both use Qt's case folding, so a text
// folded in a query equals one folded in C++; changing one without the other would break matching.
// NULL stays NULL.
void foldFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is asked for before its length: sqlite3_value_text may convert the value to UTF-8,
    // and only then does the byte count describe that form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    const QByteArray folded = QString::fromUtf8(text, size).toCaseFolded().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the folded text goes when this function
    // returns.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// dz_contains_any(needle, a, b, ...): whether any text holds the needle, with SQL's OR logic
// for NULLs. One call per row instead of one LIKE per column keeps multi-column search cheap.
void containsAnyFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc < 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *needle = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const auto needleSize = size_t(sqlite3_value_bytes(argv[0]));
    // A match wins over a NULL seen earlier: needle 'ab' gives 1 for (NULL, 'cab'), NULL for
    // (NULL, 'x') and 0 for ('x', 'y').
    bool sawNull = false;
    for (int i = 1; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sawNull = true;
            continue;
        }
        const auto *haystack = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        const auto haystackSize = size_t(sqlite3_value_bytes(argv[i]));
        // An empty needle is in every text that is not NULL. The comparison is byte by byte, so
        // case counts unless both sides were folded before.
        if (needleSize == 0 || memmem(haystack, haystackSize, needle, needleSize) != nullptr) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    if (sawNull)
        sqlite3_result_null(context);
    else
        sqlite3_result_int(context, 0);
}

// dz_grams(text): the distinct one- and two-character pieces of a folded search text, which
// the triggers keeping their row counts read through json_each.
void gramsFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray grams = SearchGrams::jsonArray(text, sqlite3_value_bytes(argv[0]));
    sqlite3_result_text(context, grams.constData(), int(grams.size()), SQLITE_TRANSIENT);
}

} // namespace

SqliteStatement::SqliteStatement(SqliteDatabase *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt) {}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_failed(other.m_failed),
      m_errorCode(other.m_errorCode), m_error(std::move(other.m_error))
{
    // Exactly one object may finalize the handle; left in place, it would be finalized by both
    // destructors.
    other.m_stmt = nullptr;
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far is finalized before its pointer is overwritten, or it would
        // leak. The self-check above keeps this from destroying the very handle that is to be
        // kept.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_failed = other.m_failed;
        m_errorCode = other.m_errorCode;
        m_error = std::move(other.m_error);
        other.m_stmt = nullptr;
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// Chooses SQLite's storage class from the variant's type, which decides how the value compares and
// sorts. Without a statement (a failed prepare) it does nothing, so a caller may bind first and
// learn of the failure from run().
void SqliteStatement::bind(int position, const QVariant &value)
{
    if (!m_stmt)
        return;
    // Only a variant without a value is null here; one that holds an empty string binds as empty
    // text.
    if (value.isNull()) {
        sqlite3_bind_null(m_stmt, position);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int64(m_stmt, position, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(m_stmt, position, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(m_stmt, position, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        // A local copy is enough, as SQLITE_TRANSIENT has SQLite take its own before this block
        // ends.
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(m_stmt, position, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    // Whatever has no case of its own is stored as the text QVariant makes of it, strings
    // included.
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text64(m_stmt, position, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

void SqliteStatement::bindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool SqliteStatement::next()
{
    // A failure sticks until reset(), so a loop cannot step a failed statement again. A missing
    // statement also yields false but leaves failed() unset; isValid() or run() tells that case
    // apart.
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        recordError(rc);
    return false;
}

// Steps to the end and drops any rows, so that the whole statement takes effect.
bool SqliteStatement::run()
{
    while (next()) {
    }
    return m_stmt && !m_failed;
}

void SqliteStatement::reset()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps the bound values; clearing them makes a position not bound in the next
    // round NULL instead of a leftover.
    sqlite3_clear_bindings(m_stmt);
    m_failed = false;
    m_errorCode = 0;
    m_error.clear();
}

int SqliteStatement::columnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }
// These readers have no check for a missing statement: call them only after next() returned true,
// and before the following step.
bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
qint64 SqliteStatement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
double SqliteStatement::real(int column) const { return sqlite3_column_double(m_stmt, column); }
int SqliteStatement::columnType(int column) const { return sqlite3_column_type(m_stmt, column); }

QByteArray SqliteStatement::utf8(int column) const
{
    // As with function arguments, the text comes before its byte count. A NULL column gives a null
    // pointer and length 0, hence an empty result.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QByteArray(text, sqlite3_column_bytes(m_stmt, column));
}

QString SqliteStatement::text(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

// Reads the code and message at once, because the next call on the same connection may overwrite
// them. The extended code tells kinds of busy or constraint failure apart; the step's own code
// stands in when the connection reports none.
void SqliteStatement::recordError(int code)
{
    sqlite3 *connection = sqlite3_db_handle(m_stmt);
    m_failed = true;
    m_errorCode = sqlite3_extended_errcode(connection);
    if (m_errorCode == 0)
        m_errorCode = code;
    m_error = QString::fromUtf8(sqlite3_errmsg(connection));
    m_db->noteFailure(m_errorCode);
}

SqliteDatabase::SqliteDatabase() = default;

SqliteDatabase::~SqliteDatabase() { close(); }

bool SqliteDatabase::open(const QString &path, QString *error)
{
    close();
    // A new file is owner-only before SQLite writes to it; SQLite gives its journal files the same mode.
    if (path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:")) && !PrivateFiles::prepareFile(path))
        return failOpen(QStringLiteral("cannot create %1 for the owner alone").arg(path), error);
    // The -wal file holds pages of the database itself, so it needs the same protection. Neither
    // file has to exist yet, and the outcome is not looked at.
    for (const char *suffix : {"-wal", "-shm"})
        PrivateFiles::restrict(path + QLatin1String(suffix));
    const QByteArray file = path.toUtf8();
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must never use it
    // at the same time.
    const int rc = sqlite3_open_v2(file.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands out a handle even when opening fails, which carries the message and
    // still has to be closed; it is null only when memory ran out.
    if (rc != SQLITE_OK)
        return failOpen(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory"), error);
    // Writers take turns: one waits for the one writing (a bulk insert may take seconds) rather than fail.
    sqlite3_busy_handler(m_db, onBusy, this);
    sqlite3_commit_hook(m_db, onCommit, this);
    // DETERMINISTIC lets SQLite use a function in indexes and reuse its result for equal input;
    // INNOCUOUS lets triggers and views call it even where the schema is not trusted.
    sqlite3_create_function_v2(m_db, "dz_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, foldFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "dz_contains_any", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, containsAnyFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "dz_grams", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, gramsFunction, nullptr, nullptr, nullptr);
    if (!TrigramRun::registerOn(m_db))
        return failOpen(QStringLiteral("this SQLite has no FTS5, which the search index needs"), error);
    // like is case-sensitive as in PostgreSQL; ilike compares folded texts instead. A row replaced
    // by INSERT OR REPLACE fires the delete triggers, so what they keep about it leaves too.
    // No memory map: SQLite unmaps the whole file whenever another connection has written, and
    // faulting the map back in made the next search's count half again as slow as reading
    // the pages into the cache.
    return exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                               "PRAGMA case_sensitive_like=ON; PRAGMA recursive_triggers=ON; PRAGMA cache_size=-65536;"
                               "PRAGMA mmap_size=0;"),
                error);
}

void SqliteDatabase::setWriteWait(int milliseconds) { m_writeWaitMs = milliseconds; }

void SqliteDatabase::serveFor(RequestFate *fate)
{
    // A request's statements look at its fate every so many steps of SQLite's machine; a
    // connection serving none is not slowed by it.
    constexpr int StepsBetweenLooks = 1000;
    // The fate is borrowed: call serveFor(nullptr) before it is destroyed. Call this on an open
    // connection, as the progress handler is installed here and not by open().
    m_fate = fate;
    if (m_db)
        sqlite3_progress_handler(m_db, fate ? StepsBetweenLooks : 0, fate ? onProgress : nullptr, this);
}

bool SqliteDatabase::cancelled() const { return m_fate && m_fate->isCancelled(); }

// A refused commit is rolled back by SQLite and COMMIT reports an error, so commit() returns
// false.
int SqliteDatabase::onCommit(void *self)
{
    const auto *db = static_cast<SqliteDatabase *>(self);
    return db->m_fate && !db->m_fate->mayCommit() ? 1 : 0;
}

// SQLite passes how often it has already asked about this lock, and the time waited is worked out
// from that count, not from a clock. At attempts = 3 it is 1+2+5 = 8 ms and the next step is 10
// ms.
int SqliteDatabase::onBusy(void *self, int attempts)
{
    // SQLite's own steps of waiting, shortened at the end, so that a cancelled request stops
    // waiting soon.
    static constexpr int StepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50};
    constexpr int StepCount = int(std::size(StepsMs));
    const auto *db = static_cast<SqliteDatabase *>(self);
    if (db->cancelled())
        return 0;
    int waitedMs = 0;
    for (int i = 0; i < qMin(attempts, StepCount); ++i)
        waitedMs += StepsMs[i];
    // Past the table each step counts 50 ms: at attempts = 12 that is 178 + 2 * 50 = 278 ms.
    waitedMs += qMax(0, attempts - StepCount) * StepsMs[StepCount - 1];
    // The last step is cut to what is left. With a limit of 30000 ms, attempt 606 has waited 29978
    // ms and sleeps 22; at 607 the rest is negative and the wait ends as busy.
    const int stepMs = qMin(StepsMs[qMin(attempts, StepCount - 1)], db->m_writeWaitMs - waitedMs);
    if (stepMs <= 0)
        return 0;
    sqlite3_sleep(stepMs);
    return 1;
}

int SqliteDatabase::onProgress(void *self) { return static_cast<SqliteDatabase *>(self)->cancelled() ? 1 : 0; }

// Example: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY. A wait that onBusy()
// ends for a cancelled request fails as busy too, so it also sets the flag.
void SqliteDatabase::noteFailure(int resultCode)
{
    // Extended codes (SQLITE_BUSY_RECOVERY, SQLITE_BUSY_TIMEOUT ...) keep the primary code in the low byte.
    if ((resultCode & 0xff) == SQLITE_BUSY)
        m_lockWaitRanOut = true;
}

bool SqliteDatabase::failOpen(const QString &reason, QString *error)
{
    m_lastError = reason;
    if (error)
        *error = m_lastError;
    close();
    return false;
}

void SqliteDatabase::close()
{
    if (m_db) {
        // Statements not yet finalized are allowed here: SQLite keeps the connection alive until
        // the last one goes.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// On failure the statement returned is empty, with the reason in lastError(). Only the first
// statement in the text is compiled; use exec() for several.
SqliteStatement SqliteDatabase::prepare(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        noteFailure(sqlite3_extended_errcode(m_db));
        if (stmt)
            sqlite3_finalize(stmt);
        return {};
    }
    return SqliteStatement(this, stmt);
}

bool SqliteDatabase::exec(const QString &sql, QString *error)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message belongs to SQLite and is copied before it is freed below.
        m_lastError = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        noteFailure(rc);
        sqlite3_free(message);
        if (error)
            *error = m_lastError;
        return false;
    }
    return true;
}

// The fallback also stands for a NULL value and for a failed query, so choose one that suits all
// three cases.
qint64 SqliteDatabase::scalar(const QString &sql, const QVariantList &binds, qint64 fallback)
{
    SqliteStatement statement = prepare(sql);
    statement.bindAll(binds);
    if (statement.next() && !statement.isNull(0))
        return statement.int64(0);
    return fallback;
}

QString SqliteDatabase::storedSql(const QString &type, const QString &name)
{
    SqliteStatement lookup = prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = ? AND name = ?"));
    lookup.bindAll({type, name});
    return lookup.next() ? lookup.text(0) : QString();
}

// IMMEDIATE takes the write lock at the start, where onBusy() can wait for it. A transaction that
// began by reading could be refused later without any wait, if another connection had written
// since.
bool SqliteDatabase::begin() { return exec(QStringLiteral("BEGIN IMMEDIATE")); }
bool SqliteDatabase::commit() { return exec(QStringLiteral("COMMIT")); }
void SqliteDatabase::rollback() { exec(QStringLiteral("ROLLBACK")); }
qint64 SqliteDatabase::changes() const { return sqlite3_changes64(m_db); }

// Both parts are needed, as neither counter covers the other's writes. Compare stamps for equality
// only, and only those of one connection.
QByteArray SqliteDatabase::writeStamp()
{
    // data_version moves with other connections' commits, total_changes with this one's.
    return QByteArray::number(scalar(QStringLiteral("PRAGMA data_version"))) + '/'
        + QByteArray::number(sqlite3_total_changes64(m_db));
}

QString SqliteDatabase::fold(const QString &text) { return text.toCaseFolded(); }

// Beginning may fail, for instance when the lock wait runs out; check isActive() before writing,
// or the statements would commit one by one.
SqliteTransaction::SqliteTransaction(SqliteDatabase &db) : m_db(db) { m_active = m_db.begin(); }

SqliteTransaction::~SqliteTransaction()
{
    if (m_active)
        m_db.rollback();
}

bool SqliteTransaction::commit()
{
    if (!m_active)
        return false;
    // Cleared before the outcome is known, so the destructor sends no ROLLBACK after a commit
    // attempt; one refused by onCommit() has already been rolled back.
    m_active = false;
    return m_db.commit();
}
