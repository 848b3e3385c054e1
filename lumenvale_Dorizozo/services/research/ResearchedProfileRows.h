// The two narrow views of linkedin_profiles rows that the research queue reads to learn which
// links are done: researched rows (link and reason) and rows of profiles that no longer exist
// (link, name and headline).
#pragma once

#include "models/Decoded.h"

#include <QJsonObject>
#include <QString>

#include <optional>

struct ProcessedInvestorCheck
{
    std::optional<QString> profile_url;
    std::optional<QString> reason;

    static Decoded<ProcessedInvestorCheck> fromJson(const QJsonObject &row);
};

struct ProfileNotFoundCheck
{
    std::optional<QString> profile_url;
    std::optional<QString> name;
    std::optional<QString> headline;

    static Decoded<ProfileNotFoundCheck> fromJson(const QJsonObject &row);
};
