// A LinkedIn work entry of a researched profile, read from the profile's "experiences" JSON text.
// Equal when every field is equal; the derived id alone is not an identity of value.
#pragma once

#include "models/Decoded.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct Experience
{
    QString position_title;
    QString company_name;
    std::optional<QString> date_range;
    std::optional<QString> location;
    std::optional<QString> description;

    // The first two fields joined without a separator; several entries may share it.
    QString id() const { return position_title + company_name; }

    static Decoded<Experience> fromJson(const QJsonObject &object);
    // The JSON text of an array of entries; one bad element makes the whole text unreadable.
    static Decoded<QList<Experience>> listFromJsonText(const QString &text);

    friend bool operator==(const Experience &, const Experience &) = default;
};

size_t qHash(const Experience &entry, size_t seed = 0);
