/*
 * Builds one INSERT statement for a fixed set of columns and runs it again for each row. The
 * preparing call must succeed before any row is written, since it fixes the column order and
 * proves that each name exists in the table. Values are bound by position, the caller's columns
 * first and the generated ones after them.
 */
#include "InvestorWriter.h"

#include "ValueCodec.h"

InvestorWriter::InvestorWriter(SqliteDatabase &db, const TableInfo &table) : m_db(db), m_table(table) {}

bool InvestorWriter::prepare(const QStringList &columns, QString *error)
{
    m_columns = columns;
    m_generated.clear();
    for (const QString &column : columns) {
        if (!m_table.hasColumn(column)) {
            *error = QStringLiteral("unknown column \"%1\"").arg(column);
            return false;
        }
    }
    // Only timestamp and UUID defaults are filled here, and only for columns the caller left out.
    // A column the caller names is not generated, so a blank cell in a not-null one is refused.
    for (auto it = m_table.defaults.begin(); it != m_table.defaults.end(); ++it) {
        const QString kind = it.value().toString();
        if (!columns.contains(it.key()) && (kind == QLatin1String("now") || kind == QLatin1String("gen_random_uuid")))
            m_generated.append(it.key());
    }
    QStringList quoted;
    for (const QString &column : m_columns + m_generated)
        quoted.append(TableCatalogue::quoted(column));
    // Two given columns and one generated give VALUES (?, ?, ?).
    m_insert = m_db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(TableCatalogue::quoted(m_table.name), quoted.join(QStringLiteral(", ")),
                                     QStringList(quoted.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    if (!m_insert.isValid()) {
        *error = m_db.lastError();
        return false;
    }
    return true;
}

bool InvestorWriter::write(const QJsonObject &row, QString *error)
{
    QVariantList values;
    for (const QString &column : m_columns) {
        QJsonValue raw = row.value(column);
        if (raw.isString() && raw.toString().isEmpty())
            raw = QJsonValue::Null;
        QVariant value;
        ApiError problem;
        if (!ValueCodec::fromJson(*m_table.column(column), raw, &value, &problem)) {
            *error = QStringLiteral("column \"%1\": %2").arg(column, problem.message);
            return false;
        }
        if (value.isNull() && m_table.notNull.contains(column)) {
            *error = QStringLiteral("column \"%1\" must not be empty").arg(column);
            return false;
        }
        values.append(value);
    }
    for (const QString &column : m_generated) {
        // Only two kinds of default were admitted when preparing, so whatever is not "now" takes a
        // UUID.
        values.append(m_table.defaults.value(column).toString() == QLatin1String("now") ? ValueCodec::nowTimestamp()
                                                                                        : ValueCodec::newUuid());
    }
    for (const QString &column : m_table.notNull) {
        // A not-null column with some other default passes, though it is not part of the INSERT.
        if (!m_columns.contains(column) && !m_generated.contains(column) && !m_table.defaults.contains(column)) {
            *error = QStringLiteral("column \"%1\" is required").arg(column);
            return false;
        }
    }
    m_insert.reset();
    m_insert.bindAll(values);
    if (!m_insert.run()) {
        *error = m_insert.error();
        return false;
    }
    return true;
}
