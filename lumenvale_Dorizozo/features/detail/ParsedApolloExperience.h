// One position of an investor's employment history from the enrichment service, merged with
// its company's data, and the parser that builds the ordered list from the two raw JSON texts.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

struct ParsedApolloExperience
{
    QUuid id;
    QString title;
    QString companyName;
    std::optional<QString> companyLogo;
    bool current = false;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    QString duration;
    std::optional<QString> location;
    std::optional<QString> industry;
    std::optional<QString> description;
    std::optional<QString> companyWebsite;
    std::optional<QString> companyLinkedIn;
    std::optional<qint64> employees;
    std::optional<QString> funding;
    std::optional<qint64> foundedYear;
    std::optional<QString> enhancedBriefDescription;
    std::optional<QStringList> enhancedKeywords;
    std::optional<QString> acquiredBy;

    // Current positions first, then newer starts first; positions without a readable start
    // date never move ahead of another of their group.
    static bool goesBefore(const ParsedApolloExperience &a, const ParsedApolloExperience &b);

    // The positions of the people text ("employment_history", Python-style literals allowed)
    // with the companies of the company text (an object keyed by organisation id), in position
    // order; nothing when the people text is unreadable or no position is usable. Durations
    // are measured to today.
    static std::optional<QList<ParsedApolloExperience>> parseApolloExperiences(const QString &peopleData,
                                                                               const std::optional<QString> &companyData,
                                                                               QDate today);
};
