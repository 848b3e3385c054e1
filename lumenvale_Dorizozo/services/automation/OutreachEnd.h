// How the screens read the end of a connection-request run: the bridge's report of a script that
// died carries "success" false and the reason; the script's own summary carries "success", false
// with the reason when no request went out.
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The founder's message for a run that ended early or sent nothing, or nothing when the run
// finished. The reason of an early end is the bridge's, for the log; the founder reads what it
// means for the investors. A run that sent nothing says why in the script's own words.
inline std::optional<QString> outreachEndedEarlyMessage(const QVariantMap &info)
{
    const QVariant success = info.value(QStringLiteral("success"));
    if (!success.isValid() || success.toBool())
        return std::nullopt;
    const QString reason = info.value(QStringLiteral("error")).toString();
    // The script's own summary: it ran to its end without sending anything.
    if (info.contains(QStringLiteral("total_processed")))
        return QStringLiteral("No connection request was sent: %1").arg(reason);
    return QStringLiteral("Outreach stopped before it finished. Investors already contacted keep their status; start outreach again "
                          "to contact the others.");
}

// The founder's confirmation of a run that finished: how many requests went out, when the
// script's summary says so.
inline QString outreachFinishedMessage(const QVariantMap &info)
{
    const QVariant sent = info.value(QStringLiteral("total_successful"));
    if (!sent.isValid())
        return QStringLiteral("Outreach finished.");
    const qint64 count = sent.toLongLong();
    return count == 1 ? QStringLiteral("Outreach finished: 1 connection request sent.")
                      : QStringLiteral("Outreach finished: %1 connection requests sent.").arg(count);
}
