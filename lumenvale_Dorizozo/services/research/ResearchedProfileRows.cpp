#include "services/research/ResearchedProfileRows.h"

#include "models/JsonRowReader.h"

Decoded<ProcessedInvestorCheck> ProcessedInvestorCheck::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ProcessedInvestorCheck check;
    check.profile_url = reader.optionalText(QStringLiteral("profile_url"));
    check.reason = reader.optionalText(QStringLiteral("reason"));
    if (reader.failed())
        return reader.error();
    return check;
}

Decoded<ProfileNotFoundCheck> ProfileNotFoundCheck::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ProfileNotFoundCheck check;
    check.profile_url = reader.optionalText(QStringLiteral("profile_url"));
    check.name = reader.optionalText(QStringLiteral("name"));
    check.headline = reader.optionalText(QStringLiteral("headline"));
    if (reader.failed())
        return reader.error();
    return check;
}
