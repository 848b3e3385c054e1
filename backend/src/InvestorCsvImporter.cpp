/*
 * Turns CSV bytes into table rows in two stages: the whole text is split into records, then the
 * header is checked against the table and the other records are written inside one transaction.
 * Header and row problems are collected instead of stopping at the first, and the commit is
 * reached only while that list is empty. The trigram helper begins before the first row is written
 * and finishes after the last, still ahead of the commit.
 */
#include "InvestorCsvImporter.h"

#include "InvestorWriter.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "TrigramBulkInsert.h"

#include <QJsonObject>

InvestorCsvImporter::InvestorCsvImporter(SqliteDatabase &db, const TableInfo &table) : m_db(db), m_table(table) {}

// Walks the text character by character in two modes, inside and outside quotes. The caller's list
// is appended to, not cleared, and on failure it keeps the records already split.
bool InvestorCsvImporter::parse(const QByteArray &csv, QList<Record> *records, QString *error)
{
    const QString text = QString::fromUtf8(csv.startsWith("\xEF\xBB\xBF") ? csv.mid(3) : csv);
    Record record;
    QString field;
    bool inQuotes = false;
    bool recordHasData = false;
    int line = 1;
    record.line = 1;
    int quoteLine = 0;
    auto endRecord = [&] {
        record.fields.append(field);
        field.clear();
        // A blank line gives a single empty field and is dropped, while a lone comma gives two
        // empty fields and is kept.
        if (recordHasData || record.fields.size() > 1 || !record.fields.first().isEmpty())
            records->append(record);
        record = Record();
        recordHasData = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside a quoted field stands for one, so "a""b" yields a"b.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field.append(c);
            }
            continue;
        }
        // A quote opens a quoted field only while the field is still empty; in 5"x it stays plain
        // text.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            inQuotes = true;
            recordHasData = true;
            quoteLine = line;
        } else if (c == QLatin1Char(',')) {
            record.fields.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            record.line = line;
        } else {
            field.append(c);
        }
    }
    if (inQuotes) {
        *error = QStringLiteral("line %1: a quoted field is never closed").arg(quoteLine);
        return false;
    }
    if (!field.isEmpty() || !record.fields.isEmpty())
        endRecord();
    return true;
}

bool InvestorCsvImporter::import(const QByteArray &csv)
{
    m_imported = 0;
    m_problems.clear();
    QList<Record> records;
    QString error;
    if (!parse(csv, &records, &error)) {
        m_problems.append(error);
        return false;
    }
    if (records.isEmpty()) {
        m_problems.append(QStringLiteral("the file is empty: it needs a header line naming the columns"));
        return false;
    }
    QStringList columns;
    for (const QString &header : records.first().fields) {
        const QString column = header.trimmed();
        if (!m_table.hasColumn(column))
            m_problems.append(QStringLiteral("line 1: \"%1\" is not a column of %2").arg(column, m_table.name));
        else if (columns.contains(column))
            m_problems.append(QStringLiteral("line 1: column \"%1\" appears twice").arg(column));
        columns.append(column);
    }
    if (!m_problems.isEmpty())
        return false;

    // Declared first, so it is destroyed after the writer and the trigram helper on every return
    // below.
    SqliteTransaction transaction(m_db);
    TrigramBulkInsert trigrams(m_db, m_table);
    InvestorWriter writer(m_db, m_table);
    if (!transaction.isActive() || !trigrams.begin(&error) || !writer.prepare(columns, &error)) {
        // An inactive transaction leaves the error text empty, so the database's own message is
        // used.
        m_problems.append(error.isEmpty() ? m_db.lastError() : error);
        return false;
    }
    for (qsizetype r = 1; r < records.size(); ++r) {
        const Record &record = records.at(r);
        // Cells are matched to columns by position, so a short row would be read past its end.
        if (record.fields.size() != columns.size()) {
            m_problems.append(QStringLiteral("line %1: %2 fields where the header has %3")
                                  .arg(record.line).arg(record.fields.size()).arg(columns.size()));
            continue;
        }
        QJsonObject row;
        for (qsizetype c = 0; c < columns.size(); ++c)
            row.insert(columns.at(c), record.fields.at(c));
        if (!writer.write(row, &error))
            m_problems.append(QStringLiteral("line %1: %2").arg(record.line).arg(error));
        else
            ++m_imported;
    }
    if (!m_problems.isEmpty()) {
        // Good rows beside a bad one were counted but are not committed.
        m_imported = 0;
        return false;
    }
    if (!trigrams.finish(&error)) {
        m_problems.append(error);
        m_imported = 0;
        return false;
    }
    if (!transaction.commit()) {
        m_problems.append(m_db.lastError());
        m_imported = 0;
        return false;
    }
    return true;
}
