#include "SchemaMigrator.h"

#include "PersonRowsMerge.h"
#include "SearchGrams.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "TrigramIndex.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

using sql_text::q;

// A SQL literal for a constant default; non-constant defaults ("now", "gen_random_uuid") are
// filled by the row writer instead, because ALTER TABLE cannot add them.
QString constantDefault(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::String: {
        const QString text = value.toString();
        if (text == QLatin1String("now") || text == QLatin1String("gen_random_uuid"))
            return {};
        QString escaped = text;
        escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + escaped + QLatin1Char('\'');
    }
    case QJsonValue::Array:
    case QJsonValue::Object: {
        QString json = QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                                         : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        json.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + json + QLatin1Char('\'');
    }
    default:
        return {};
    }
}

QString indexName(const QString &table, const QString &kind, const QStringList &columns)
{
    return QStringLiteral("%1_%2_%3").arg(table, kind, columns.join(QLatin1Char('_')));
}

QString quotedList(const QStringList &columns)
{
    QStringList quotedColumns;
    for (const QString &column : columns)
        quotedColumns.append(q(column));
    return quotedColumns.join(QStringLiteral(", "));
}

// The folded search columns a table keeps besides its own: one per search column and, when it
// has search text columns, the joined search text.
QStringList shadowColumns(const TableInfo &table)
{
    QStringList shadows;
    if (!table.searchTextColumns.isEmpty())
        shadows.append(TableCatalogue::searchTextColumn());
    for (const QString &column : table.searchColumns)
        shadows.append(TableCatalogue::shadowColumn(column));
    return shadows;
}

// The search text of a row: its search text columns joined by the separator (a missing value
// joins as empty text) and folded at once, which folds each part alike.
QString searchTextExpression(const TableInfo &table, const QString &rowPrefix)
{
    QStringList parts;
    for (const QString &column : table.searchTextColumns)
        parts.append(QStringLiteral("coalesce(%1%2, '')").arg(rowPrefix, q(column)));
    const QString separator = QStringLiteral(" || char(%1) || ").arg(TableCatalogue::SearchTextSeparator.unicode());
    return QStringLiteral("dz_fold(%1)").arg(parts.join(separator));
}

// The folded copies a row gets: "<shadow> = <expression>" for each.
QStringList foldAssignments(const TableInfo &table, const QString &rowPrefix)
{
    QStringList assignments;
    for (const QString &column : table.searchColumns) {
        assignments.append(QStringLiteral("%1 = dz_fold(%2%3)").arg(q(TableCatalogue::shadowColumn(column)), rowPrefix, q(column)));
    }
    if (!table.searchTextColumns.isEmpty()) {
        assignments.append(QStringLiteral("%1 = %2").arg(q(TableCatalogue::searchTextColumn()), searchTextExpression(table, rowPrefix)));
    }
    return assignments;
}

// The folded search columns' values of a row, in the trigram index's column order.
QStringList foldedSearchValues(const TableInfo &table, const QString &rowPrefix)
{
    QStringList values;
    for (const QString &column : table.searchColumns)
        values.append(QStringLiteral("dz_fold(%1%2)").arg(rowPrefix, q(column)));
    return values;
}

// Creates an index, replacing one of the same name built on other columns by an older version.
bool replaceIndex(SqliteDatabase &db, const QString &name, const QString &table, const QStringList &columns, QString *error)
{
    const QString sql = QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(q(name), q(table), quotedList(columns));
    const QString existing = db.storedSql(QStringLiteral("index"), name);
    if (existing == sql)
        return true;
    if (!existing.isNull() && !db.exec(QStringLiteral("DROP INDEX %1").arg(q(name)), error))
        return false;
    return db.exec(sql, error);
}

} // namespace

SchemaMigrator::SchemaMigrator(SqliteDatabase &db, const TableCatalogue &catalogue)
    : m_db(db), m_catalogue(catalogue)
{
}

QString SchemaMigrator::sqliteType(int columnType)
{
    switch (ColumnType(columnType)) {
    case ColumnType::Integer:
    case ColumnType::BigInt:
    case ColumnType::Boolean:
        return QStringLiteral("INTEGER");
    case ColumnType::Double:
        return QStringLiteral("REAL");
    default:
        return QStringLiteral("TEXT");
    }
}

bool SchemaMigrator::migrate(QString *error)
{
    SqliteTransaction transaction(m_db);
    if (!transaction.isActive()) {
        *error = m_db.lastError();
        return false;
    }
    if (!createInternalTables(error))
        return false;
    // A newer version's tables, indexes and triggers would be taken for an older layout and
    // rebuilt to this one's: its file is left exactly as it is.
    const qint64 newest = m_db.scalar(QStringLiteral("SELECT coalesce(max(version), 0) FROM schema_migrations"));
    if (newest > m_catalogue.version()) {
        *error = QStringLiteral("%1 (schema %2; this version knows schema %3)").arg(newerVersionFailure).arg(newest).arg(m_catalogue.version());
        return false;
    }
    for (const QString &name : m_catalogue.tableNames()) {
        if (!dropStalePersonIndex(*m_catalogue.table(name), error) || !migrateTable(*m_catalogue.table(name), error))
            return false;
    }
    // After every table: a merge sets rows aside in a table of its own.
    for (const QString &name : m_catalogue.tableNames()) {
        if (!maintainPersonIndex(*m_catalogue.table(name), error))
            return false;
    }
    SqliteStatement record = m_db.prepare(
        QStringLiteral("INSERT OR IGNORE INTO schema_migrations (version, applied_at) VALUES (?, ?)"));
    record.bindAll({m_catalogue.version(), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    if (!record.run()) {
        *error = record.error();
        return false;
    }
    if (!transaction.commit()) {
        *error = m_db.lastError();
        return false;
    }
    return true;
}

bool SchemaMigrator::createInternalTables(QString *error)
{
    return m_db.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS auth_users (id TEXT PRIMARY KEY NOT NULL, email TEXT NOT NULL UNIQUE,"
        " password_hash TEXT NOT NULL, user_metadata TEXT NOT NULL DEFAULT '{}', created_at TEXT NOT NULL,"
        " updated_at TEXT NOT NULL, last_sign_in_at TEXT);"
        "CREATE TABLE IF NOT EXISTS auth_sessions (id TEXT PRIMARY KEY NOT NULL,"
        " user_id TEXT NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE, created_at TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS auth_refresh_tokens (token_hash TEXT PRIMARY KEY NOT NULL,"
        " session_id TEXT NOT NULL REFERENCES auth_sessions(id) ON DELETE CASCADE,"
        " revoked INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS auth_refresh_tokens_session ON auth_refresh_tokens(session_id);"
        "CREATE TABLE IF NOT EXISTS auth_recovery_sessions (session_id TEXT PRIMARY KEY NOT NULL"
        " REFERENCES auth_sessions(id) ON DELETE CASCADE, expires_at INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS auth_recovery_requests (email TEXT PRIMARY KEY NOT NULL, requested_at INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS storage_objects (bucket TEXT NOT NULL, name TEXT NOT NULL,"
        " id TEXT NOT NULL, owner TEXT, content_type TEXT, cache_control TEXT, size INTEGER NOT NULL,"
        " created_at TEXT NOT NULL, updated_at TEXT NOT NULL, PRIMARY KEY (bucket, name));"),
        error);
}

bool SchemaMigrator::migrateTable(const TableInfo &table, QString *error)
{
    const bool exists = m_db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                    {table.name}) > 0;
    const bool ok = exists ? addMissingColumns(table, error) : createTable(table, error);
    return ok && createIndexes(table, error) && maintainSearchShadows(table, error)
        && createSearchIndex(m_db, table, error) && maintainTrigramIndex(table, error)
        && maintainGramCounts(table, error);
}

QString SchemaMigrator::columnDefinition(const TableInfo &table, const QString &column, bool creating) const
{
    const ColumnInfo *info = table.column(column);
    if (column == table.primaryKey && creating) {
        if (table.hasIdentityKey())
            return q(column) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        return q(column) + QLatin1Char(' ') + sqliteType(int(info->type)) + QStringLiteral(" PRIMARY KEY NOT NULL");
    }
    QString definition = q(column) + QLatin1Char(' ') + sqliteType(int(info->type));
    const QString fallback = constantDefault(table.defaults.value(column));
    // A column added later can only be NOT NULL when existing rows get a constant default.
    if (table.notNull.contains(column) && (creating || !fallback.isEmpty()))
        definition += QStringLiteral(" NOT NULL");
    if (!fallback.isEmpty())
        definition += QStringLiteral(" DEFAULT ") + fallback;
    return definition;
}

bool SchemaMigrator::createTable(const TableInfo &table, QString *error)
{
    QStringList definitions;
    for (const ColumnInfo &column : table.columns)
        definitions.append(columnDefinition(table, column.name, true));
    for (const QString &column : shadowColumns(table))
        definitions.append(q(column) + QStringLiteral(" TEXT"));
    return m_db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(q(table.name), definitions.join(QStringLiteral(", "))),
                     error);
}

bool SchemaMigrator::addMissingColumns(const TableInfo &table, QString *error)
{
    QSet<QString> existing;
    SqliteStatement info = m_db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    info.bind(1, table.name);
    while (info.next())
        existing.insert(info.text(0));
    const QStringList wanted = table.columnNames() + shadowColumns(table);
    for (const QString &column : wanted) {
        if (existing.contains(column))
            continue;
        const QString definition = table.hasColumn(column) ? columnDefinition(table, column, false)
                                                           : q(column) + QStringLiteral(" TEXT");
        if (!m_db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(q(table.name), definition), error))
            return false;
        const QString fill = table.defaults.value(column).toString();
        if (fill == QLatin1String("now")) {
            m_db.exec(QStringLiteral("UPDATE %1 SET %2 = strftime('%Y-%m-%dT%H:%M:%S+00:00', 'now')")
                          .arg(q(table.name), q(column)));
        }
    }
    return true;
}

bool SchemaMigrator::createIndexes(const TableInfo &table, QString *error)
{
    for (const QStringList &key : table.uniqueKeys) {
        const QString sql = QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                .arg(q(indexName(table.name, QStringLiteral("key"), key)), q(table.name), quotedList(key));
        if (!m_db.exec(sql, error))
            return false;
    }
    for (const QStringList &columns : table.indexes) {
        const QString name = indexName(table.name, QStringLiteral("idx"), columns);
        // The search index begins with this column, so a separate one would only tempt the
        // planner into a walk that reads every row to test the search.
        if (!table.searchColumns.isEmpty() && columns == QStringList{table.searchColumns.first()}) {
            if (!m_db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(q(name)), error))
                return false;
            continue;
        }
        const QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(q(name), q(table.name), quotedList(columns));
        if (!m_db.exec(sql, error))
            return false;
    }
    return true;
}

// The index that keeps one row per person among an owner's rows not archived, on the stored key.
QString SchemaMigrator::personIndexSql(const TableInfo &table)
{
    return QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3, %4) WHERE %5 = 0")
        .arg(q(TableCatalogue::personIndex(table.name)), q(table.name), q(table.ownerColumn), q(table.personKeyColumn),
             q(TableCatalogue::archivedColumn()));
}

// A person index of another shape (an older release's, on a function of the link) goes before the
// table is changed, so that no write needs that function.
bool SchemaMigrator::dropStalePersonIndex(const TableInfo &table, QString *error)
{
    if (table.personLinkColumn.isEmpty())
        return true;
    const QString existing = m_db.storedSql(QStringLiteral("index"), TableCatalogue::personIndex(table.name));
    if (existing.isNull() || existing == personIndexSql(table))
        return true;
    return m_db.exec(QStringLiteral("DROP INDEX %1").arg(q(TableCatalogue::personIndex(table.name))), error);
}

// Rows without a person key, or with another than their link's (an older file's, an older rule's,
// or written by another tool), are keyed, their duplicates merged first, on every start, which
// reads every row's link and key once.
// A row whose link another tool changes loses its key to a trigger of plain SQL (which any SQLite
// runs), so the next start keys it again: else the stale key would name the person it was.
bool SchemaMigrator::maintainPersonIndex(const TableInfo &table, QString *error)
{
    if (table.personLinkColumn.isEmpty())
        return true;
    const QString unkeyed = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3) WHERE %4 IS NULL")
                                .arg(q(table.name + QStringLiteral("_unkeyed")), q(table.name), q(table.ownerColumn), q(table.personKeyColumn));
    const QString linkChanged =
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2 ON %3"
                       " WHEN NEW.%2 IS NOT OLD.%2 AND NEW.%4 IS OLD.%4 BEGIN UPDATE %3 SET %4 = NULL WHERE rowid = NEW.rowid; END")
            .arg(q(table.name + QStringLiteral("_link_changed")), q(table.personLinkColumn), q(table.name), q(table.personKeyColumn));
    if (!m_db.exec(unkeyed, error) || !m_db.exec(linkChanged, error) || !PersonRowsMerge::keyAndMerge(m_db, table, error))
        return false;
    return !m_db.storedSql(QStringLiteral("index"), TableCatalogue::personIndex(table.name)).isNull() || m_db.exec(personIndexSql(table), error);
}

bool SchemaMigrator::createSearchIndex(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    if (table.searchColumns.isEmpty())
        return true;
    // Ordered by the first search column and holding every folded copy: a page ordered by it
    // and a count of a search by single columns both read this index alone, never the wide rows.
    if (!replaceIndex(db, table.name + QStringLiteral("_search"), table.name,
                      QStringList{table.searchColumns.first()} + shadowColumns(table), error))
        return false;
    // A count of a free-text search reads only the search text: the smallest index that has it.
    if (table.searchTextColumns.isEmpty())
        return true;
    return replaceIndex(db, table.name + QStringLiteral("_search_text"), table.name, {TableCatalogue::searchTextColumn()},
                        error);
}

bool SchemaMigrator::maintainSearchShadows(const TableInfo &table, QString *error)
{
    if (table.searchColumns.isEmpty())
        return true;
    QStringList sources;
    for (const QString &column : table.searchColumns)
        sources.append(q(column));
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = NEW.rowid;")
                               .arg(q(table.name), foldAssignments(table, QStringLiteral("NEW.")).join(QStringLiteral(", ")));
    const QString insertTriggerName = table.name + QStringLiteral("_fold_insert");
    const QString insertTrigger = QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
                                      .arg(q(insertTriggerName), q(table.name), update);
    const QString updateTrigger = QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 BEGIN %4 END")
                                      .arg(q(table.name + QStringLiteral("_fold_update")), sources.join(QStringLiteral(", ")),
                                           q(table.name), update);
    // Rows folded by triggers of another shape (an older list of search columns) are all folded
    // again; otherwise only rows missing a folded copy are.
    const bool triggersChanged = m_db.storedSql(QStringLiteral("trigger"), insertTriggerName) != insertTrigger;
    QStringList stale;
    for (const QString &column : table.searchColumns) {
        stale.append(QStringLiteral("(%1 IS NOT NULL AND %2 IS NULL)").arg(q(column), q(TableCatalogue::shadowColumn(column))));
    }
    if (!table.searchTextColumns.isEmpty())
        stale.append(QStringLiteral("%1 IS NULL").arg(q(TableCatalogue::searchTextColumn())));
    const QString sql = QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2; %3; %4;"
                                       "UPDATE %5 SET %6 WHERE %7;")
                            .arg(q(insertTriggerName), q(table.name + QStringLiteral("_fold_update")), insertTrigger,
                                 updateTrigger, q(table.name), foldAssignments(table, QString()).join(QStringLiteral(", ")),
                                 triggersChanged ? QStringLiteral("1") : stale.join(QStringLiteral(" OR ")));
    // Folding every row again changes every search text: the character counts are then counted
    // afresh once (maintainGramCounts) rather than row by row by their triggers.
    return (!triggersChanged || dropGramTriggers(table, error)) && m_db.exec(sql, error);
}

bool SchemaMigrator::dropGramTriggers(const TableInfo &table, QString *error)
{
    for (const SearchGramTrigger &trigger : SearchGrams::triggers(table)) {
        if (!m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(q(trigger.name)), error))
            return false;
    }
    return true;
}

// The character counts of the search text. A new count table, or triggers missing or of another
// shape, and every row is counted afresh.
bool SchemaMigrator::maintainGramCounts(const TableInfo &table, QString *error)
{
    if (table.searchTextColumns.isEmpty())
        return true;
    const QString create = SearchGrams::createTable(table);
    const QString name = TableCatalogue::gramTable(table.name);
    bool current = m_db.storedSql(QStringLiteral("table"), name) == create;
    if (!current && !m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1; %2;").arg(q(name), create), error))
        return false;
    const QList<SearchGramTrigger> triggers = SearchGrams::triggers(table);
    for (const SearchGramTrigger &trigger : triggers)
        current = current && m_db.storedSql(QStringLiteral("trigger"), trigger.name) == trigger.sql;
    if (current)
        return true;
    if (!dropGramTriggers(table, error))
        return false;
    for (const SearchGramTrigger &trigger : triggers) {
        if (!m_db.exec(trigger.sql, error))
            return false;
    }
    return SearchGrams::recount(m_db, table, error);
}

// The trigram index holds each row's folded search columns under the row's rowid. Its triggers
// fold the row's own columns, so they never depend on the order in which SQLite runs them and
// the folding triggers; an insert first drops what a replaced row may have left under its rowid.
// A changed list of search columns gives the index another shape: it is then built afresh, in
// rowid order (an index given rowids out of order writes a segment for nearly every row).
bool SchemaMigrator::maintainTrigramIndex(const TableInfo &table, QString *error)
{
    if (table.searchColumns.isEmpty())
        return true;
    const QString index = TableCatalogue::trigramTable(table.name);
    const QString columns = TrigramIndex::indexedColumns(table).join(QStringLiteral(", "));
    const QString create = QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize = 'trigram case_sensitive 1')")
                               .arg(q(index), columns);
    if (m_db.storedSql(QStringLiteral("table"), index) != create) {
        const QString build = QStringLiteral("DROP TABLE IF EXISTS %1; %2; INSERT INTO %1 (rowid, %3) SELECT rowid, %3 FROM %4 ORDER BY rowid;")
                                  .arg(q(index), create, columns, q(table.name));
        if (!m_db.exec(build, error))
            return false;
    }
    QStringList sources;
    for (const QString &column : table.searchColumns)
        sources.append(q(column));
    const QString removeOld = QStringLiteral("DELETE FROM %1 WHERE rowid = OLD.rowid;").arg(q(index));
    const QString addNew = QStringLiteral("DELETE FROM %1 WHERE rowid = NEW.rowid; INSERT INTO %1 (rowid, %2) VALUES (NEW.rowid, %3);")
                               .arg(q(index), columns, foldedSearchValues(table, QStringLiteral("NEW.")).join(QStringLiteral(", ")));
    const QString insertName = TableCatalogue::trigramInsertTrigger(table.name);
    const QString updateName = index + QStringLiteral("_update");
    const QString deleteName = index + QStringLiteral("_delete");
    const QString triggers
        = QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2; DROP TRIGGER IF EXISTS %3;"
                         "CREATE TRIGGER %1 AFTER INSERT ON %4 BEGIN %5 END;"
                         "CREATE TRIGGER %2 AFTER UPDATE OF %6 ON %4 BEGIN %7 %5 END;"
                         "CREATE TRIGGER %3 AFTER DELETE ON %4 BEGIN %7 END;")
              .arg(q(insertName), q(updateName), q(deleteName), q(table.name), addNew, sources.join(QStringLiteral(", ")),
                   removeOld);
    return m_db.exec(triggers, error);
}
