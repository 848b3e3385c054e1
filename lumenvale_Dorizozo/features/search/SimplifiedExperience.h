// One relevant experience of an investor as the directory keeps it: company, what it does, its
// categories and the investor's relation to it. Reading is tolerant: a field of an unexpected
// type is left out, never failing its experience or the list.
#pragma once

#include "models/AngelInvestor.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct SimplifiedExperience
{
    QUuid id = QUuid::createUuid();
    std::optional<QString> company_name;
    std::optional<QString> company_description;
    std::optional<QString> company_categories;
    std::optional<QString> investor_relationship;

    // Texts, numbers and booleans become text, an array of texts for the categories is joined
    // by ", "; a Base64 text holding a JSON object gives its text fields; anything else nothing.
    static SimplifiedExperience fromJson(const QJsonValue &value);
    // Present fields only, in field order.
    QJsonObject toJson() const;
    // Nothing unless the value is an array.
    static std::optional<QList<SimplifiedExperience>> listFromJson(const QJsonValue &value);

    // The one experience shown when the stored column cannot be read as a list.
    static SimplifiedExperience fallbackFor(const AngelInvestor &investor);
    // The experiences of an "simplified_relevant_experiences" row body: null gives none, a list
    // (as JSON or as its text) gives its experiences, anything else the investor's fallback.
    static QList<SimplifiedExperience> fromColumnRow(const QByteArray &body, const AngelInvestor &investor);
};
