// One row of the CSV screen's list: a queued link joined with its researched profile row once
// one is known. Stored as JSON without its id: a decoded row gets a new one.
#pragma once

#include "models/Decoded.h"
#include "models/SupabaseProfile.h"
#include "services/research/InvestorData.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct CombinedProfileData
{
    QUuid id = QUuid::createUuid();
    QString linkedinUrl;
    // Plain text: the raw status of the entry it was built from, but any text is kept.
    QString status;
    std::optional<SupabaseProfile> supabaseData;

    // A row for a queue entry, without researched data unless given.
    static CombinedProfileData forEntry(const InvestorData &entry, std::optional<SupabaseProfile> row = std::nullopt);

    static Decoded<CombinedProfileData> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    static Decoded<QList<CombinedProfileData>> listFromJson(const QByteArray &json);
    static QByteArray listToJson(const QList<CombinedProfileData> &rows);
};
