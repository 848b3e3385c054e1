// Reads the columns of one backend row object by the rules the records share: required values
// must be present, non-null and of their JSON type; optional values are absent when the key is
// missing or null, and fail the row when present with another type. The first failure is kept
// and every later read is skipped, so a record checks failed() once at the end.
#pragma once

#include "models/Decoded.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

class JsonRowReader
{
public:
    explicit JsonRowReader(const QJsonObject &row);

    bool failed() const { return m_error.has_value(); }
    const DecodeError &error() const { return *m_error; }
    void fail(DecodeError::Kind kind, const QString &key, const QString &detail = {});
    // The record read from the row, or the first failure when a read failed.
    template<typename T>
    Decoded<T> finish(T record) const
    {
        if (failed())
            return error();
        return record;
    }

    // The value when the key is present and not null; nothing (and no failure) otherwise.
    std::optional<QJsonValue> presentValue(const QString &key) const;
    // The value when present, non-null and of the given type; fails the row otherwise.
    std::optional<QJsonValue> requiredValue(const QString &key, QJsonValue::Type type);

    QString requiredText(const QString &key);
    bool requiredFlag(const QString &key);
    // A text holding a canonical UUID in either letter case.
    QUuid requiredUuid(const QString &key);

    std::optional<QString> optionalText(const QString &key);
    std::optional<bool> optionalFlag(const QString &key);
    // Any JSON number; 25 reads as 25.0.
    std::optional<double> optionalNumber(const QString &key);
    // A JSON number with a whole value that fits in 64 signed bits.
    std::optional<qint64> optionalWholeNumber(const QString &key);

private:
    std::optional<QJsonValue> optionalValue(const QString &key, QJsonValue::Type type);
    void failTypeMismatch(const QString &key, QJsonValue::Type expected);

    QJsonObject m_row;
    std::optional<DecodeError> m_error;
};

// Decodes a JSON array of row objects with decodeOne (row -> Decoded<T>); one failing element
// fails the whole list.
template<typename T, typename DecodeOne>
Decoded<QList<T>> decodeRowArray(const QJsonArray &rows, DecodeOne decodeOne)
{
    QList<T> records;
    records.reserve(rows.size());
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const QJsonValue element = rows.at(index);
        if (!element.isObject()) {
            return DecodeError{DecodeError::Kind::TypeMismatch, QStringLiteral("[%1]").arg(index),
                               QStringLiteral("expected an object")};
        }
        Decoded<T> record = decodeOne(element.toObject());
        if (!record.ok()) {
            DecodeError error = record.error();
            error.detail = error.detail.isEmpty() ? QStringLiteral("row %1").arg(index)
                                                  : QStringLiteral("row %1: %2").arg(index).arg(error.detail);
            return error;
        }
        records.append(std::move(record).value());
    }
    return records;
}

// Parses a response body that must be a JSON array of row objects.
Decoded<QJsonArray> parseRowArrayBody(const QByteArray &body);

// A response body or JSON text that must be an array of row objects, each decoded with decodeOne.
template<typename T, typename DecodeOne>
Decoded<QList<T>> decodeRowArrayBody(const QByteArray &body, DecodeOne decodeOne)
{
    const Decoded<QJsonArray> rows = parseRowArrayBody(body);
    if (!rows)
        return rows.error();
    return decodeRowArray<T>(rows.value(), decodeOne);
}
