// A LinkedIn education entry of a researched profile, read from the profile's "education" JSON text.
// Equal when every field is equal; the derived id alone is not an identity of value.
#pragma once

#include "models/Decoded.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct Education
{
    QString institution_name;
    QString degree;
    std::optional<QString> field_of_study;
    std::optional<QString> date_range;

    // The first two fields joined without a separator; several entries may share it.
    QString id() const { return institution_name + degree; }

    static Decoded<Education> fromJson(const QJsonObject &object);
    // The JSON text of an array of entries; one bad element makes the whole text unreadable.
    static Decoded<QList<Education>> listFromJsonText(const QString &text);

    friend bool operator==(const Education &, const Education &) = default;
};

size_t qHash(const Education &entry, size_t seed = 0);
