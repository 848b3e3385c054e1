/*
 * Converts between stored values and the board's types: outreach types to and from their text,
 * status rows into records, and loose JSON values into kinds. The kinds serve the contact mark,
 * which accepts several notations of yes.
 */
#include "features/outreach/OutreachBoardRecords.h"

#include "models/JsonRowReader.h"

#include <cmath>
#include <limits>

namespace OutreachTypes {

QString rawValue(OutreachType type)
{
    return type == OutreachType::Warm ? QStringLiteral("Warm Outreach") : QStringLiteral("Cold Outreach");
}

std::optional<OutreachType> fromRawValue(const QString &text)
{
    // The text must match exactly, letter case included. The search runs over allCases, so a type
    // left out there could not be read back.
    for (OutreachType type : allCases()) {
        if (rawValue(type) == text)
            return type;
    }
    return std::nullopt;
}

QList<OutreachType> allCases()
{
    return {OutreachType::Cold, OutreachType::Warm};
}

} // namespace OutreachTypes

Decoded<ProfileStatus> ProfileStatus::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ProfileStatus status;
    status.profile_url = reader.requiredText(QStringLiteral("profile_url"));
    status.short_reason = reader.optionalText(QStringLiteral("short_reason"));
    status.outreach_status = reader.optionalText(QStringLiteral("outreach_status"));
    status.Last_message_status = reader.optionalText(QStringLiteral("Last_message_status"));
    if (reader.failed())
        return reader.error();
    return status;
}

bool ProfileStatus::isFinished() const
{
    // A reason of spaces alone counts as none.
    return short_reason && !short_reason->trimmed().isEmpty();
}

namespace JsonKinds {

JsonKind kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return JsonKind::Flag;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // The limit rounds up to 2^63 as a double, so the strict comparison keeps out numbers too
        // large for qint64. Thus 3.0 is whole, while 3.5 and 1e19 are decimal.
        const bool whole = std::isfinite(number) && std::trunc(number) == number
                           && std::abs(number) < static_cast<double>(std::numeric_limits<qint64>::max());
        return whole ? JsonKind::WholeNumber : JsonKind::DecimalNumber;
    }
    case QJsonValue::String:
        return JsonKind::Text;
    case QJsonValue::Array:
        return JsonKind::List;
    case QJsonValue::Object:
        return JsonKind::Object;
    case QJsonValue::Null:
    // A missing key and a stored null are treated alike.
    case QJsonValue::Undefined:
        break;
    }
    return JsonKind::Null;
}

bool isContactMark(const QJsonValue &value)
{
    switch (kindOf(value)) {
    case JsonKind::Flag:
        return value.toBool();
    case JsonKind::WholeNumber:
        // Only 1 counts, also when written 1.0; 0 and 2 do not.
        return value.toInteger() == 1;
    case JsonKind::Text: {
        // Letter case is ignored but spaces are not: "TRUE" counts, " true" does not.
        const QString text = value.toString().toLower();
        return text == u"true" || text == u"t" || text == u"1";
    }
    case JsonKind::Null:
    case JsonKind::DecimalNumber:
    case JsonKind::List:
    case JsonKind::Object:
        break;
    }
    return false;
}

} // namespace JsonKinds
