// A researched investor as the tables, the board and the detail sheet show it: the values of
// one linkedin_profiles row with display defaults, plus a headline, location, position,
// keywords and photo derived once from the enrichment service's raw data.
#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class Investor
{
public:
    // Everything the initialiser takes, in display order; designated initialisers name them.
    struct Values
    {
        QString supabaseId;
        QString name;
        QString company;
        QString linkedInUrl;
        QString status;
        QString feedback;
        QString reasonToInvest;
        QString shortReason;
        QString website;
        QString pocFirstName;
        QString pocLastName;
        QString pocEmail;
        QString pocReason;
        QString pocLinkedIn;
        QString linkedinConnectionMessage;
        QString linkedinColdMessage;
        QString emailColdMessage;
        QString linkedinFollowup1;
        QString emailFollowup1;
        QString linkedinFollowup2;
        QString emailFollowup2;
        QString linkedinFollowup3;
        QString emailFollowup3;
        QString dealCompanyName;
        QString dealCompanyWebsite;
        QString dealContinent;
        QString dealCountry;
        std::optional<QString> investorImage;
        bool reachedOut = false;
        QString experiences = QStringLiteral("[]");
        QString education = QStringLiteral("[]");
        QString headline;
        QString currentPosition;
        QString location;
        QString summary;
        std::optional<QString> profileSummary;
        std::optional<QString> detailedExperienceEducationSummary;
        std::optional<double> finalSimilarityScore;
        std::optional<QString> rawApolloPeopleData;
        std::optional<QString> rawApolloCompanyData;
    };

    // Stores the values, draws a fresh id and derives the five display values.
    explicit Investor(const Values &values);

    QUuid id() const { return m_id; }
    QString supabaseId() const { return m_supabaseId; }
    std::optional<double> finalSimilarityScore() const { return m_finalSimilarityScore; }

    // The stored reason of a row the founder imported with their own messages, unresearched.
    static inline const QString ownMessagesReason = QStringLiteral("Research done by the user");
    // The row holds the founder's own messages and no research: its stored score is a stand-in,
    // no fit.
    bool hasOwnMessages() const { return reasonToInvest == ownMessagesReason || shortReason == ownMessagesReason; }
    // How such a row is shown: in place of a fit score, and in place of the stored reason.
    static inline const QString ownMessagesFitText = QStringLiteral("Your messages");
    static inline const QString ownMessagesReasonText =
        QStringLiteral("You imported this person with your own messages, so they were not researched or scored.");

    // True when either raw enrichment text is present and not empty.
    bool hasApolloData() const;
    // Every value equal; the per-instance id is not a value.
    bool hasSameValues(const Investor &other) const;

    QString name;
    QString company;
    QString linkedInUrl;
    QString status;
    QString feedback;
    QString reasonToInvest;
    QString shortReason;
    QString website;
    QString pocFirstName;
    QString pocLastName;
    QString pocEmail;
    QString pocReason;
    QString pocLinkedIn;
    QString linkedinConnectionMessage;
    QString linkedinColdMessage;
    QString emailColdMessage;
    QString linkedinFollowup1;
    QString emailFollowup1;
    QString linkedinFollowup2;
    QString emailFollowup2;
    QString linkedinFollowup3;
    QString emailFollowup3;
    QString dealCompanyName;
    QString dealCompanyWebsite;
    QString dealContinent;
    QString dealCountry;
    std::optional<QString> investorImage;
    bool reachedOut = false;
    // JSON texts of arrays of Experience and Education entries; "[]" when none.
    QString experiences;
    QString education;
    QString headline;
    QString currentPosition;
    QString location;
    QString summary;
    std::optional<QString> profileSummary;
    std::optional<QString> detailedExperienceEducationSummary;
    std::optional<QString> rawApolloPeopleData;
    std::optional<QString> rawApolloCompanyData;

    // Derived once at construction; later edits of their sources do not recompute them.
    QString displayHeadline;
    QString displayLocation;
    QString displayCurrentPosition;
    QStringList matchingKeywords;
    std::optional<QString> apolloPhotoUrl;

    // Turns Python-style literals (None, True, False, single quotes) of the raw person data
    // into JSON by fixed textual replacements.
    static QString normalizePythonLiterals(const QString &text);
    static QString apolloHeadline(const QString &headline, const QString &currentPosition,
                                  const std::optional<QString> &peopleData);
    static QString apolloLocation(const QString &location, const std::optional<QString> &peopleData);
    static QString apolloTitle(const QString &currentPosition, const std::optional<QString> &peopleData);
    // Distinct "enhanced_keywords" of the company data's member objects, at most limit of them,
    // in a stable order: members by key, each member's keywords in their array order.
    static QStringList apolloKeywords(const std::optional<QString> &companyData, int limit);
    static std::optional<QString> apolloPhotoURL(const std::optional<QString> &peopleData);

private:
    QUuid m_id;
    QString m_supabaseId;
    std::optional<double> m_finalSimilarityScore;
};
