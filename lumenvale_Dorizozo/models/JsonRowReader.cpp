/*
 * Reads typed columns from one JSON row and remembers the first thing that went wrong. The typed
 * readers go through requiredValue or optionalValue, which check presence and type and record a
 * failure; the reader then converts the value or returns a neutral one. Since a neutral result
 * looks like real data, a caller must check failed() or use finish() before trusting a record.
 * parseRowArrayBody stands apart and turns a response body into the array whose rows are decoded
 * one by one.
 */
#include "models/JsonRowReader.h"

#include "models/UuidText.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {

// Words for the mismatch message, as in "expected a string, found a number".
QString typeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a flag");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

} // namespace

JsonRowReader::JsonRowReader(const QJsonObject &row)
    : m_row(row)
{
}

void JsonRowReader::fail(DecodeError::Kind kind, const QString &key, const QString &detail)
{
    // Later failures are dropped, so the reported error names the column that failed first in
    // reading order.
    if (!m_error)
        m_error = DecodeError{kind, key, detail};
}

void JsonRowReader::failTypeMismatch(const QString &key, QJsonValue::Type expected)
{
    fail(DecodeError::Kind::TypeMismatch, key,
         QStringLiteral("expected %1, found %2").arg(typeName(expected), typeName(m_row.value(key).type())));
}

std::optional<QJsonValue> JsonRowReader::presentValue(const QString &key) const
{
    // Does not look at failed(), so unlike the typed readers it still returns values after an
    // earlier failure.
    const auto found = m_row.constFind(key);
    if (found == m_row.constEnd() || found->isNull())
        return std::nullopt;
    return *found;
}

std::optional<QJsonValue> JsonRowReader::requiredValue(const QString &key, QJsonValue::Type type)
{
    if (failed())
        return std::nullopt;
    const auto found = m_row.constFind(key);
    // A missing key and an explicit null are told apart by error kind, and both are ruled out
    // before the type check so that null is not reported as a mismatch.
    if (found == m_row.constEnd()) {
        fail(DecodeError::Kind::KeyNotFound, key);
        return std::nullopt;
    }
    if (found->isNull()) {
        fail(DecodeError::Kind::ValueNotFound, key);
        return std::nullopt;
    }
    if (found->type() != type) {
        failTypeMismatch(key, type);
        return std::nullopt;
    }
    return *found;
}

std::optional<QJsonValue> JsonRowReader::optionalValue(const QString &key, QJsonValue::Type type)
{
    if (failed())
        return std::nullopt;
    std::optional<QJsonValue> value = presentValue(key);
    // Absent or null passes through as nothing without failing; only a present value of another
    // type fails the row.
    if (value && value->type() != type) {
        failTypeMismatch(key, type);
        return std::nullopt;
    }
    return value;
}

QString JsonRowReader::requiredText(const QString &key)
{
    const std::optional<QJsonValue> value = requiredValue(key, QJsonValue::String);
    return value ? value->toString() : QString();
}

bool JsonRowReader::requiredFlag(const QString &key)
{
    const std::optional<QJsonValue> value = requiredValue(key, QJsonValue::Bool);
    // False means either a stored false or a failed read; only failed() tells them apart.
    return value && value->toBool();
}

QUuid JsonRowReader::requiredUuid(const QString &key)
{
    const std::optional<QJsonValue> value = requiredValue(key, QJsonValue::String);
    if (!value)
        return {};
    // The value is a string by now, so bad content is reported as corrupted data and not as a type
    // mismatch.
    const std::optional<QUuid> uuid = UuidText::parse(value->toString());
    if (!uuid) {
        fail(DecodeError::Kind::DataCorrupted, key, QStringLiteral("not a UUID"));
        return {};
    }
    return *uuid;
}

std::optional<QString> JsonRowReader::optionalText(const QString &key)
{
    const std::optional<QJsonValue> value = optionalValue(key, QJsonValue::String);
    if (!value)
        return std::nullopt;
    return value->toString();
}

std::optional<bool> JsonRowReader::optionalFlag(const QString &key)
{
    const std::optional<QJsonValue> value = optionalValue(key, QJsonValue::Bool);
    if (!value)
        return std::nullopt;
    return value->toBool();
}

std::optional<double> JsonRowReader::optionalNumber(const QString &key)
{
    const std::optional<QJsonValue> value = optionalValue(key, QJsonValue::Double);
    if (!value)
        return std::nullopt;
    return value->toDouble();
}

std::optional<qint64> JsonRowReader::optionalWholeNumber(const QString &key)
{
    const std::optional<QJsonValue> value = optionalValue(key, QJsonValue::Double);
    if (!value)
        return std::nullopt;
    const double number = value->toDouble();
    // 2^63 is exactly representable; everything below it (and from -2^63 up) fits.
    constexpr double limit = 9223372036854775808.0;
    // 2.5 fails because truncation gives 2. The upper bound is excluded and the lower one allowed,
    // matching the range of qint64; without this check the cast below could overflow, which is
    // undefined behaviour.
    if (std::trunc(number) != number || number >= limit || number < -limit) {
        fail(DecodeError::Kind::DataCorrupted, key, QStringLiteral("not a whole number"));
        return std::nullopt;
    }
    // toInteger keeps digits that a double loses: 9007199254740993 would come back as
    // 9007199254740992 through number alone. The cast value serves only as the default.
    return value->toInteger(static_cast<qint64>(number));
}

Decoded<QJsonArray> parseRowArrayBody(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Text that is not JSON, including an empty body, counts as corrupted data, while valid JSON
    // of another shape is a type mismatch. The key stays empty because the error concerns the
    // whole body. An empty array is a success with no rows, and the elements are not checked here.
    if (parseError.error != QJsonParseError::NoError)
        return DecodeError{DecodeError::Kind::DataCorrupted, {}, parseError.errorString()};
    if (!document.isArray())
        return DecodeError{DecodeError::Kind::TypeMismatch, {}, QStringLiteral("expected an array of rows")};
    return document.array();
}
