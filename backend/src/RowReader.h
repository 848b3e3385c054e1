// Reads rows of one table as JSON objects in select order, embedding related rows one or more
// levels deep, always under the caller's row-level rules.
#pragma once

#include "BackendContext.h"
#include "RestQuery.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

class RowReader
{
public:
    struct Query
    {
        const TableInfo *table = nullptr;
        QList<SelectItem> select;
        QString where = QStringLiteral("1"); // already rendered; visibility is added here
        QVariantList binds;
        QString orderBy;                      // rendered ORDER BY list, may be empty
        qint64 limit = -1;
        qint64 offset = 0;
        QString groupExpression;              // an extra value returned per row (internal SQL)
    };

    RowReader(BackendContext &context, const Caller &caller);

    bool read(const Query &query, QList<QByteArray> *objects, QStringList *groupValues, ApiError *error);
    qint64 count(const TableInfo &table, const QString &where, const QVariantList &binds, ApiError *error);

    // The caller's visibility as an SQL condition; false when the caller may see no row.
    bool visibilityClause(const TableInfo &table, QString *sql, QVariantList *binds) const;
    // Checks a select list's columns and relations without reading.
    bool validate(const TableInfo &table, const QList<SelectItem> &select, ApiError *error) const;

private:
    BackendContext &m_context;
    Caller m_caller;
};
