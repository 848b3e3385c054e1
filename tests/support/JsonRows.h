// Row objects for the record decoding tests: a row with one column changed or taken away, and
// the case of a row that must fail as a whole, naming the column at fault.
#pragma once

#include "models/Decoded.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace testing_support {

// An Undefined value takes the column away.
inline QJsonObject withColumn(QJsonObject row, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        row.remove(key);
    else
        row.insert(key, value);
    return row;
}

struct FailingRow
{
    const char *name;
    QString key;
    QJsonValue value; // Undefined removes the key
    DecodeError::Kind kind;
};

} // namespace testing_support
