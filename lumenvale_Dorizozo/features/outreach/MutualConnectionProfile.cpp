/*
 * Decodes a mutual connection from its JSON row and picks the address of its picture.
 */
#include "features/outreach/MutualConnectionProfile.h"

#include "features/outreach/OutreachAddresses.h"
#include "models/JsonRowReader.h"

Decoded<MutualConnectionProfile> MutualConnectionProfile::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    MutualConnectionProfile profile;
    profile.id = reader.requiredUuid(QStringLiteral("profile_id"));
    profile.name = reader.requiredText(QStringLiteral("name"));
    profile.position = reader.optionalText(QStringLiteral("position"));
    profile.profileUrl = reader.optionalText(QStringLiteral("profile_url"));
    profile.imageUrl = reader.optionalText(QStringLiteral("image_url"));
    profile.imageBucketUrl = reader.optionalText(QStringLiteral("image_bucket_url"));
    profile.extractedByUrl = reader.requiredText(QStringLiteral("extracted_by_url"));
    // Checked once after all the reads, so a partly filled profile is not handed out.
    if (reader.failed())
        return reader.error();
    return profile;
}

QUrl MutualConnectionProfile::photoUrl() const
{
    // The image address steps in only when the bucket address has no value; one that is set but
    // empty still wins.
    return OutreachAddresses::storedPhoto(imageBucketUrl.value_or(imageUrl.value_or(QString())));
}
