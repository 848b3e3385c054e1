// The enrichment service's organisation record as a position's company card reads it, and the
// organisation that owns (acquired) it. "name" is required; a present key of another type fails
// the whole record.
#pragma once

#include "models/Decoded.h"

#include <QJsonObject>
#include <QString>

#include <optional>

struct OwnedByOrganization
{
    QString id;
    QString name;
    std::optional<QString> website_url;

    static Decoded<OwnedByOrganization> fromJson(const QJsonObject &object);
};

struct ApolloCompany
{
    QString name;
    std::optional<QString> logo_url;
    std::optional<QString> website_url;
    std::optional<QString> linkedin_url;
    std::optional<QString> industry;
    std::optional<qint64> estimated_num_employees;
    std::optional<qint64> founded_year;
    std::optional<QString> short_description;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> country;
    std::optional<QString> total_funding_printed;
    std::optional<QString> owned_by_organization_id;
    std::optional<OwnedByOrganization> owned_by_organization;

    static Decoded<ApolloCompany> fromJson(const QJsonObject &object);
};
