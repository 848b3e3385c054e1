// Turns JSON values and filter texts into the SQLite values of a column's type, and stored values
// back into JSON, the way PostgreSQL's types behave (uuid in lower case, booleans, timestamps in UTC).
#pragma once

#include "BackendHttp.h"
#include "TableCatalogue.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>

class SqliteStatement;

class ValueCodec
{
public:
    // A body value for a column; false with an error for a value the type cannot hold.
    static bool fromJson(const ColumnInfo &column, const QJsonValue &value, QVariant *out, ApiError *error);
    // A filter's text for a column (eq, gt, in ... operands).
    static bool fromFilterText(const ColumnInfo &column, const QString &text, QVariant *out, ApiError *error);
    // Appends the stored value at `index` as JSON.
    static void appendJson(QByteArray &out, ColumnType type, const SqliteStatement &row, int index);
    static void appendJsonString(QByteArray &out, const QString &text);
    static void appendJsonString(QByteArray &out, const QByteArray &utf8);

    // "2024-05-01T10:00:00+00:00" (UTC, milliseconds only when present); empty when unparseable.
    static QString normalizedTimestamp(const QString &text);
    static QString nowTimestamp();
    static bool isUuid(const QString &text);
    // Whether every text in the JSON value, keys included, is whole UTF-16: a lone surrogate
    // (an escape like \ud800 with no partner) has no UTF-8 form and would be stored as "?".
    static bool holdsOnlyWholeText(const QJsonValue &value);
    static QString newUuid();
};
