/*
 * Words the end of a connection-request run from the map its script or the bridge reports. The
 * outcome first asks whether the run ended early or sent nothing; only if it did not is the
 * finished message built. Both messages read the same map and tolerate missing keys, and the
 * failed and skipped entries pass through one helper that condenses their reasons.
 */
#include "services/automation/OutreachEnd.h"

#include <QStringList>
#include <QVariantList>

namespace {

QString requestCount(qint64 count)
{
    return count == 1 ? QStringLiteral("1 connection request") : QStringLiteral("%1 connection requests").arg(count);
}

// The reasons of the failed or skipped requests in the script's words (under key): the one they
// share, or the first and how many others there were.
QString reasonsOf(const QVariantList &entries, const QString &key)
{
    // Blank reasons are passed over and repeated ones count once, in order of appearance:
    // "timeout", "limit", "timeout" gives "timeout (and 1 other reason)".
    QStringList reasons;
    for (const QVariant &entry : entries) {
        const QString reason = entry.toMap().value(key).toString().trimmed();
        if (!reason.isEmpty() && !reasons.contains(reason))
            reasons.append(reason);
    }
    if (reasons.isEmpty())
        return QStringLiteral("no reason was given");
    const qsizetype others = reasons.size() - 1;
    if (others == 0)
        return reasons.first();
    return QStringLiteral("%1 (and %2 other %3)").arg(reasons.first()).arg(others).arg(others == 1 ? QStringLiteral("reason") : QStringLiteral("reasons"));
}

} // namespace

std::optional<QString> outreachEndedEarlyMessage(const QVariantMap &info)
{
    // A map without "success" counts as finished; only an explicit false goes on to the failure
    // texts.
    const QVariant success = info.value(QStringLiteral("success"));
    if (!success.isValid() || success.toBool())
        return std::nullopt;
    // This reason reaches the founder only when "total_processed" shows that the script wrote its
    // summary; otherwise the general text below replaces it.
    const QString reason = info.value(QStringLiteral("error")).toString();
    // The script's own summary: it ran to its end without sending anything.
    if (info.contains(QStringLiteral("total_processed")))
        return QStringLiteral("No connection request was sent: %1").arg(reason);
    return QStringLiteral("Outreach stopped before it finished. Investors already contacted keep their status; start outreach again "
                          "to contact the others.");
}

QString outreachFinishedMessage(const QVariantMap &info)
{
    // A missing total differs from a total of 0: without the key no number is claimed.
    const QVariant sent = info.value(QStringLiteral("total_successful"));
    if (!sent.isValid())
        return QStringLiteral("Outreach finished.");
    const QVariantList failed = info.value(QStringLiteral("failed_profiles")).toList();
    const qint64 skipped = info.value(QStringLiteral("total_skipped")).toLongLong();
    const QString skipReasons = reasonsOf(info.value(QStringLiteral("skipped_profiles")).toList(), QStringLiteral("reason"));
    QString text;
    // A single failure is enough to take the other branch, which counts sent and failed requests
    // and leaves the skipped ones out. With 0 sent, none failed and 3 skipped, the text reads "as
    // all 3 investors were skipped" and the reasons.
    if (sent.toLongLong() == 0 && failed.isEmpty() && skipped > 0) {
        // Nothing went out, and nothing failed: the founder learns what the script found instead.
        text = QStringLiteral("Outreach finished: no connection request was sent, as %1 %2 skipped: %3")
                   .arg(skipped == 1 ? QStringLiteral("the one investor") : QStringLiteral("all %1 investors").arg(skipped),
                        skipped == 1 ? QStringLiteral("was") : QStringLiteral("were"), skipReasons);
    } else {
        // With 4 sent and 2 failed, both for "timeout", this gives "Outreach finished: 4
        // connection requests sent, 2 failed: timeout."
        text = QStringLiteral("Outreach finished: %1 sent").arg(requestCount(sent.toLongLong()));
        if (!failed.isEmpty())
            text += QStringLiteral(", %1 failed: %2").arg(failed.size()).arg(reasonsOf(failed, QStringLiteral("error")));
    }
    // A script's reason may already close with a full stop, which must not be doubled.
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

RunOutcome coldOutreachOutcome(const QVariantMap &info)
{
    if (const std::optional<QString> endedEarly = outreachEndedEarlyMessage(info))
        return {RunEnd::Failed, *endedEarly};
    return {RunEnd::Finished, outreachFinishedMessage(info)};
}
