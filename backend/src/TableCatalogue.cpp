/*
 * Turns a JSON description of the database tables into lookups by table and column name. builtIn
 * parses the embedded description once and hands out the same constant catalogue from then on.
 * parse checks names and cross-references as it goes and stops at the first mistake, so the
 * lookups can rely on keys, defaults and indexes naming real columns. Column order lives in a
 * list, with a hash from name to position beside it, and the two must be filled together.
 */
#include "TableCatalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

bool typeFromName(const QString &name, ColumnType *type)
{
    static const QHash<QString, ColumnType> types = {
        {QStringLiteral("uuid"), ColumnType::Uuid},
        {QStringLiteral("text"), ColumnType::Text},
        {QStringLiteral("integer"), ColumnType::Integer},
        {QStringLiteral("bigint"), ColumnType::BigInt},
        {QStringLiteral("double"), ColumnType::Double},
        {QStringLiteral("boolean"), ColumnType::Boolean},
        {QStringLiteral("timestamptz"), ColumnType::Timestamp},
        {QStringLiteral("date"), ColumnType::Date},
        {QStringLiteral("jsonb"), ColumnType::Jsonb},
        {QStringLiteral("text[]"), ColumnType::TextArray},
    };
    const auto found = types.constFind(name);
    // An unknown type name leaves the output untouched, and parse then rejects the whole
    // catalogue.
    if (found == types.constEnd())
        return false;
    *type = *found;
    return true;
}

QStringList stringList(const QJsonValue &value)
{
    QStringList list;
    // A missing or non-array value gives an empty list, so optional settings need no check of
    // their own. An item that is not a string becomes an empty string, which cannot be a column's
    // name.
    for (const QJsonValue &item : value.toArray())
        list.append(item.toString());
    return list;
}

QList<QStringList> listOfLists(const QJsonValue &value)
{
    QList<QStringList> lists;
    for (const QJsonValue &item : value.toArray())
        lists.append(stringList(item));
    return lists;
}

// Accepts ASCII letters, digits and underscores, up to 63 characters, not starting with a digit:
// "_a1" passes, "1a" and "a-b" do not.
bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 63)
        return false;
    for (const QChar c : name) {
        // isLetterOrNumber is also true for letters such as "é", hence the extra limit to codes
        // below 128.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    }
    return !name.front().isDigit();
}

} // namespace

const ColumnInfo *TableInfo::column(const QString &name) const
{
    const auto found = columnIndex.constFind(name);
    // The pointer leads into this table's own column list, so it holds only while the table lives
    // and its columns are unchanged.
    return found == columnIndex.constEnd() ? nullptr : &columns.at(*found);
}

QStringList TableInfo::columnNames() const
{
    QStringList names;
    for (const ColumnInfo &info : columns)
        names.append(info.name);
    return names;
}

bool TableInfo::isUniqueKey(const QStringList &keyColumns) const
{
    // Compared as sets, so order and repeats do not matter: (b, a) matches a key declared as (a,
    // b). A part of a key or a wider set does not match, even though a wider set would be unique
    // as well.
    const QSet<QString> wanted(keyColumns.begin(), keyColumns.end());
    if (wanted == QSet<QString>{primaryKey})
        return true;
    for (const QStringList &key : uniqueKeys) {
        if (QSet<QString>(key.begin(), key.end()) == wanted)
            return true;
    }
    return false;
}

bool TableInfo::hasIdentityKey() const
{
    // An integer key without a declared default counts as an identity key; giving it a default in
    // the JSON turns this off.
    const ColumnInfo *key = column(primaryKey);
    return key && (key->type == ColumnType::BigInt || key->type == ColumnType::Integer)
        && !defaults.contains(primaryKey);
}

const TableCatalogue &TableCatalogue::builtIn()
{
    // A local static is initialised once, even when several threads make the first call together.
    static const TableCatalogue catalogue = [] {
        TableCatalogue parsed;
        QFile file(QStringLiteral(":/backend/tables.json"));
        QString error;
        // A catalogue that cannot be read ends the process, so callers never receive a partial
        // one.
        if (!file.open(QIODevice::ReadOnly) || !parse(file.readAll(), &parsed, &error))
            qFatal("The built-in table catalogue cannot be read: %s", qPrintable(error));
        return parsed;
    }();
    return catalogue;
}

// On failure the catalogue may already hold the tables read before the bad one, so it must not be
// used after a false result.
bool TableCatalogue::parse(const QByteArray &json, TableCatalogue *catalogue, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        *error = parseError.errorString();
        return false;
    }
    const QJsonObject root = document.object();
    catalogue->m_version = root.value(QStringLiteral("version")).toInt();
    const QJsonObject tables = root.value(QStringLiteral("tables")).toObject();
    // QJsonObject iterates its keys in sorted order, so tables and columns are listed by name, not
    // in the order the JSON text gives them.
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        const QJsonObject definition = it.value().toObject();
        TableInfo table;
        table.name = it.key();
        if (!isPlainIdentifier(table.name)) {
            *error = QStringLiteral("bad table name %1").arg(table.name);
            return false;
        }
        // A table that names no primary key gets "id", which must then be among its columns or the
        // check of names below fails.
        table.primaryKey = definition.value(QStringLiteral("primary_key")).toString(QStringLiteral("id"));
        table.ownerColumn = definition.value(QStringLiteral("owner_column")).toString();
        const QJsonObject columns = definition.value(QStringLiteral("columns")).toObject();
        for (auto column = columns.begin(); column != columns.end(); ++column) {
            ColumnInfo info;
            info.name = column.key();
            if (!isPlainIdentifier(info.name) || !typeFromName(column.value().toString(), &info.type)) {
                *error = QStringLiteral("bad column %1.%2").arg(table.name, info.name);
                return false;
            }
            // The size before the append is the position the column is about to take: 0 for the
            // first, 1 for the second.
            table.columnIndex.insert(info.name, int(table.columns.size()));
            table.columns.append(info);
        }
        table.defaults = definition.value(QStringLiteral("defaults")).toObject();
        const QStringList notNull = stringList(definition.value(QStringLiteral("not_null")));
        table.notNull = QSet<QString>(notNull.begin(), notNull.end());
        table.uniqueKeys = listOfLists(definition.value(QStringLiteral("unique")));
        table.indexes = listOfLists(definition.value(QStringLiteral("indexes")));
        table.searchColumns = stringList(definition.value(QStringLiteral("search_columns")));
        table.searchTextColumns = stringList(definition.value(QStringLiteral("search_text_columns")));
        table.personLinkColumn = definition.value(QStringLiteral("person_link")).toString();
        table.personKeyColumn = definition.value(QStringLiteral("person_key")).toString();
        for (const QString &column : table.searchTextColumns) {
            if (!table.isSearchColumn(column)) {
                *error = QStringLiteral("table %1: search text column %2 is not a search column").arg(table.name, column);
                return false;
            }
        }

        // Only tables with a person link are held to this. The key column need only be named here;
        // whether it exists is checked with the other names below.
        if (!table.personLinkColumn.isEmpty()
            && (table.ownerColumn.isEmpty() || !table.hasColumn(TableCatalogue::archivedColumn()) || table.personKeyColumn.isEmpty())) {
            *error = QStringLiteral("table %1: a person link needs an owner, an archived and a person key column").arg(table.name);
            return false;
        }
        // Gathers the column names the definition refers to, so that one loop can check them.
        // Search text columns are left out because they were just required to be search columns,
        // which are included.
        QStringList named = notNull + table.searchColumns + table.defaults.keys() + QStringList{table.primaryKey};
        if (!table.personLinkColumn.isEmpty())
            named += QStringList{table.personLinkColumn, table.personKeyColumn};
        // An owner column is optional, and an empty name would fail the check.
        if (!table.ownerColumn.isEmpty())
            named.append(table.ownerColumn);
        for (const QStringList &key : table.uniqueKeys + table.indexes)
            named += key;
        for (const QString &name : named) {
            if (!table.hasColumn(name)) {
                *error = QStringLiteral("table %1 names unknown column %2").arg(table.name, name);
                return false;
            }
        }
        catalogue->m_order.append(table.name);
        catalogue->m_tables.insert(table.name, table);
    }
    // Runs after all tables are read, since the companion table may sort after the one that needs
    // it.
    for (const TableInfo &table : std::as_const(catalogue->m_tables)) {
        if (!table.personLinkColumn.isEmpty() && !catalogue->m_tables.contains(mergedRowsTable(table.name))) {
            *error = QStringLiteral("table %1 has a person link but no %2").arg(table.name, mergedRowsTable(table.name));
            return false;
        }
    }
    return true;
}

const TableInfo *TableCatalogue::table(const QString &name) const
{
    const auto found = m_tables.constFind(name);
    // Null for an unknown name. A pointer from the built-in catalogue stays valid, since that
    // catalogue is never changed once built.
    return found == m_tables.constEnd() ? nullptr : &*found;
}

QStringList TableCatalogue::tableNames() const { return m_order; }

QString TableCatalogue::quoted(const QString &identifier)
{
    QString escaped = identifier;
    // A quote inside a quoted SQL identifier is written twice, so a"b becomes "a""b" and cannot
    // end the identifier early.
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
