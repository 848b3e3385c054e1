// The founder's onboarding_profiles row as the first-run onboarding and the profile
// questionnaire hold and upsert it (conflict column "user_id"), with the empty starting
// record and the default LinkedIn message templates.
#pragma once

#include "models/Decoded.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

struct OnboardingProfile
{
    QUuid id;
    // Lower-case UUID text of the signed-in user.
    QString userId;
    QString firstName;
    QString lastName;
    QString email;
    QString position;
    QString phoneNumber;
    QString companyName;
    QString companyLocation;
    QString companyDescription;
    QString industry;
    QString businessDetails;
    QString productDescription;
    QString achievements;
    QString competition;
    QString competitiveAdvantage;
    QString fundingType;
    QString fundingAmount;
    QString fundUse;
    QString pastFunding;
    QString billboard;
    bool onboardingCompleted = false;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString linkedinConnectionRequestTemplate;
    QString linkedinColdOutreachTemplate;
    bool hideBrowserProcessing = false;
    // Active industry-category filters joined by ","; other screens write the column itself.
    std::optional<QString> currentActiveFilters;
    bool linkedinOnboardingCompleted = false;

    static const QString defaultConnectionRequestTemplate;
    static const QString defaultColdOutreachTemplate;

    // Empty texts, false flags, the default templates, a fresh id and the current time.
    static OnboardingProfile emptyProfile();

    static Decoded<OnboardingProfile> fromJson(const QJsonObject &row);
    // Every column the record names; "current_active_filters" only when present.
    QJsonObject toJson() const;
    // What a save upserts on "user_id": toJson() without "id" and "created_at", so that an
    // existing row keeps its identity and creation time and a new row gets the table's own.
    QJsonObject toUpsertJson() const;
};
