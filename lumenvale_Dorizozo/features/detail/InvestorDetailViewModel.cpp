/*
 * Keeps the status and message texts of one sheet in step with one table row. Requests start from
 * ownRowQuery(), and the coroutines check after each wait that the view model still exists before
 * they touch a member. A status choice is queued, marked as busy, written and only then shown,
 * while a generation counter keeps an older refresh from overwriting it. Message saves follow the
 * same path but report through their returned outcome instead of a property. Both kinds of write
 * end by posting the change notification.
 */
#include "features/detail/InvestorDetailViewModel.h"

#include "features/detail/ContactStatus.h"
#include "models/PersonName.h"
#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "services/failure/FailureWords.h"
#include "services/infra/ConsoleLine.h"

#include <QPointer>

namespace {

const QString profilesTable = QStringLiteral("linkedin_profiles");
const QString statusColumn = QStringLiteral("outreach_status");

// The quotes keep an empty status visible in the log, as ''.
QString quotedStatus(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

// The status passed in with the investor is shown until a refresh or an update replaces it.
InvestorDetailViewModel::InvestorDetailViewModel(const Investor &investor, InvestorDetailContext context, QObject *parent)
    : QObject(parent)
    , m_investor(investor)
    , m_context(std::move(context))
    , m_contactStatus(investor.status)
{
    // Saves change this table and leave the fields of m_investor as they were, so read current
    // texts through message(). A column without an entry here would read as an empty string.
    m_messages = {
        {MessageColumn::ConnectionRequest, investor.linkedinConnectionMessage},
        {MessageColumn::LinkedInCold, investor.linkedinColdMessage},
        {MessageColumn::EmailCold, investor.emailColdMessage},
        {MessageColumn::LinkedInFollowup1, investor.linkedinFollowup1},
        {MessageColumn::EmailFollowup1, investor.emailFollowup1},
        {MessageColumn::LinkedInFollowup2, investor.linkedinFollowup2},
        {MessageColumn::EmailFollowup2, investor.emailFollowup2},
        {MessageColumn::LinkedInFollowup3, investor.linkedinFollowup3},
        {MessageColumn::EmailFollowup3, investor.emailFollowup3},
    };
    printConsoleLine(QStringLiteral("🔍 InvestorDetailView Init:"));
    printConsoleLine(QStringLiteral("   Investor Name: ") + investor.name);
    printConsoleLine(QStringLiteral("   Initial Status: ") + quotedStatus(investor.status));
    printConsoleLine(QStringLiteral("   Supabase ID: ") + investor.supabaseId());
    printConsoleLine(QStringLiteral("   Display Text: ") + quotedStatus(ContactStatus::statusDisplayText(investor.status)));
}

// Both filters must match, so an id that belongs to another user's row finds nothing. The result
// is also empty when the context has no way to ask for the user, or no client; callers treat all
// of these as not signed in.
std::optional<BackendQuery> InvestorDetailViewModel::ownRowQuery() const
{
    const std::optional<QUuid> user = m_context.currentUserId ? m_context.currentUserId() : std::nullopt;
    if (!user || !m_context.client)
        return std::nullopt;
    BackendQuery query(m_context.client, profilesTable);
    query.eq(QStringLiteral("id"), m_investor.supabaseId()).eq(QStringLiteral("user_id"), UuidText::lower(*user));
    return query;
}

void InvestorDetailViewModel::postDataChanged()
{
    // The id travels with the notification so that a receiver can tell which investor changed.
    NotificationCenter::shared().post(dataChangedNotification, {{QStringLiteral("investorId"), m_investor.supabaseId()}});
}

QCoro::Task<> InvestorDetailViewModel::refreshContactStatus()
{
    // The sheet can be closed while the request is under way, which deletes this object. The
    // guarded pointer turns null then, and the coroutine leaves before it uses a member.
    QPointer<InvestorDetailViewModel> self = this;
    std::optional<BackendQuery> query = ownRowQuery();
    if (!query) {
        printConsoleLine(QStringLiteral("❌ Error refreshing contact status: User not authenticated"));
        co_return;
    }
    // Remembered before the wait. If this is 0 and an update starts meanwhile, the counter becomes
    // 1 and the answer is dropped below.
    const int generation = m_statusGeneration;
    query->select(statusColumn).single();
    const BackendResult<QueryResponse> answer = co_await query->execute();
    if (!self)
        co_return;
    if (!answer.ok()) {
        printConsoleLine(QStringLiteral("❌ Error refreshing contact status: ") + answer.error().description());
        co_return;
    }
    // The busy flag covers what the counter cannot: a refresh that began during an update already
    // holds the new generation, yet its answer may predate the write.
    if (generation != m_statusGeneration || m_isUpdatingStatus)
        co_return;
    const QJsonValue stored = answer.value().object().value(statusColumn);
    // A null or otherwise non-text value leaves the shown status alone.
    if (!stored.isString())
        co_return;
    setContactStatus(stored.toString());
    printConsoleLine(QStringLiteral("🔄 Refreshed contactStatus from database: ") + quotedStatus(stored.toString()));
}

void InvestorDetailViewModel::selectContactStatus(const QString &status)
{
    printConsoleLine(QStringLiteral("🚀 Contact Status Update: Starting process..."));
    printConsoleLine(QStringLiteral("📊 Current Status: ") + quotedStatus(m_contactStatus) + QStringLiteral(" -> New Status: ") + quotedStatus(status));
    printConsoleLine(QStringLiteral("👤 Investor ID: ") + m_investor.supabaseId());
    printConsoleLine(QStringLiteral("🏛️ Investor Name: ") + m_investor.name);
    printConsoleLine(QStringLiteral("🔄 Using direct database value: ") + quotedStatus(status));
    // Queuing lets the caller's own event handling finish before the update starts. The status is
    // captured by value because the reference may be gone by then, and the call is discarded if
    // this object is destroyed first.
    QMetaObject::invokeMethod(this, [this, status] { updateContactStatus(status); }, Qt::QueuedConnection);
}

// The status is taken by value because a reference could dangle once the coroutine has suspended
// and its caller has moved on.
QCoro::Task<bool> InvestorDetailViewModel::updateContactStatus(QString status)
{
    QPointer<InvestorDetailViewModel> self = this;
    printConsoleLine(QStringLiteral("🔄 Setting isUpdatingStatus = true"));
    // Raised before the request goes out, so a refresh already waiting is outdated from this
    // moment, even if the update later fails.
    ++m_statusGeneration;
    setUpdatingStatus(true);
    printConsoleLine(QStringLiteral("📡 Making Supabase request to 'linkedin_profiles' table..."));
    printConsoleLine(QStringLiteral("📡 Updating column 'outreach_status' with value ") + quotedStatus(status));

    setStatusFailure({});
    // What the log keeps, and what the sheet tells the founder.
    QString failure;
    QString shownFailure;
    std::optional<BackendQuery> query = ownRowQuery();
    if (!query) {
        failure = QStringLiteral("User not authenticated");
        shownFailure = QStringLiteral("Status not changed: you are not signed in. Sign in again, then pick the status once more.");
    } else {
        // Asking for the id back makes the answer list the rows that were changed, which the check
        // for an empty list below depends on.
        query->update({{statusColumn, status}}).returning(QStringLiteral("id"));
        const BackendResult<QueryResponse> answer = co_await query->execute();
        if (!self)
            co_return false;
        if (!answer.ok()) {
            failure = answer.error().description();
            shownFailure = FailureWords::say({.failed = QStringLiteral("Status not changed"), .retry = QStringLiteral("pick the status once more")},
                                             Failure::fromBackend(answer.error()));
        } else if (answer.value().rows().isEmpty()) {
            // The request itself succeeded here, but no row matched both the investor's id and the
            // user.
            failure = QStringLiteral("No profile of yours has the id ") + m_investor.supabaseId();
            shownFailure = QStringLiteral("Status not changed: this investor is not in your list any more.");
        } else {
            printConsoleLine(QStringLiteral("📋 Supabase Response: ") + QString::fromUtf8(answer.value().body));
        }
    }
    // An empty failure text is what marks success. On failure m_contactStatus has not been
    // touched, so there is nothing to roll back.
    if (!failure.isEmpty()) {
        printConsoleLine(QStringLiteral("❌ Error updating contact status: ") + failure);
        printConsoleLine(QStringLiteral("❌ Error details: ") + failure);
        printConsoleLine(QStringLiteral("🔄 Setting isUpdatingStatus = false (due to error)"));
        setUpdatingStatus(false);
        setStatusFailure(shownFailure);
        co_return false;
    }

    printConsoleLine(QStringLiteral("✅ Supabase request completed successfully"));
    printConsoleLine(QStringLiteral("🔄 Updating local state..."));
    printConsoleLine(QStringLiteral("   Old contactStatus: ") + quotedStatus(m_contactStatus));
    // The new status is shown only after the backend has taken it, and before the notification, so
    // receivers that look here find the new value.
    setContactStatus(status);
    printConsoleLine(QStringLiteral("   New contactStatus: ") + quotedStatus(m_contactStatus));
    setUpdatingStatus(false);
    printConsoleLine(QStringLiteral("🔄 Setting isUpdatingStatus = false"));
    postDataChanged();
    printConsoleLine(QStringLiteral("📣 Posted notification: investorDataChanged for investor ") + m_investor.supabaseId());
    printConsoleLine(QStringLiteral("🎉 Successfully updated outreach_status to ") + quotedStatus(status) + QStringLiteral(" for investor ")
                     + m_investor.supabaseId());
    co_return true;
}

// The key depends only on the investor's id and the column, so reopening the sheet leads to the
// same place. An id of 42 with EmailCold gives "detail/message/42/email_cold_message". Both values
// go into one arg() call, so a percent sign in a name is not taken for a placeholder.
UnsavedWork::Place InvestorDetailViewModel::messagePlace(MessageColumn column, const QString &what) const
{
    return {.key = QStringLiteral("detail/message/%1/%2").arg(m_investor.supabaseId(), MessageColumns::columnName(column)),
            .caption = QStringLiteral("your %1 message to %2 in the investor details").arg(what, PersonName::shown(m_investor.name, m_investor.linkedInUrl))};
}

QCoro::Task<InvestorDetailViewModel::SaveOutcome> InvestorDetailViewModel::saveMessage(MessageColumn column, QString text)
{
    QPointer<InvestorDetailViewModel> self = this;
    const QString columnName = MessageColumns::columnName(column);
    SaveOutcome outcome;
    std::optional<BackendQuery> query = ownRowQuery();
    const FailureText notSaved{.failed = QStringLiteral("Not saved"), .retry = QStringLiteral("press Save again"), .kept = QStringLiteral("Your text is kept.")};
    if (!query) {
        outcome.failure = FailureWords::say(notSaved, Failure::because(Failure::Cause::SessionEnded, QStringLiteral("User not authenticated")));
    } else {
        // The column is requested back so that the sheet can show the text as the table holds it,
        // not merely as it was sent.
        query->update({{columnName, text}}).returning(columnName);
        const BackendResult<QueryResponse> answer = co_await query->execute();
        // The caller then receives an outcome with saved false and an empty failure, so it cannot
        // count on a sentence being there.
        if (!self)
            co_return outcome;
        if (!answer.ok())
            outcome.failure = FailureWords::say(notSaved, Failure::fromBackend(answer.error()));
        else if (answer.value().rows().isEmpty())
            outcome.failure = QStringLiteral("Not saved: this investor is not in your list any more.");
        else {
            printConsoleLine(QStringLiteral("Message update response: ") + QString::fromUtf8(answer.value().body));
            const QJsonValue stored = answer.value().rows().first().toObject().value(columnName);
            outcome.saved = true;
            // If the reply holds no text for the column, the text that was sent stands in for it.
            outcome.storedText = stored.isString() ? stored.toString() : text;
        }
    }
    if (!outcome.saved) {
        printConsoleLine(QStringLiteral("Error updating message: ") + outcome.failure);
        co_return outcome;
    }
    // The table is updated before the signal, so a slot that calls message() already gets the new
    // text.
    m_messages.insert(column, outcome.storedText);
    Q_EMIT messageChanged(column, outcome.storedText);
    postDataChanged();
    printConsoleLine(QStringLiteral("Successfully updated ") + columnName + QStringLiteral(" for investor ") + m_investor.supabaseId());
    co_return outcome;
}

void InvestorDetailViewModel::setContactStatus(const QString &status)
{
    // Without this check a refresh that confirms the current status would still signal a change.
    if (m_contactStatus == status)
        return;
    m_contactStatus = status;
    Q_EMIT contactStatusChanged(status);
}

void InvestorDetailViewModel::setStatusFailure(const QString &failure)
{
    // Clearing the failure at the start of an update therefore signals only if one was showing.
    if (m_statusFailure == failure)
        return;
    m_statusFailure = failure;
    Q_EMIT statusFailureChanged(failure);
}

void InvestorDetailViewModel::setUpdatingStatus(bool updating)
{
    if (m_isUpdatingStatus == updating)
        return;
    // The member changes before the signal, so a slot reading the property sees the new state.
    m_isUpdatingStatus = updating;
    Q_EMIT isUpdatingStatusChanged(updating);
}
