// Loads investors from a CSV file into the directory: header names are angel_investors columns,
// quoted fields may hold commas, quotes and line breaks, and a file with any bad row changes
// nothing (one transaction) while every bad row is reported with its line number.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class SqliteDatabase;
struct TableInfo;

class InvestorCsvImporter
{
public:
    struct Record
    {
        int line = 0; // where the record starts, counted from 1
        QStringList fields;
    };

    InvestorCsvImporter(SqliteDatabase &db, const TableInfo &table);

    // True when every row was stored; otherwise nothing was, and problems() says why.
    bool import(const QByteArray &csv);
    int importedCount() const { return m_imported; }
    QStringList problems() const { return m_problems; }

    // Splits CSV text into records; false (with a message) on an unterminated quote.
    static bool parse(const QByteArray &csv, QList<Record> *records, QString *error);

private:
    SqliteDatabase &m_db;
    const TableInfo &m_table;
    int m_imported = 0;
    QStringList m_problems;
};
