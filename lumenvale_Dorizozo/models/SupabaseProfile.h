// One researched LinkedIn profile (table linkedin_profiles), with the column names as field
// names. Only id and profile_url are required; experiences, education and the enrichment
// service's raw data stay JSON texts.
#pragma once

#include "models/Decoded.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class Investor;

struct SupabaseProfile
{
    QString id;
    QString profile_url;
    std::optional<QString> name;
    std::optional<QString> company;
    std::optional<QString> status;
    std::optional<QString> outreach_status;
    std::optional<QString> feedback;
    std::optional<QString> reason;
    std::optional<QString> short_reason;
    std::optional<QString> website;
    std::optional<QString> poc_first_name;
    std::optional<QString> poc_last_name;
    std::optional<QString> poc_email;
    std::optional<QString> poc_reason;
    std::optional<QString> poc_linkedin;
    std::optional<QString> linkedin_connection_request;
    std::optional<QString> linkedin_coldoutreach;
    std::optional<QString> email_cold_message;
    std::optional<QString> linkedin_followup_1;
    std::optional<QString> email_followup_1;
    std::optional<QString> linkedin_followup_2;
    std::optional<QString> email_followup_2;
    std::optional<QString> linkedin_followup_3;
    std::optional<QString> email_followup_3;
    std::optional<QString> deal_company_name;
    std::optional<QString> deal_company_website;
    std::optional<QString> deal_continent;
    std::optional<QString> deal_country;
    std::optional<QString> investor_image;
    std::optional<QString> profile_image;
    std::optional<bool> contact;
    std::optional<QString> experiences;
    std::optional<QString> education;
    std::optional<QString> headline;
    std::optional<QString> location;
    std::optional<QString> current_position;
    std::optional<QString> summary;
    std::optional<QString> profile_summary;
    std::optional<QString> detailed_experience_education_summary;
    std::optional<bool> archived;
    std::optional<double> final_similarity_score;
    std::optional<QString> raw_apollo_people_data;
    std::optional<QString> raw_apollo_company_data;

    static Decoded<SupabaseProfile> fromJson(const QJsonObject &row);
    static Decoded<QList<SupabaseProfile>> listFromBody(const QByteArray &body);
    // Absent fields are left out of the object, never written as null.
    QJsonObject toJson() const;

    // The display investor of this row; a profile that no longer exists becomes an investor
    // that says so.
    Investor toInvestor() const;

    friend bool operator==(const SupabaseProfile &, const SupabaseProfile &) = default;
};
