// The signed-in founder's onboarding_profiles row as the account session publishes it and the
// settings store loads and saves it: 26 required columns and 8 optional ones.
#pragma once

#include "models/Decoded.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct Profile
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
    // The limits are whole numbers written as text, in the row as well.
    std::optional<QString> batchSize;
    std::optional<QString> dailyLimit;
    std::optional<QString> dailyConnectionLimit;
    std::optional<QString> linkedin_profile_url;
    std::optional<QString> inboxDraftContext;
    std::optional<qint64> Days_Inbox_to_Process;
    // JSON text of an array of knowledge-base question and answer blocks.
    std::optional<QString> knowledge_base_qa;
    std::optional<bool> hideBrowserProcessing;

    static Decoded<Profile> fromJson(const QJsonObject &row);
    // A response body: a JSON array of rows, all of which must decode.
    static Decoded<QList<Profile>> listFromBody(const QByteArray &body);
    // Optional columns that are absent are left out, so an update never clears them.
    QJsonObject toJson() const;

    // The founder row's date rule: an internet date-time with fractional seconds, else
    // without; anything else fails with "Cannot decode date string " and the text.
    static Decoded<QDateTime> decodeISO8601Date(const QJsonValue &value);
};
