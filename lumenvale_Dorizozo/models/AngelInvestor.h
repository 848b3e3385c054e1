// One row of the investor directory (table angel_investors), with the column names as field
// names. Only id, name and link are always present; doubtful ids, dates and experience texts
// fall back instead of failing the row.
#pragma once

#include "models/Decoded.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

struct AngelInvestor
{
    QUuid id;
    QString name;
    QString link;
    std::optional<QString> primary_job_title;
    std::optional<QString> location_identifiers;
    std::optional<QString> first_name;
    std::optional<QString> last_name;
    std::optional<QString> location_group_identifiers;
    std::optional<QString> description;
    std::optional<QString> twitter;
    std::optional<QString> linkedin;
    std::optional<QString> attended_schools;
    std::optional<QString> organization_name;
    std::optional<QString> organization_link;
    std::optional<QString> current_organization_name;
    std::optional<QString> current_organization_link;
    std::optional<QString> company_name;
    std::optional<QString> company_link;
    std::optional<QString> company_categories;
    std::optional<QString> company_location_identifiers;
    std::optional<QString> company_short_description;
    std::optional<QString> company_website;
    std::optional<QString> company_linkedin;
    std::optional<QString> company_twitter;
    std::optional<QString> company_description;
    std::optional<QString> company_location_group_identifiers;
    std::optional<QString> company_category_groups;
    std::optional<QDateTime> company_last_funding_at;
    std::optional<double> company_last_funding_total;
    std::optional<QString> company_last_funding_type;
    std::optional<double> company_funding_total;
    std::optional<QString> company_investor_identifiers;
    std::optional<QString> company_revenue_range;
    std::optional<QString> company_operating_status;
    std::optional<QDateTime> company_founded_on;
    std::optional<QDateTime> company_exited_on;
    std::optional<QDateTime> company_closed_on;
    std::optional<QString> company_contact_email;
    std::optional<QString> company_founder_identifiers;
    std::optional<QString> company_num_employees_enum;
    std::optional<qint64> company_num_funding_rounds;
    std::optional<QString> company_funding_stage;
    std::optional<double> company_last_equity_funding_total;
    std::optional<QString> company_last_equity_funding_type;
    std::optional<double> company_equity_funding_total;
    std::optional<QString> company_founder_links;
    std::optional<double> company_funding_total_usd;
    std::optional<double> funding_numeric;
    std::optional<QDateTime> created_at;
    std::optional<QDateTime> updated_at;
    std::optional<QStringList> relevant_experiences;
    std::optional<QString> status;
    std::optional<QString> match_reason;
    std::optional<QString> investor_type;
    std::optional<QString> investor_stage;
    std::optional<QString> simplified_relevant_experiences;

    // The columns the investor loaders select (52 entries; investor_type is named twice).
    static const QString selectColumns;

    static Decoded<AngelInvestor> fromJson(const QJsonObject &row);
    static Decoded<QList<AngelInvestor>> listFromBody(const QByteArray &body);
    // Absent fields are left out; dates as whole-second UTC text, the experiences as the JSON
    // text of their list.
    QJsonObject toJson() const;
};
