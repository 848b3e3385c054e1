// The research status of a queued investor, stored as its raw text ("Pending", "Already
// Connected", ...).
#pragma once

#include <QString>

#include <optional>

enum class ConnectionStatus {
    Pending,
    Connected,
    SentRequest,
    CannotConnect,
    Error,
    Processing,
};

class ConnectionStatuses
{
public:
    static QString rawValue(ConnectionStatus status);
    // Only the six raw texts, compared as whole texts (case and spaces matter).
    static std::optional<ConnectionStatus> fromRawValue(const QString &text);
};
