// InvestorTableViewModel: the actions on rows: contact marking, research reruns, deletion by
// archiving, ticking, and switching the fit-score sort off.
#include "features/shortlist/InvestorTableViewModel.h"

#include "services/failure/FailureLog.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// Spells the contact flag as a word, so that two flags can fill %1 and %2 of one console line in a
// single arg() call.
QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Sends one update for one profile and returns no value on success, or the failure that stopped
// it. Contact marking and archiving both go through here. After the await it uses only the
// response, so a caller that goes on working with the view model has to check for itself that it
// still lives.
QCoro::Task<std::optional<Failure>> InvestorTableViewModel::writeProfileColumn(QString profileId, QJsonObject values)
{
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    if (!user)
        co_return notAuthenticated();
    BackendQuery query = client()->from(QStringLiteral("linkedin_profiles"));
    // The filter on user_id next to the id keeps the update to the signed-in founder's own rows.
    // Asking for the id back makes the answer list the rows that were changed, which the emptiness
    // check below relies on to tell a real update from one that matched nothing.
    query.update(values).eq(QStringLiteral("id"), profileId).eq(QStringLiteral("user_id"), user->id.toLower()).returning(QStringLiteral("id"));
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response.ok())
        co_return Failure::fromBackend(response.error());
    printConsoleLine(QStringLiteral("Update response: ") + QString::fromUtf8(response->body));
    // A write that matched no row of this founder changed nothing.
    if (response->rows().isEmpty())
        co_return Failure::because(Failure::Cause::NotFound, QStringLiteral("No investor row of this account was updated"));
    co_return std::nullopt;
}

// Reads the row under the founder's id first and writes only when that read succeeds, so a profile
// that cannot be read ends with the read's failure and no write. If the view model is gone after
// the read, it returns no failure although nothing was written; updateContactStatus therefore
// tests its own pointer before it looks at the result.
QCoro::Task<std::optional<Failure>> InvestorTableViewModel::writeContactStatus(QString profileId, bool contacted)
{
    QPointer<InvestorTableViewModel> self(this);
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    if (!user)
        co_return notAuthenticated();
    BackendQuery verify = client()->from(QStringLiteral("linkedin_profiles"));
    verify.select(QStringLiteral("id, contact")).eq(QStringLiteral("id"), profileId).eq(QStringLiteral("user_id"), user->id.toLower()).single();
    const BackendResult<QueryResponse> verified = co_await verify.execute();
    if (!verified.ok())
        co_return Failure::fromBackend(verified.error());
    printConsoleLine(QStringLiteral("Verify response: ") + QString::fromUtf8(verified->body));
    if (!self)
        co_return std::nullopt;
    const QJsonObject values{{QStringLiteral("contact"), contacted}};
    const std::optional<Failure> failure = co_await writeProfileColumn(profileId, values);
    co_return failure;
}

// Changes the flag in memory only; the backend write is writeContactStatus. The signal goes out
// only when a row with this id was found.
void InvestorTableViewModel::setReachedOut(const QString &profileId, bool reachedOut)
{
    // While a load is under way the new value is also noted under the profile id. This comes
    // before the search, so an id missing from the present list is noted too.
    if (m_loadProgress)
        m_editsWhileReading.reachedOut.insert(profileId, reachedOut);
    for (Investor &investor : m_investors) {
        if (investor.supabaseId() == profileId) {
            investor.reachedOut = reachedOut;
            Q_EMIT investorsChanged();
            return;
        }
    }
}

// Writes first and changes the list only after the write succeeded. On failure it puts the earlier
// value back, if the row was listed at the start, and reloads the list from the backend. A row
// that is not in the list after a successful write also leads to a reload.
QCoro::Task<> InvestorTableViewModel::updateContactStatus(QString profileId, bool contacted)
{
    QPointer<InvestorTableViewModel> self(this);
    AnalyticsService::shared().logEvent(QStringLiteral("investor_contact_status_changed"),
                                        {{QStringLiteral("profile_id"), profileId},
                                         {QStringLiteral("new_status"), contacted ? QStringLiteral("contacted") : QStringLiteral("not_contacted")}});
    const auto listed = std::find_if(m_investors.cbegin(), m_investors.cend(),
                                     [&](const Investor &investor) { return investor.supabaseId() == profileId; });
    // The old value is copied out before the wait, because the list may be changed or replaced
    // during it and the iterator would then point nowhere. It stays empty when the row is not
    // listed.
    const std::optional<bool> previous = listed == m_investors.cend() ? std::nullopt : std::optional<bool>(listed->reachedOut);
    const std::optional<Failure> failure = co_await writeContactStatus(profileId, contacted);
    if (!self)
        co_return;
    if (!failure) {
        printConsoleLine(QStringLiteral("Updating local state..."));
        // The list is searched again, since a load or a deletion may have changed it while the
        // write was waiting. The row can also have appeared only meanwhile, which is why the line
        // about the old value is printed just when there is one.
        const bool listedNow = std::any_of(m_investors.cbegin(), m_investors.cend(),
                                           [&](const Investor &investor) { return investor.supabaseId() == profileId; });
        if (listedNow) {
            if (previous)
                printConsoleLine(QStringLiteral("Updated reachedOut from %1 to %2").arg(flagText(*previous), flagText(contacted)));
            setReachedOut(profileId, contacted);
            co_return;
        }
        printConsoleLine(QStringLiteral("⚠️ Investor %1 not in the loaded list; reloading").arg(profileId));
        co_await loadInvestors();
        co_return;
    }
    AnalyticsService::shared().logEvent(QStringLiteral("investor_contact_status_error"), {{QStringLiteral("profile_id"), profileId}});
    printConsoleLine(QStringLiteral("\n=== Error in Contact Status Update ==="));
    FailureLog::print(QStringLiteral("Error updating contact status: "), *failure);
    // Going through setReachedOut also notes the old value for a load that is under way, just as a
    // successful change would be.
    if (previous) {
        printConsoleLine(QStringLiteral("Reverted reachedOut to %1").arg(flagText(*previous)));
        setReachedOut(profileId, *previous);
    }
    co_await loadInvestors();
}

// True only with at least one ticked row and no research held by a run. The header menu uses the
// same answer to enable its rerun entry.
bool InvestorTableViewModel::canRerunResearch() const
{
    return !m_selectedInvestors.isEmpty() && !SessionServices::currentRuns().isResearchHeld();
}

// Returns true only once the queue has accepted the links, and only then are the ticks cleared;
// after a refusal they stay, so the founder can try again. An empty selection is refused silently,
// while the other refusals set an error to show.
bool InvestorTableViewModel::rerunResearch(ProcessingQueueManager &queue)
{
    if (m_selectedInvestors.isEmpty())
        return false;
    // The selection is known not to be empty here, so a false answer can only mean that research
    // is held by another run.
    if (!canRerunResearch()) {
        m_logger.error(QStringLiteral("Failed to rerun research: another research run is in progress"));
        setError(CSVUploadViewModel::refusalWhileAnotherRuns());
        return false;
    }
    QStringList links;
    // Walking the list instead of the set of ticked ids gives the links in list order. Ticked rows
    // with a blank link are left out: with three ticked and one blank, two links are sent and the
    // log and analytics count two. Trimming serves the test only; the link itself is passed on as
    // it is.
    for (const Investor &investor : std::as_const(m_investors)) {
        if (m_selectedInvestors.contains(investor.supabaseId()) && !investor.linkedInUrl.trimmed().isEmpty())
            links.append(investor.linkedInUrl);
    }
    if (links.isEmpty()) {
        m_logger.error(QStringLiteral("No LinkedIn URLs found for selected investors"));
        setError(FailureWords::refusal("None of the ticked investors has a LinkedIn profile to research."));
        return false;
    }
    m_logger.info(QStringLiteral("Rerunning research for %1 selected investors").arg(links.size()));
    AnalyticsService::shared().logEvent(QStringLiteral("investor_research_rerun"), {{QStringLiteral("profile_count"), links.size()}});
    // The rerun is the queue's run from here: its limits, count, progress, Stop and outcome.
    if (!queue.startRerun(links)) {
        m_logger.error(QStringLiteral("Failed to rerun research: ") + queue.statusMessage());
        setError(queue.startRefusal());
        AnalyticsService::shared().logEvent(QStringLiteral("investor_research_rerun_failed"),
                                            {{QStringLiteral("error"), queue.statusMessage()}, {QStringLiteral("profile_count"), links.size()}});
        return false;
    }
    setSelectedInvestors({});
    return true;
}

// Archives the ticked rows one after another and then removes from memory those that were
// archived. A failure does not end the loop: if the second of three fails, the first and third
// still go and the second stays listed.
QCoro::Task<> InvestorTableViewModel::deleteSelectedInvestors()
{
    QPointer<InvestorTableViewModel> self(this);
    if (m_selectedInvestors.isEmpty())
        co_return;
    // The loop works on a copy because the selection can change during the waits. Sorting gives a
    // fixed order, which a QSet does not have.
    QStringList taken(m_selectedInvestors.cbegin(), m_selectedInvestors.cend());
    std::sort(taken.begin(), taken.end());
    QSet<QString> archived;
    const QJsonObject archiving{{QStringLiteral("archived"), true}};
    for (const QString &profileId : std::as_const(taken)) {
        const std::optional<Failure> failure = co_await writeProfileColumn(profileId, archiving);
        // The view model was destroyed during the write: the remaining rows are not archived, and
        // no member may be touched any more.
        if (!self)
            co_return;
        if (!failure) {
            archived.insert(profileId);
            AnalyticsService::shared().logEvent(QStringLiteral("investor_deleted"), {{QStringLiteral("profile_id"), profileId}});
            continue;
        }
        setError(FailureWords::say({.failed = QStringLiteral("The investor was not deleted"), .retry = QStringLiteral("delete it again")}, *failure));
        AnalyticsService::shared().logEvent(QStringLiteral("investor_deletion_failed"), {{QStringLiteral("profile_id"), profileId}});
    }
    // Only the archived rows go: a row whose update failed is still in the backend.
    const auto isArchived = [&](const Investor &investor) { return archived.contains(investor.supabaseId()); };
    m_investors.removeIf(isArchived);
    // A load under way is told which ids were archived, as setReachedOut does for contact edits.
    if (m_loadProgress)
        m_editsWhileReading.archived.unite(archived);
    m_temporaryProfileNotFoundEntries.removeIf(isArchived);
    m_selectedInvestors.clear();
    Q_EMIT investorsChanged();
    Q_EMIT placeholdersChanged();
    Q_EMIT selectionChanged();
}

// QSet::remove returns true if the id was there, so one call both tests and unticks; only an id
// that was not ticked gets inserted.
void InvestorTableViewModel::toggleSelection(const QString &profileId)
{
    if (!m_selectedInvestors.remove(profileId))
        m_selectedInvestors.insert(profileId);
    Q_EMIT selectionChanged();
}

// Replaces the selection instead of adding to it: a ticked row that is not among the shown ones
// loses its tick.
void InvestorTableViewModel::selectAll(const QList<Investor> &shown)
{
    QSet<QString> ids;
    for (const Investor &row : shown)
        ids.insert(row.supabaseId());
    setSelectedInvestors(ids);
}

void InvestorTableViewModel::deselectAll()
{
    setSelectedInvestors({});
}

// The sort flag, sort order, threshold and filter mode are held separately, so all four are reset
// to leave neither a sort nor a filter behind.
void InvestorTableViewModel::resetScoreFilter()
{
    setIsScoreSortActive(false);
    setScoreSortOrder(ScoreSortOrder::None);
    setScoreFilterThreshold(std::nullopt);
    setScoreFilterMode(ScoreFilterMode::None);
}
