/*
 * Turns JSON objects into company and owner records, giving back either a whole record or an
 * error. Each fromJson reads its fields through one JsonRowReader and asks for failure once the
 * reads are done, so a partly filled record is never returned. The company decoder hands the
 * nested owner object to the owner decoder.
 */
#include "features/detail/ApolloCompany.h"

#include "models/JsonRowReader.h"

Decoded<OwnedByOrganization> OwnedByOrganization::fromJson(const QJsonObject &object)
{
    JsonRowReader reader(object);
    OwnedByOrganization owner;
    owner.id = reader.requiredText(QStringLiteral("id"));
    owner.name = reader.requiredText(QStringLiteral("name"));
    owner.website_url = reader.optionalText(QStringLiteral("website_url"));
    // One check covers the three reads above, so a new field has to be read before it to be
    // covered.
    if (reader.failed())
        return reader.error();
    return owner;
}

Decoded<ApolloCompany> ApolloCompany::fromJson(const QJsonObject &object)
{
    JsonRowReader reader(object);
    ApolloCompany company;
    company.name = reader.requiredText(QStringLiteral("name"));
    company.logo_url = reader.optionalText(QStringLiteral("logo_url"));
    company.website_url = reader.optionalText(QStringLiteral("website_url"));
    company.linkedin_url = reader.optionalText(QStringLiteral("linkedin_url"));
    company.industry = reader.optionalText(QStringLiteral("industry"));
    company.estimated_num_employees = reader.optionalWholeNumber(QStringLiteral("estimated_num_employees"));
    company.founded_year = reader.optionalWholeNumber(QStringLiteral("founded_year"));
    company.short_description = reader.optionalText(QStringLiteral("short_description"));
    company.city = reader.optionalText(QStringLiteral("city"));
    company.state = reader.optionalText(QStringLiteral("state"));
    company.country = reader.optionalText(QStringLiteral("country"));
    company.total_funding_printed = reader.optionalText(QStringLiteral("total_funding_printed"));
    company.owned_by_organization_id = reader.optionalText(QStringLiteral("owned_by_organization_id"));
    if (reader.failed())
        return reader.error();
    // A missing owner is no error and leaves the field empty, even if owned_by_organization_id was
    // given.
    if (const std::optional<QJsonValue> owner = reader.presentValue(QStringLiteral("owned_by_organization"))) {
        if (!owner->isObject())
            return DecodeError{DecodeError::Kind::TypeMismatch, QStringLiteral("owned_by_organization"), QStringLiteral("expected an object")};
        Decoded<OwnedByOrganization> decoded = OwnedByOrganization::fromJson(owner->toObject());
        // A faulty owner fails the whole company: an owner object without a name gives an error
        // here, even when the company's own fields are fine.
        if (!decoded)
            return decoded.error();
        company.owned_by_organization = std::move(decoded).value();
    }
    return company;
}
