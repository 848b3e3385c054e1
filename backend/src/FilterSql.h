// Collects a table request's filters from its query and renders them as an SQL condition with
// bound values; every column is checked against the table's catalogue entry.
#pragma once

#include "BackendHttp.h"
#include "RestQuery.h"
#include "TableCatalogue.h"

#include <QVariantList>

class FilterSql
{
public:
    // Query keys that are not filters.
    static bool isReservedKey(const QString &key);
    static bool collect(const BackendRequest &request, FilterNode *root, ApiError *error);
    static bool render(const TableInfo &table, const FilterNode &node, QString *sql, QVariantList *binds,
                       ApiError *error);
    // The protocol's "*" wildcard becomes SQL's "%".
    static QString likePattern(const QString &value);

private:
    // `positive`: no NOT encloses the node, so a condition that is NULL or false drops the row alike.
    static bool renderNode(const TableInfo &table, const FilterNode &node, bool positive, QString *sql,
                           QVariantList *binds, ApiError *error);
};
