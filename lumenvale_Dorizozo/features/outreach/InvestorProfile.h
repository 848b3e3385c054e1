// One researched investor as the outreach board holds it: a linkedin_profiles row read
// leniently, every column but "id" falling back to its default. The row itself is kept so
// that a card opens the detail sheet with the shared conversion of the row.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class Investor;

struct InvestorProfile
{
    static inline const QString defaultStatus = QStringLiteral("ToBeContacted");
    static inline const QString defaultOutreachStatus = QStringLiteral("Not_contacted");
    static inline const QString defaultLastMessageStatus = QStringLiteral("No response yet");

    QString id;
    QString name;
    QString profileUrl;          // "profile_image": the photo's address
    QString linkedinProfileUrl;  // "profile_url"
    std::optional<QString> currentPosition;
    std::optional<QString> company;
    std::optional<QString> location;
    QString status;              // "contacted": the board column
    QString outreach_status;
    QString Last_message_status;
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
    std::optional<QString> deal_company_name;
    std::optional<QString> deal_company_website;
    std::optional<QString> deal_continent;
    std::optional<QString> deal_country;
    std::optional<QString> experiences;
    std::optional<QString> education;
    std::optional<QString> summary;
    double final_similarity_score = 0;
    std::optional<QString> raw_apollo_people_data;
    std::optional<QString> raw_apollo_company_data;

    QJsonObject row;

    // Nothing when "id" is missing or not text ("Missing or invalid ID").
    static std::optional<InvestorProfile> fromRow(const QJsonObject &row);
    static QString invalidRowError() { return QStringLiteral("Missing or invalid ID"); }

    // The shared investor record of the row, as the detail sheet shows it.
    Investor toInvestor() const;
    // The outreach status counts as "not contacted" in any letter case; a missing status
    // ("Not_contacted") counts too.
    bool isNotContacted() const;
};
