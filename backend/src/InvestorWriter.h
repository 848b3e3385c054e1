// Writes investor directory rows straight into the database (import and demo data), checking
// each value against its column's type and filling the generated defaults.
#pragma once

#include "SqliteDatabase.h"
#include "TableCatalogue.h"

#include <QJsonObject>
#include <QStringList>

class InvestorWriter
{
public:
    InvestorWriter(SqliteDatabase &db, const TableInfo &table);

    // Every column that rows will carry; unknown names fail.
    bool prepare(const QStringList &columns, QString *error);
    // One row; a JSON null or an empty text is stored as NULL.
    bool write(const QJsonObject &row, QString *error);

private:
    SqliteDatabase &m_db;
    const TableInfo &m_table;
    QStringList m_columns;
    QStringList m_generated;
    SqliteStatement m_insert;
};
