// One mutual LinkedIn connection for a warm introduction (a mutual_connections row),
// identified and compared by its id alone.
#pragma once

#include "models/Decoded.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

struct MutualConnectionProfile
{
    QUuid id; // "profile_id"
    QString name;
    std::optional<QString> position;
    std::optional<QString> profileUrl;
    std::optional<QString> imageUrl;
    std::optional<QString> imageBucketUrl;
    QString extractedByUrl;

    static Decoded<MutualConnectionProfile> fromJson(const QJsonObject &row);
    // The picture: the bucket address, else the image address, repaired like every stored photo.
    QUrl photoUrl() const;

    friend bool operator==(const MutualConnectionProfile &a, const MutualConnectionProfile &b) { return a.id == b.id; }
};
