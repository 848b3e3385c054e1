// The records the matching engine exchanges with the backend and passes between its steps:
// the founder's company data, the matched_investors row, the stored matches read back, and
// the answers of one investor's aspect ratings.
#pragma once

#include "models/AngelInvestor.h"
#include "models/Decoded.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

// The founder's company fields from their onboarding_profiles row, used by every prompt.
struct ProfileData
{
    QString company_description;
    QString industry;
    std::optional<QString> company_name;
    std::optional<QString> business_details;
    std::optional<QString> product_description;
    std::optional<QString> achievements;
    std::optional<QString> billboard;

    // The exact column list the engine selects.
    static const QString selectColumns;

    static Decoded<ProfileData> fromJson(const QJsonObject &row);
};

// One row of matched_investors, as one finished analysis stores it. "rank" is never written.
struct MatchData
{
    QUuid user_id;
    QUuid investor_id;
    bool is_match = false;
    double similarity_score = 0.0;
    QString reasoning;
    QString investment_thesis_alignment;
    QString user_company_description;
    QString user_industry;
    std::optional<QString> investor_linkedin;
    std::optional<QString> investor_description;
    std::optional<QString> investor_company_link;
    std::optional<QString> investor_company_categories;
    std::optional<QString> investor_company_description;

    // Ids as lower-case UUID text; absent fields left out.
    QJsonObject toJson() const;
};

// The id-only row that tells that an investor was already analysed for the user.
struct ExistingMatch
{
    QUuid id;

    static Decoded<QList<ExistingMatch>> listFromBody(const QByteArray &body);
};

// One entry of the match list kept as JSON text in the founder's profile row.
struct ProfileMatch
{
    QString investor_id;
    double score = 0.0;
    QString reason;

    static Decoded<QList<ProfileMatch>> listFromText(const QString &json);
};

// The founder's profile row seen only for its match list.
struct ProfileMatchResults
{
    std::optional<QString> match_results;

    static Decoded<ProfileMatchResults> fromJson(const QJsonObject &row);
};

// One stored match with the investor row it refers to.
struct MatchResult
{
    QString investor_id;
    double similarity_score = 0.0;
    std::optional<qint64> rank;
    AngelInvestor angel_investors;
    std::optional<QString> reasoning;
    std::optional<QString> investment_thesis_alignment;
    std::optional<bool> is_match;
    std::optional<QString> user_company_description;
    std::optional<QString> user_industry;
    std::optional<QString> investor_linkedin;
    std::optional<QString> investor_description;
    std::optional<QString> investor_company_link;
    std::optional<QString> investor_company_categories;
    std::optional<QString> investor_company_description;

    static Decoded<MatchResult> fromJson(const QJsonObject &row);
    // All rows or nothing: one bad row fails the list.
    static Decoded<QList<MatchResult>> listFromBody(const QByteArray &body);
};

// Aspect key to answer text for one investor's analysis.
using AspectAnswers = QList<std::pair<QString, QString>>;

// Gathers the answers of one investor's aspect ratings as they arrive.
class AspectCollector
{
public:
    void record(const QString &aspectKey, const QString &answer);

    int count() const { return m_count; }
    // The answers in the order of the engine's aspect table.
    AspectAnswers results() const;

private:
    QHash<QString, QString> m_results;
    int m_count = 0;
};
