// The editable copy of the founder's onboarding_profiles row: the row's texts,
// the limits and inbox days as typed text, and the knowledge base as pairs.
#pragma once

#include "models/Profile.h"
#include "services/profile/OutreachRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct EditableProfile
{
    QUuid id;
    QUuid userId;
    QString firstName;
    QString lastName;
    QString email;
    QString phoneNumber;
    QString position;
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
    QString batchSize;
    QString dailyLimit;
    QString dailyConnectionLimit;
    QString myLinkedInProfileLink;
    QString inboxDraftContext;
    QString daysInboxToProcess;
    QList<QABlock> knowledgeBaseQABlocks;
    bool hideBrowserProcessing = false;

    // The row's values; absent limits take the research defaults (ResearchLimits) and "15",
    // absent inbox days "7".
    static EditableProfile fromProfile(const Profile &profile);
    Profile toProfile() const;

    // An optional "+" or "-" and decimal digits only, within 64 signed bits.
    static std::optional<qint64> wholeNumber(const QString &text);

    friend bool operator==(const EditableProfile &, const EditableProfile &) = default;
};
