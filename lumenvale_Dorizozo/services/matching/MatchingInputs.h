// The two backend reads a match starts from: the founder's company data and the investor's
// experience summary. Neither fails towards the caller; a failure gives nothing.
#pragma once

#include "platform/backend/BackendClient.h"
#include "services/matching/MatchingRecords.h"

#include <QPointer>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

class MatchingInputs
{
public:
    static QCoro::Task<std::optional<ProfileData>> fetchProfileData(QPointer<BackendClient> client, QUuid userId);
    // The experience column as JSON text (a list or an object), or nothing.
    static QCoro::Task<std::optional<QString>> fetchSimplifiedExperiences(QPointer<BackendClient> client, QUuid investorId);

    // How the experience column's answer body becomes the text; prints with `prefix`.
    static std::optional<QString> experiencesFromBody(const QByteArray &body, const QString &prefix);
};
