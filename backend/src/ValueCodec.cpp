#include "ValueCodec.h"

#include "SqliteDatabase.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

#include <cmath>
#include <sqlite3.h>

namespace {

ApiError invalidInput(const QString &typeName, const QString &text)
{
    return ApiError::badRequest(QStringLiteral("22P02"),
                                QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(typeName, text));
}

QString typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Uuid: return QStringLiteral("uuid");
    case ColumnType::Integer: return QStringLiteral("integer");
    case ColumnType::BigInt: return QStringLiteral("bigint");
    case ColumnType::Double: return QStringLiteral("double precision");
    case ColumnType::Boolean: return QStringLiteral("boolean");
    case ColumnType::Timestamp: return QStringLiteral("timestamp with time zone");
    case ColumnType::Date: return QStringLiteral("date");
    case ColumnType::Jsonb: return QStringLiteral("json");
    case ColumnType::TextArray: return QStringLiteral("text[]");
    case ColumnType::Text: break;
    }
    return QStringLiteral("text");
}

QString jsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Scalars: wrap in an array to reuse the serializer, then strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

bool parseBoolean(const QString &text, bool *out)
{
    const QString lower = text.trimmed().toLower();
    static const QStringList truthy = {QStringLiteral("true"), QStringLiteral("t"), QStringLiteral("yes"),
                                       QStringLiteral("y"), QStringLiteral("on"), QStringLiteral("1")};
    static const QStringList falsy = {QStringLiteral("false"), QStringLiteral("f"), QStringLiteral("no"),
                                      QStringLiteral("n"), QStringLiteral("off"), QStringLiteral("0")};
    if (truthy.contains(lower)) {
        *out = true;
        return true;
    }
    if (falsy.contains(lower)) {
        *out = false;
        return true;
    }
    return false;
}

bool textToTyped(const ColumnInfo &column, const QString &text, QVariant *out, ApiError *error)
{
    switch (column.type) {
    case ColumnType::Uuid:
        if (!ValueCodec::isUuid(text.trimmed())) {
            *error = invalidInput(typeName(column.type), text);
            return false;
        }
        *out = text.trimmed().toLower();
        return true;
    case ColumnType::Integer:
    case ColumnType::BigInt: {
        bool ok = false;
        const qlonglong number = text.trimmed().toLongLong(&ok);
        if (!ok || (column.type == ColumnType::Integer && (number > INT32_MAX || number < INT32_MIN))) {
            *error = invalidInput(typeName(column.type), text);
            return false;
        }
        *out = number;
        return true;
    }
    case ColumnType::Double: {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (!ok) {
            *error = invalidInput(typeName(column.type), text);
            return false;
        }
        *out = number;
        return true;
    }
    case ColumnType::Boolean: {
        bool flag = false;
        if (!parseBoolean(text, &flag)) {
            *error = invalidInput(typeName(column.type), text);
            return false;
        }
        *out = qlonglong(flag ? 1 : 0);
        return true;
    }
    case ColumnType::Timestamp: {
        const QString normalized = ValueCodec::normalizedTimestamp(text);
        if (normalized.isEmpty()) {
            *error = ApiError::badRequest(QStringLiteral("22007"),
                                          QStringLiteral("invalid input syntax for type timestamp with time zone: \"%1\"").arg(text));
            return false;
        }
        *out = normalized;
        return true;
    }
    case ColumnType::Date: {
        const QDate date = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
        if (!date.isValid()) {
            *error = ApiError::badRequest(QStringLiteral("22007"),
                                          QStringLiteral("invalid input syntax for type date: \"%1\"").arg(text));
            return false;
        }
        *out = date.toString(Qt::ISODate);
        return true;
    }
    case ColumnType::Jsonb:
    case ColumnType::TextArray:
    case ColumnType::Text:
        break;
    }
    *out = text;
    return true;
}

} // namespace

bool ValueCodec::fromJson(const ColumnInfo &column, const QJsonValue &value, QVariant *out, ApiError *error)
{
    if (value.isNull() || value.isUndefined()) {
        *out = QVariant();
        return true;
    }
    switch (column.type) {
    case ColumnType::Jsonb:
        *out = jsonText(value);
        return true;
    case ColumnType::TextArray: {
        if (!value.isArray()) {
            *error = ApiError::badRequest(QStringLiteral("22P02"),
                                          QStringLiteral("malformed array literal: \"%1\"").arg(jsonText(value)));
            return false;
        }
        QJsonArray texts;
        for (const QJsonValue &item : value.toArray())
            texts.append(item.isString() || item.isNull() ? item : QJsonValue(jsonText(item)));
        *out = QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact));
        return true;
    }
    case ColumnType::Text:
        *out = value.isString() ? value.toString() : jsonText(value);
        return true;
    case ColumnType::Boolean:
        if (value.isBool()) {
            *out = qlonglong(value.toBool() ? 1 : 0);
            return true;
        }
        break;
    case ColumnType::Integer:
    case ColumnType::BigInt:
        if (value.isDouble()) {
            const double number = value.toDouble();
            if (number != std::floor(number) || std::abs(number) > 9.2e18
                || (column.type == ColumnType::Integer && (number > INT32_MAX || number < INT32_MIN))) {
                *error = invalidInput(typeName(column.type), jsonText(value));
                return false;
            }
            *out = qlonglong(number);
            return true;
        }
        break;
    case ColumnType::Double:
        if (value.isDouble()) {
            *out = value.toDouble();
            return true;
        }
        break;
    default:
        break;
    }
    if (!value.isString()) {
        *error = invalidInput(typeName(column.type), jsonText(value));
        return false;
    }
    return textToTyped(column, value.toString(), out, error);
}

bool ValueCodec::fromFilterText(const ColumnInfo &column, const QString &text, QVariant *out, ApiError *error)
{
    return textToTyped(column, text, out, error);
}

void ValueCodec::appendJsonString(QByteArray &out, const QByteArray &utf8)
{
    out.append('"');
    for (const char c : utf8) {
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                qsnprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out.append(escaped);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void ValueCodec::appendJsonString(QByteArray &out, const QString &text) { appendJsonString(out, text.toUtf8()); }

void ValueCodec::appendJson(QByteArray &out, ColumnType type, const SqliteStatement &row, int index)
{
    if (row.isNull(index)) {
        out.append("null");
        return;
    }
    switch (type) {
    case ColumnType::Boolean:
        out.append(row.int64(index) != 0 ? "true" : "false");
        return;
    case ColumnType::Integer:
    case ColumnType::BigInt:
        out.append(QByteArray::number(row.int64(index)));
        return;
    case ColumnType::Double: {
        const double number = row.real(index);
        if (std::isfinite(number))
            out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
        else
            out.append("null");
        return;
    }
    case ColumnType::Jsonb:
    case ColumnType::TextArray: {
        const QByteArray stored = row.utf8(index);
        if (stored.isEmpty())
            out.append("null");
        else
            out.append(stored);
        return;
    }
    default:
        appendJsonString(out, row.utf8(index));
    }
}

QString ValueCodec::normalizedTimestamp(const QString &text)
{
    QString value = text.trimmed();
    if (value.isEmpty())
        return {};
    if (value.size() == 10) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        return date.isValid() ? date.toString(Qt::ISODate) + QStringLiteral("T00:00:00+00:00") : QString();
    }
    if (value.size() > 10 && value.at(10) == QLatin1Char(' '))
        value[10] = QLatin1Char('T');
    // "+05" is a valid PostgreSQL offset; Qt wants "+05:00".
    static const QRegularExpression shortOffset(QStringLiteral("([+-]\\d\\d)$"));
    if (value.size() > 19 && shortOffset.match(value).hasMatch())
        value += QStringLiteral(":00");
    // Qt reads at most milliseconds: cut finer fractions.
    static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    value.replace(longFraction, QStringLiteral("\\1"));
    QDateTime moment = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!moment.isValid())
        return {};
    if (moment.timeSpec() == Qt::LocalTime)
        moment.setTimeZone(QTimeZone::utc());
    moment = moment.toUTC();
    const QString format = moment.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                     : QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    return moment.toString(format) + QStringLiteral("+00:00");
}

QString ValueCodec::nowTimestamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+00:00");
}

bool ValueCodec::isUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

QString ValueCodec::newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool ValueCodec::holdsOnlyWholeText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().isValidUtf16();
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(), [](const QJsonValue &item) { return holdsOnlyWholeText(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.key().isValidUtf16() || !holdsOnlyWholeText(it.value()))
                return false;
        }
    }
    return true;
}
