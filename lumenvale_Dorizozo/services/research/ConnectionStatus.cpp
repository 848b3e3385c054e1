/*
 * Maps each status to its stored text and back through one table, so the two directions agree.
 */
#include "services/research/ConnectionStatus.h"

#include <array>
#include <utility>

namespace {

// A new status needs a row here and a higher count. A count above the number of rows leaves an
// extra Pending entry with a null text.
const std::array<std::pair<ConnectionStatus, const char *>, 6> connectionStatusTexts = {{
    {ConnectionStatus::Pending, "Pending"},
    {ConnectionStatus::Connected, "Already Connected"},
    {ConnectionStatus::SentRequest, "Request Sent"},
    {ConnectionStatus::CannotConnect, "Cannot Connect"},
    {ConnectionStatus::Error, "Error"},
    {ConnectionStatus::Processing, "Processing"},
}};

} // namespace

QString ConnectionStatuses::rawValue(ConnectionStatus status)
{
    for (const auto &[candidate, text] : connectionStatusTexts) {
        if (candidate == status)
            return QString::fromLatin1(text);
    }
    // Reached only by a value with no row in the table.
    return {};
}

std::optional<ConnectionStatus> ConnectionStatuses::fromRawValue(const QString &text)
{
    for (const auto &[status, raw] : connectionStatusTexts) {
        if (text == QLatin1String(raw))
            return status;
    }
    return std::nullopt;
}
