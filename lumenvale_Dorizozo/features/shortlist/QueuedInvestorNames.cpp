/*
 * Turns queued profile links into the names shown for them. request() drops the links already
 * named or in flight, then either names the rest on the spot when nobody is signed in, or marks
 * them pending and starts lookUp(). That coroutine asks the directory once for the whole batch and
 * moves each link from m_pending to m_names, so a link sits in at most one of the two.
 * namesChanged() follows once per batch, after the names are stored.
 */
#include "features/shortlist/QueuedInvestorNames.h"

#include "features/shortlist/ProcessingSkeletonRow.h"
#include "models/JsonRowReader.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/infra/ConsoleLine.h"
#include "services/session/SessionServices.h"

#include <QJsonArray>

QueuedInvestorNames::QueuedInvestorNames(QObject *parent, QPointer<BackendClient> client)
    : QObject(parent)
    , m_client(std::move(client))
{
}

void QueuedInvestorNames::request(const QStringList &links)
{
    QStringList wanted;
    for (const QString &link : links) {
        if (!m_names.contains(link) && !m_pending.contains(link) && !wanted.contains(link))
            wanted.append(link);
    }
    if (wanted.isEmpty())
        return;
    if (!SessionServices::currentSession().isAuthenticated()) {
        for (const QString &link : std::as_const(wanted))
            m_names.insert(link, ProcessingSkeletonRow::displayName(link));
        Q_EMIT namesChanged();
        return;
    }
    // Marked before lookUp() starts, so a second request() made while the query runs skips these
    // links.
    for (const QString &link : std::as_const(wanted))
        m_pending.insert(link);
    lookUp(wanted);
}

// Takes the links by value: the coroutine resumes after request() has returned and its own list is
// gone.
QCoro::Task<> QueuedInvestorNames::lookUp(QStringList links)
{
    QPointer<QueuedInvestorNames> self(this);
    QList<FilterValue> variants;
    for (const QString &link : std::as_const(links)) {
        for (const QString &variant : ProcessingSkeletonRow::linkVariants(link))
            variants.append(variant);
    }
    BackendClient *client = m_client ? m_client.data() : SessionServices::currentSession().supabase();
    BackendQuery query = client->from(QStringLiteral("angel_investors"));
    query.select(QStringLiteral("name,linkedin")).inValues(QStringLiteral("linkedin"), variants).limit(variants.size());
    const BackendResult<QueryResponse> response = co_await query.execute();
    // The object may have been destroyed while the query ran; past this point its members are used
    // again.
    if (!self)
        co_return;
    QHash<QString, QString> namesByLinkedIn;
    if (response.ok()) {
        for (const QJsonValue &value : response->rows()) {
            JsonRowReader row(value.toObject());
            const std::optional<QString> name = row.optionalText(QStringLiteral("name"));
            const std::optional<QString> linkedin = row.optionalText(QStringLiteral("linkedin"));
            if (!row.failed() && name && linkedin && !namesByLinkedIn.contains(*linkedin))
                namesByLinkedIn.insert(*linkedin, *name);
        }
    } else {
        printConsoleLine(QStringLiteral("Error fetching investor name: ") + response.error().description());
    }
    for (const QString &link : std::as_const(links)) {
        QString found = ProcessingSkeletonRow::displayName(link);
        // The forms are tried in linkVariants() order and the first one the directory returned
        // decides; with none returned, or after a failed query, the name from the profile path
        // stands.
        for (const QString &variant : ProcessingSkeletonRow::linkVariants(link)) {
            if (namesByLinkedIn.contains(variant)) {
                found = namesByLinkedIn.value(variant);
                break;
            }
        }
        m_pending.remove(link);
        m_names.insert(link, found);
    }
    Q_EMIT namesChanged();
}
