// Collects a table request's filters from its query and renders them as an SQL condition with
// bound values; every column is checked against the table's catalogue entry.
#pragma once

#include "BackendHttp.h"
#include "RestQuery.h"
#include "TableCatalogue.h"

#include <QVariantList>

class TrigramIndex;
struct TrigramMatch;

class FilterSql
{
public:
    // Query keys that are not filters.
    static bool isReservedKey(const QString &key);
    static bool collect(const BackendRequest &request, FilterNode *root, ApiError *error);
    // With an index, contains-searches that it finds few rows for are read from it.
    static bool render(const TableInfo &table, const FilterNode &node, QString *sql, QVariantList *binds,
                       ApiError *error, TrigramIndex *index = nullptr);
    // The trigram index's match when the whole filter is one contains-search it can answer (so
    // the index alone can count the rows); else an empty one.
    static TrigramMatch wholeSearchMatch(const TableInfo &table, const FilterNode &root);
    // The folded needle when the whole filter is one contains-search over exactly the search text
    // columns, short enough for the table's character counts to count; else a null string.
    static QString wholeSearchTextNeedle(const TableInfo &table, const FilterNode &root);
    // The protocol's "*" wildcard becomes SQL's "%".
    static QString likePattern(const QString &value);

private:
    // `positive`: no NOT encloses the node, so a condition that is NULL or false drops the row alike.
    static bool renderNode(const TableInfo &table, const FilterNode &node, bool positive, TrigramIndex *index,
                           QString *sql, QVariantList *binds, ApiError *error);
};
