// The small rows the fund-raising workflow reads from the backend, one record per column shape,
// each decoded strictly: a required value must be present, non-null and of its JSON type, an
// optional one may be missing or null; one bad row fails the whole answer.
#pragma once

#include "models/Decoded.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace WorkflowRows {

// matched_investors "investor_id, similarity_score".
struct MatchedInvestor
{
    QString investor_id;
    double similarity_score = 0;

    static Decoded<MatchedInvestor> fromJson(const QJsonObject &row);
    static Decoded<QList<MatchedInvestor>> listFromBody(const QByteArray &body);
};

// angel_investors "id, linkedin".
struct InvestorIdLink
{
    QString id;
    std::optional<QString> linkedin;

    static Decoded<InvestorIdLink> fromJson(const QJsonObject &row);
    static Decoded<QList<InvestorIdLink>> listFromBody(const QByteArray &body);
};

// angel_investors "linkedin".
struct InvestorLink
{
    std::optional<QString> linkedin;

    static Decoded<InvestorLink> fromJson(const QJsonObject &row);
    static Decoded<QList<InvestorLink>> listFromBody(const QByteArray &body);
};

// linkedin_profiles "profile_url, short_reason, name": whether a profile's research is complete.
struct ProfileCheck
{
    QString profile_url;
    std::optional<QString> short_reason;
    std::optional<QString> name;

    // A short reason that is more than white space, or the not-found marker in the name.
    bool isComplete() const;

    static Decoded<ProfileCheck> fromJson(const QJsonObject &row);
    static Decoded<QList<ProfileCheck>> listFromBody(const QByteArray &body);
};

// linkedin_profiles "profile_url".
struct ProcessedProfile
{
    QString profile_url;

    static Decoded<ProcessedProfile> fromJson(const QJsonObject &row);
    static Decoded<QList<ProcessedProfile>> listFromBody(const QByteArray &body);
};

// angel_investors "id".
struct InvestorId
{
    QString id;

    static Decoded<InvestorId> fromJson(const QJsonObject &row);
    static Decoded<QList<InvestorId>> listFromBody(const QByteArray &body);
};

// linkedin_profiles "id, outreach_status, contacted".
struct InvestorStatusUpdate
{
    QString id;
    QString outreach_status;
    QString contacted;

    static Decoded<InvestorStatusUpdate> fromJson(const QJsonObject &row);
    static Decoded<QList<InvestorStatusUpdate>> listFromBody(const QByteArray &body);
};

// linkedin_profiles "id, linkedin_connection_request, linkedin_coldoutreach".
struct PersonalizedMessage
{
    QString id;
    std::optional<QString> linkedin_connection_request;
    std::optional<QString> linkedin_coldoutreach;

    static Decoded<PersonalizedMessage> fromJson(const QJsonObject &row);
    static Decoded<QList<PersonalizedMessage>> listFromBody(const QByteArray &body);
};

// onboarding_profiles "daily_limit", one object; the limit is text and parsed afterwards.
struct DailyLimitProfile
{
    std::optional<QString> daily_limit;

    static Decoded<DailyLimitProfile> fromJson(const QJsonObject &row);
};

// The founder's onboarding_profiles row as the dashboard start-up reads it; every field optional.
struct OnboardingFilters
{
    std::optional<bool> initial_run_completed;
    std::optional<QString> industry;
    std::optional<QString> company_description;
    std::optional<QString> business_details;
    std::optional<QString> product_description;
    std::optional<QString> current_active_filters;
    std::optional<QString> already_processed_filters;

    static Decoded<OnboardingFilters> fromJson(const QJsonObject &row);
};

} // namespace WorkflowRows
