// How the screens read the end of a connection-request run: the bridge's report of a script that
// died carries "success" false and the reason; a script's own summary never says "success".
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The founder's message for a run that ended early, or nothing when the run finished. The reason
// is the bridge's, for the log; the founder reads what it means for the investors.
inline std::optional<QString> outreachEndedEarlyMessage(const QVariantMap &info)
{
    const QVariant success = info.value(QStringLiteral("success"));
    if (!success.isValid() || success.toBool())
        return std::nullopt;
    return QStringLiteral("Outreach stopped before it finished. Investors already contacted keep their status; start outreach again "
                          "to contact the others.");
}
