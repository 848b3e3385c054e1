// What the records do with their optional columns: write one only when it holds a value, so an
// update never clears it, and hash it so that absent and present-but-empty differ, as they compare.
#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <optional>

template<typename T>
void insertIfPresent(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, *value);
}

inline size_t hashOptional(const std::optional<QString> &value, size_t seed)
{
    seed = qHashMulti(seed, value.has_value());
    return value ? qHash(*value, seed) : seed;
}
