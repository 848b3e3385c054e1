/*
 * Loads the signed-in user's shortlist into memory and holds the state around it: selection, score
 * sorting and filter, placeholders and the import in progress. A load first decides whether to
 * filter by contact, then reads the rows page by page on a worker, then fetches the placeholder
 * entries, and publishes the result through signals. The first page is shown early unless it ends
 * the read, and the full result replaces it later. A load counter ties these coroutines together:
 * after an await, a load whose number is no longer current stops without publishing.
 */
#include "features/shortlist/InvestorTableViewModel.h"

#include "services/failure/FailureLog.h"
#include "models/JsonRowReader.h"
#include "models/SupabaseProfile.h"
#include "platform/BackgroundRelease.h"
#include "platform/BulkWorkPool.h"
#include "platform/WorkerResult.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/LogsViewModel.h"
#include "services/session/SessionServices.h"

#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

namespace {

// The fill constructor takes the count first, then the character: 59 double-line box characters
// that frame an error in the console.
const QString investorTableSeparator = QString(59, QChar(0x2550));

void printInvestorTableError(const Failure &failure)
{
    printConsoleLine(investorTableSeparator);
    FailureLog::print(QStringLiteral("❌ [INVESTOR TABLE] ERROR: "), failure);
    printConsoleLine(investorTableSeparator);
}

// Keeps the first row of each profile link, compared in lower case without surrounding spaces.
QList<SupabaseProfile> withoutRepeatedProfiles(const QList<SupabaseProfile> &rows)
{
    QSet<QString> seen;
    QList<SupabaseProfile> kept;
    kept.reserve(rows.size());
    for (const SupabaseProfile &row : rows) {
        // The key serves only for comparing; the row is kept with its link as stored. Rows whose
        // link is blank share one key, so only the first of them stays.
        const QString key = row.profile_url.toLower().trimmed();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(row);
    }
    return kept;
}

// Uses nothing but its argument, so it can run on a worker. The order of the rows is preserved.
QList<Investor> investorsOf(const QList<SupabaseProfile> &profiles)
{
    const QList<SupabaseProfile> kept = withoutRepeatedProfiles(profiles);
    QList<Investor> investors;
    investors.reserve(kept.size());
    for (const SupabaseProfile &profile : kept)
        investors.append(profile.toInvestor());
    return investors;
}

} // namespace

InvestorTableViewModel::InvestorTableViewModel(QObject *parent, QPointer<BackendClient> client)
    : QObject(parent)
    , m_client(std::move(client))
    , m_logger(LogsViewModel::bundleIdentifier(), QStringLiteral("InvestorTableViewModel"))
{
}

InvestorTableViewModel::~InvestorTableViewModel() = default;

// Looked up at each call: the client passed in wins while it exists, and once it is deleted the
// QPointer turns null and the current session's client is used.
BackendClient *InvestorTableViewModel::client() const
{
    return m_client ? m_client.data() : SessionServices::currentSession().supabase();
}

void InvestorTableViewModel::setSelectedInvestors(const QSet<QString> &ids)
{
    m_selectedInvestors = ids;
    Q_EMIT selectionChanged();
}

// The score setters share one signal and emit even for an unchanged value, so a listener cannot
// tell which setting moved and has to reread them.
void InvestorTableViewModel::setIsScoreSortActive(bool active)
{
    m_isScoreSortActive = active;
    Q_EMIT scoreSettingsChanged();
}

void InvestorTableViewModel::setScoreSortOrder(ScoreSortOrder order)
{
    m_scoreSortOrder = order;
    Q_EMIT scoreSettingsChanged();
}

void InvestorTableViewModel::setScoreFilterThreshold(std::optional<double> threshold)
{
    m_scoreFilterThreshold = threshold;
    Q_EMIT scoreSettingsChanged();
}

void InvestorTableViewModel::setScoreFilterMode(ScoreFilterMode mode)
{
    m_scoreFilterMode = mode;
    Q_EMIT scoreSettingsChanged();
}

void InvestorTableViewModel::setTemporaryProfileNotFoundEntries(const QList<Investor> &entries)
{
    m_temporaryProfileNotFoundEntries = entries;
    Q_EMIT placeholdersChanged();
}

void InvestorTableViewModel::setShowColumnSelectorPopup(bool show)
{
    if (m_showColumnSelectorPopup == show)
        return;
    m_showColumnSelectorPopup = show;
    Q_EMIT csvImportChanged();
}

// The three fields are set before the single signal, so a listener never sees new headers with an
// old notice. The code page is cleared when the notice carries none.
void InvestorTableViewModel::setCsvHeaders(const QStringList &headers, const CsvFileNotice &notice)
{
    m_csvHeaders = headers;
    m_csvFileNotice = notice;
    m_csvCodePage = notice.codePage ? notice.codePage->codePage : QString();
    Q_EMIT csvImportChanged();
}

void InvestorTableViewModel::setPendingFileURL(const std::optional<QUrl> &url)
{
    m_pendingFileURL = url;
    Q_EMIT csvImportChanged();
}

bool InvestorTableViewModel::isAllSelected(const QList<Investor> &shown) const
{
    // The empty check is needed because all_of is true for an empty range. Selected rows outside
    // the list don't matter: with A and B shown and A, B and C selected, the result is true.
    return !shown.isEmpty()
        && std::all_of(shown.cbegin(), shown.cend(), [this](const Investor &row) { return m_selectedInvestors.contains(row.supabaseId()); });
}

void InvestorTableViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

// This form goes to the console; notAuthenticatedError() gives the sentence kept in m_error.
Failure InvestorTableViewModel::notAuthenticated()
{
    return Failure::because(Failure::Cause::SessionEnded, QStringLiteral("User must be authenticated"));
}

FailureSentence InvestorTableViewModel::notAuthenticatedError()
{
    return FailureWords::notSignedIn(QStringLiteral("try again"), QStringLiteral("User must be authenticated."));
}

void InvestorTableViewModel::setError(const std::optional<FailureSentence> &error)
{
    m_error = error;
    Q_EMIT errorChanged();
}

QCoro::Task<> InvestorTableViewModel::loadInvestors()
{
    // The view model may be destroyed while the coroutine is suspended, so after each await self
    // is tested before any member is read.
    QPointer<InvestorTableViewModel> self(this);
    // The latest call wins. If load 1 is waiting when load 2 starts, the counter becomes 2, and
    // load 1 returns on resuming, leaving the loading flag for load 2 to clear.
    const int generation = ++m_loadGeneration;
    printConsoleLine(QStringLiteral("📊 [INVESTOR TABLE] Step 1: Starting loadInvestors()"));
    setIsLoading(true);
    setLoadProgress(std::nullopt);
    setError(std::nullopt);
    setSelectedInvestors({});

    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    if (!SessionServices::currentSession().isAuthenticated() || !user) {
        printInvestorTableError(notAuthenticated());
        setError(notAuthenticatedError());
        setTemporaryProfileNotFoundEntries({});
        setIsLoading(false);
        co_return;
    }
    const QString userId = user->id.toLower();
    const bool byContact = co_await filtersByContact(userId);
    if (!self || generation != m_loadGeneration)
        co_return;
    printConsoleLine(QStringLiteral("   - Filter by contacted: ") + (byContact ? QStringLiteral("true") : QStringLiteral("false")));
    const LoadedInvestors loaded = co_await fetchInvestors(userId, byContact, generation);
    if (!self || generation != m_loadGeneration)
        co_return;
    // Fetched before the failure is looked at, so the placeholders are updated even when the
    // investors could not be read.
    const std::optional<QList<Investor>> placeholders = co_await fetchProfileNotFoundEntries(userId);
    if (!self || generation != m_loadGeneration)
        co_return;
    // A failure leaves m_investors alone: it still holds the earlier rows, or the first page if
    // that was already shown.
    if (loaded.failure) {
        printInvestorTableError(*loaded.failure);
        setError(FailureWords::say({.retry = QStringLiteral("press Retry")}, *loaded.failure));
    } else {
        QList<Investor> investors = loaded.investors;
        // The rows may have been read before an edit made during the load, so the edits are
        // applied again before the list is published.
        m_editsWhileReading.applyTo(investors);
        // The rows replaced may be held by nothing else: they go on a worker.
        releaseInBackground(std::exchange(m_investors, std::move(investors)));
        Q_EMIT investorsChanged();
        printConsoleLine(QStringLiteral("✅ [INVESTOR TABLE] COMPLETE: %1 investors ready").arg(m_investors.size()));
    }
    m_editsWhileReading = {};
    setTemporaryProfileNotFoundEntries(placeholders.value_or(QList<Investor>()));
    setIsLoading(false);
    setLoadProgress(std::nullopt);
}

// True only when the results are ready and the customer type is null or empty. A failed query, a
// missing row or an unreadable one gives false, which loads the list without the contact filter.
// The id is taken by value so that the coroutine owns it across the await.
QCoro::Task<bool> InvestorTableViewModel::filtersByContact(QString userId)
{
    BackendQuery query = client()->from(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("type_of_customer, results_ready")).eq(QStringLiteral("user_id"), userId).limit(1);
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("⚠️ [INVESTOR TABLE] Could not fetch onboarding profile: ") + response.error().description());
        co_return false;
    }
    const QJsonArray rows = response->rows();
    if (rows.isEmpty())
        co_return false;
    JsonRowReader row(rows.first().toObject());
    const std::optional<QString> type = row.optionalText(QStringLiteral("type_of_customer"));
    const bool resultsReady = row.requiredFlag(QStringLiteral("results_ready"));
    if (row.failed())
        co_return false;
    co_return resultsReady && (!type || type->isEmpty());
}

QCoro::Task<InvestorTableViewModel::LoadedInvestors> InvestorTableViewModel::fetchInvestors(QString userId, bool byContact, int generation)
{
    BackendQuery query = client()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("archived"), false)
        .isNot(QStringLiteral("reason"), BackendFilter::IsValue::Null)
        .neq(QStringLiteral("reason"), QString())
        .exactCount();
    if (byContact)
        query.eq(QStringLiteral("contact"), true);
    // Each page is parsed and decoded on a worker, and the rows become investors there: done
    // here, a long shortlist held the window for seconds.
    auto profiles = std::make_shared<QList<SupabaseProfile>>();
    const BackendQuery::PageReader readPage = [profiles](const QJsonArray &rows) -> BackendResult<void> {
        Decoded<QList<SupabaseProfile>> page = decodeRowArray<SupabaseProfile>(rows, &SupabaseProfile::fromJson);
        // A page that does not decode hands its error back and adds none of its rows.
        if (!page)
            return BackendError::decoding(page.error().description());
        profiles->append(std::move(page).value());
        return {};
    };
    // Captures a QPointer rather than this, since a page may finish after the view model is gone.
    // The shared pointer keeps the collected rows alive for both callbacks.
    const BackendQuery::PageDone pageDone = [self = QPointer(this), profiles, generation](BackendQuery::PagesRead read) {
        return showPagesRead(self, profiles, read, generation);
    };
    // Oldest first, so that of repeated profiles the older row is kept.
    const BackendResult<void> read = co_await query.readAllByKeyOnWorker(PageOrder::by(QStringLiteral("created_at")), readPage, pageDone, pageSize);
    if (!read.ok())
        co_return LoadedInvestors{{}, Failure::fromBackend(read.error())};
    // Repeats are dropped over the whole list, since the same link may sit on different pages:
    // found on pages 1 and 3, the row of page 1 stays. After the paged read no member is touched
    // here, because the caller has yet to check that the view model and the load are still
    // current.
    QList<Investor> investors = co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &investorsOf, std::exchange(*profiles, {})));
    co_return LoadedInvestors{std::move(investors), std::nullopt};
}

QCoro::Task<> InvestorTableViewModel::showPagesRead(QPointer<InvestorTableViewModel> self, std::shared_ptr<const QList<SupabaseProfile>> profiles,
                                                    BackendQuery::PagesRead read, int generation)
{
    // The finished read needs no preview, as fetchInvestors() goes on to return the complete list.
    if (read.finished || !self || generation != self->m_loadGeneration)
        co_return;
    // Empty progress marks that no page has been shown in this load. With three pages, the first
    // fills the table and sets the progress, the second only moves the count, and the third, if it
    // ends the read, does neither.
    if (!self->m_loadProgress) {
        // No worker reads a page meanwhile: the next one waits for this to end.
        QList<Investor> first = co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &investorsOf, *profiles));
        // Checked again because the conversion was awaited, and a newer load may have started
        // meanwhile.
        if (!self || generation != self->m_loadGeneration)
            co_return;
        // The record starts anew with the rows now shown, so loadInvestors() replays only edits
        // noted from here on.
        self->m_editsWhileReading = {};
        releaseInBackground(std::exchange(self->m_investors, std::move(first)));
        Q_EMIT self->investorsChanged();
    }
    self->setLoadProgress(LoadProgress{read.rows, read.total});
}

void InvestorTableViewModel::setLoadProgress(const std::optional<LoadProgress> &progress)
{
    m_loadProgress = progress;
    Q_EMIT loadProgressChanged();
}

// Archived rows go first, so an investor both archived and marked as reached out is removed. For
// the rest, the recorded value overrides the one read, and ids not in the list are ignored.
void InvestorTableViewModel::EditsWhileReading::applyTo(QList<Investor> &investors) const
{
    if (reachedOut.isEmpty() && archived.isEmpty())
        return;
    investors.removeIf([this](const Investor &investor) { return archived.contains(investor.supabaseId()); });
    for (Investor &investor : investors) {
        if (const auto changed = reachedOut.constFind(investor.supabaseId()); changed != reachedOut.cend())
            investor.reachedOut = *changed;
    }
}
