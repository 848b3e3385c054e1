// The small values of the outreach board: its agent mode, the status row that the queue check
// reads, and the kind of a JSON value as its token gives it (with the popup's mark test).
#pragma once

#include "models/Decoded.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

enum class OutreachType { Cold, Warm };

namespace OutreachTypes {
QString rawValue(OutreachType type);
// Only the exact raw values "Cold Outreach" and "Warm Outreach".
std::optional<OutreachType> fromRawValue(const QString &text);
QList<OutreachType> allCases();
} // namespace OutreachTypes

// One row of the queue check: "profile_url, short_reason, outreach_status, Last_message_status".
struct ProfileStatus
{
    QString profile_url;
    std::optional<QString> short_reason;
    std::optional<QString> outreach_status;
    std::optional<QString> Last_message_status;

    static Decoded<ProfileStatus> fromJson(const QJsonObject &row);
    // A non-blank short reason.
    bool isFinished() const;
};

enum class JsonKind { Null, Flag, WholeNumber, DecimalNumber, Text, List, Object };

namespace JsonKinds {
// An integral number is a whole number; the reader keeps no other trace of how it was written.
JsonKind kindOf(const QJsonValue &value);
// The stored "contact" mark: true, the whole number 1, or the text "true", "t" or "1" in any case.
bool isContactMark(const QJsonValue &value);
} // namespace JsonKinds
