// ProcessingQueueManager's counts, its look-up of the researched links, the removal of those
// links from the stored queue and the start of a batch of the pending ones.
#include "services/research/ProcessingQueueManager.h"

#include "models/CountText.h"
#include "models/JsonRowReader.h"
#include "platform/BulkWorkPool.h"
#include "platform/DelayScale.h"
#include "platform/WorkerResult.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueLists.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/ResearchedProfileRows.h"
#include "services/session/SessionServices.h"

#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

using namespace std::chrono_literals;

namespace {

// At most the first three links as a list text, then "...".
QString firstQueueLinks(const QStringList &links)
{
    // Fewer than three links are fine, since mid() stops at the end of the list. The dots are
    // added in every case: no links give "[]..." and one link a gives "["a"]...", so they don't
    // tell that more follow.
    QStringList quoted;
    for (const QString &link : links.mid(0, 3))
        quoted.append(QLatin1Char('"') + link + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QStringLiteral("]...");
}

// Turns the answer of a query into typed rows. A failed query and rows that can't be decoded end
// the same way: nullopt, with the description in *error. On success *error is left as it was, so a
// caller has to test the result and not the text.
template<typename Row>
std::optional<QList<Row>> decodeQueueRows(const BackendResult<QJsonArray> &rows, QString *error)
{
    if (!rows) {
        *error = rows.error().description();
        return std::nullopt;
    }
    Decoded<QList<Row>> decoded = decodeRowArray<Row>(rows.value(), &Row::fromJson);
    if (!decoded) {
        *error = decoded.error().description();
        return std::nullopt;
    }
    return std::move(decoded).value();
}

// The links of one query's rows, or why its rows could not be read. Made on a worker, where the
// rows are also freed: for a long shortlist, decoding them held the window for a quarter second.
struct QueueRowLinks
{
    // Set whenever the rows could be read, even if they hold no link. An empty set therefore means
    // "nothing found", while nullopt means "not known", with the reason in error; callers must
    // keep the two apart.
    std::optional<QSet<QString>> links;
    QString error;
};

// The worker's part of a look-up: decodes the rows, lets linksOf pick the links and gathers them
// in a set, so a link on several rows counts once. The rows are taken by value, which gives the
// worker its own object to read and to free.
template<typename Row>
QueueRowLinks linksOfQueueRows(BackendResult<QJsonArray> rows, QStringList (*linksOf)(const QList<Row> &))
{
    QueueRowLinks result;
    const std::optional<QList<Row>> decoded = decodeQueueRows<Row>(rows, &result.error);
    if (decoded) {
        const QStringList links = linksOf(*decoded);
        result.links = QSet<QString>(links.cbegin(), links.cend());
    }
    return result;
}

// Runs linksOfQueueRows on the bulk pool and resumes the caller with its result. The rows are a
// value parameter because a reference could dangle once the coroutine is suspended; linksOf is a
// plain function pointer, so the worker reaches no manager state.
template<typename Row>
QCoro::Task<QueueRowLinks> linksOfQueueRowsInBackground(BackendResult<QJsonArray> rows, QStringList (*linksOf)(const QList<Row> &))
{
    co_return co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &linksOfQueueRows<Row>, std::move(rows), linksOf));
}

// A queue this long is listed for its batch on a worker.
constexpr qsizetype batchListWorkerSize = 2000;

// The batch's own entries: the different links of the queue not researched yet, in queue order,
// each a new pending entry. Touches nothing but its arguments, so it runs on a worker.
QList<InvestorData> batchEntriesOf(const QList<InvestorData> &queue, const ResearchQueueIndex &index, const QSet<QString> &processed)
{
    QList<InvestorData> entries;
    QSet<QString> listed;
    for (const InvestorData &entry : queue) {
        // The two tests compare different forms. processed is searched by the normalized key that
        // the index gives for the link, whereas listed compares the link text as it stands in the
        // queue. With B processed, a queue of A, B, A, C gives A, C. The index isn't asked at all
        // while nothing is processed.
        if ((!processed.isEmpty() && processed.contains(index.keysOf(entry.linkedinLink).normalized)) || listed.contains(entry.linkedinLink))
            continue;
        listed.insert(entry.linkedinLink);
        entries.append(InvestorData::pending(entry.linkedinLink));
    }
    return entries;
}

// The links of the first three entries, for the console.
QStringList firstLinksOf(const QList<InvestorData> &entries)
{
    QStringList links;
    for (const InvestorData &entry : entries.mid(0, 3))
        links.append(entry.linkedinLink);
    return links;
}

} // namespace

// Starting a timer that already runs restarts its interval, so this can be called again after a
// stop phase without a check. Each tick leads to refreshProcessedCount(), unless a refresh is
// still waiting.
void ProcessingQueueManager::startSyncTimer()
{
    m_syncTimer.start(DelayScale::scaledMs(syncIntervalMs));
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Started sync timer (3 second intervals for real-time updates)"));
}

// Takes the links that the backend already knows as researched out of the stored queue. It waits
// twice, for the queue to be loaded and for the backend's answer, and the manager may be destroyed
// during either wait, so self is tested before a member is touched again.
QCoro::Task<> ProcessingQueueManager::syncQueueWithDatabase()
{
    QPointer<ProcessingQueueManager> self(this);
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Starting queue synchronization..."));
    const bool loaded = co_await untilQueueLoaded();
    if (!self || !loaded)
        co_return;
    if (!m_store->hasStoredQueue()) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: No queue investors to sync"));
        co_return;
    }
    const std::optional<QSet<QString>> processed = co_await fetchProcessedInvestorURLs();
    if (!self)
        co_return;
    // A failed look-up and an empty answer both leave the queue untouched: links are removed only
    // on a positive answer from the backend.
    if (!processed || processed->isEmpty()) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: No investors to remove from queue"));
        co_return;
    }
    // Removed from the queue as it stands now: what another screen added meanwhile stays. A run
    // under way keeps counting them as processed.
    m_processedInvestors |= queuedOf(*processed);
    const qsizetype before = m_store->entries().size();
    // The processed links were matched against the queue above, before this removal. Afterwards
    // queuedOf() would no longer find them, and a running batch would lose them from its count.
    m_store->update([&processed](QList<InvestorData> &entries) { ResearchQueueLists::removeAlreadyProcessed(entries, *processed); });
    // The difference in length tells how many entries went: 10 before and 7 after gives 3. With
    // none gone, the counts need no update.
    const qsizetype removed = before - m_store->entries().size();
    if (removed < 1) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: No investors to remove from queue"));
        co_return;
    }
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Removed %1 already processed investors from queue").arg(removed));
    // Without a run, this recount drops the removed links from m_processedInvestors again; during
    // a run it keeps them, so the progress doesn't fall back.
    updateQueueCounts();
}

// Asks the backend twice, for profiles with a research reason and for profiles that were not
// found, and returns both sets joined. If either answer fails the result is nullopt, not a partial
// set. Only locals are used, so the coroutine needs no test of the manager after its waits; its
// caller does that.
QCoro::Task<std::optional<QSet<QString>>> ProcessingQueueManager::fetchProcessedInvestorURLs()
{
    AuthService &auth = AuthService::shared();
    const std::optional<BackendUser> user = auth.currentUser();
    QPointer<BackendClient> client = auth.supabase();
    if (!auth.isAuthenticated() || !user || !client) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: User not authenticated for sync check"));
        co_return std::nullopt;
    }
    const QString userId = user->id.toLower();

    BackendQuery researched = client->from(QStringLiteral("linkedin_profiles"));
    researched.select(QStringLiteral("profile_url, reason"))
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("archived"), false)
        .isNot(QStringLiteral("reason"), BackendFilter::IsValue::Null)
        .neq(QStringLiteral("reason"), QString())
        .order(QStringLiteral("id"));
    // Two waits in one statement: the inner one fetches the rows, the outer one has them decoded
    // on a worker. The template argument chooses the row type, which has to fit both the selected
    // columns and the function that picks the links.
    const QueueRowLinks researchedRows = co_await linksOfQueueRowsInBackground<ProcessedInvestorCheck>(co_await researched.selectAll(),
                                                                                                        &ResearchQueueLists::processedProfileURLs);
    // The client can disappear during the wait and is needed for the second query, so it is tested
    // here along with the links. After the second query it is no longer used, and the links alone
    // are tested.
    if (!researchedRows.links || !client) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Error checking processed investors: ") + researchedRows.error);
        co_return std::nullopt;
    }
    const QSet<QString> &researchedLinks = *researchedRows.links;

    // This query has no filter on the reason: it reads all unarchived profiles of the user, and
    // profileNotFoundURLs picks the ones not found from the decoded rows.
    BackendQuery all = client->from(QStringLiteral("linkedin_profiles"));
    all.select(QStringLiteral("profile_url, name, headline"))
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("archived"), false)
        .order(QStringLiteral("id"));
    const QueueRowLinks notFound =
        co_await linksOfQueueRowsInBackground<ProfileNotFoundCheck>(co_await all.selectAll(), &ResearchQueueLists::profileNotFoundURLs);
    if (!notFound.links) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Error checking processed investors: ") + notFound.error);
        co_return std::nullopt;
    }
    const QSet<QString> &notFoundLinks = *notFound.links;

    // A link in both sets counts once, so the total can be smaller than the sum: 5 researched and
    // 2 not found with one in common give 6.
    const QSet<QString> processed = researchedLinks | notFoundLinks;
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Found %1 processed investors with data + %2 profile not found entries = %3 total")
                         .arg(researchedLinks.size())
                         .arg(notFoundLinks.size())
                         .arg(processed.size()));
    co_return processed;
}

// Recounts the queue and chooses the status line, but starts nothing. While the queue loads, only
// the status changes; without a stored queue, the counts become zero and nothing is saved. The
// saved state is written only after a real count.
void ProcessingQueueManager::updateQueueCounts()
{
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: updateQueueCounts called"));
    // Nothing is counted (nor the counted links saved) from a queue still being read.
    if (m_store->isLoading()) {
        setStatus(ResearchQueueStore::loadingSentence);
        return;
    }
    const std::optional<QList<InvestorData>> queue = storedQueue();
    if (!queue) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: No longlist investors found in UserDefaults"));
        m_totalCount = 0;
        m_processedCount = 0;
        setStatus(QStringLiteral("Queue empty"));
        return;
    }
    // Out of the queue and no run under way: no longer counted.
    if (!m_isProcessing)
        m_processedInvestors = queuedOf(m_processedInvestors);
    // Counted after the set was trimmed above, since the pending, total and processed numbers all
    // depend on m_processedInvestors and have to describe the same moment.
    const qsizetype pending = pendingCount();
    m_totalCount = countedLinkCount();
    m_processedCount = m_processedInvestors.size();
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Updated counts - Total: %1, Processed: %2, Pending: %3")
                         .arg(m_totalCount)
                         .arg(m_processedCount)
                         .arg(pending));
    // Nothing pending outranks the other two cases, so a batch still under way and a kept batch
    // problem both give way to "All investors processed".
    if (pending == 0)
        setStatus(QStringLiteral("All investors processed"));
    else if (m_isProcessing)
        setStatus(runningStatus());
    else
        setStatus(idleStatus(pending));
    saveState();
}

QString ProcessingQueueManager::idleStatus(qsizetype pending) const
{
    // A refusal or bad end of the last batch stays on the line through every recount, until
    // startPipelineRun() clears it for the next one.
    if (!m_batchProblem.isEmpty())
        return m_batchProblem;
    return QStringLiteral("Ready to process %1").arg(CountText::of(pending, QStringLiteral("investor"), QStringLiteral("investors")));
}

// Starts a batch only after a row of tests: the queue is loaded, no stop is under way, auto-start
// is on, a queue is stored, no batch runs, some link is pending and no other run holds the
// research. Each failed test returns early, most of them with a status that fits.
QCoro::Task<> ProcessingQueueManager::updateQueueAndStartIfNeeded()
{
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: updateQueueAndStartIfNeeded called"));
    QPointer<ProcessingQueueManager> self(this);
    const bool loaded = co_await untilQueueLoaded();
    if (!self || !loaded)
        co_return;
    // The flag is lowered by m_syncRestartTimer, so a change of the queue shortly after a stop
    // doesn't start a new batch at once.
    if (m_isStopping) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Skipping update - currently stopping"));
        co_return;
    }
    // Counted before the test of auto-start, so the shown numbers are right even when nothing may
    // start.
    updateQueueCounts();
    if (!m_autoStartEnabled) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Auto-start disabled - waiting for manual start"));
        co_return;
    }
    const std::optional<QList<InvestorData>> queue = storedQueue();
    if (!queue) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: No longlist investors found in UserDefaults"));
        if (m_isProcessing) {
            setProcessing(false);
            setStatus(QStringLiteral("Queue empty"));
            clearState();
        }
        co_return;
    }
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Loaded %1 longlist investors from UserDefaults").arg(queue->size()));
    // Queue order: the batch researches the links as the user queued them.
    QList<InvestorData> pending;
    // A queue of 1999 entries is listed right here, one of 2000 on a worker. QtConcurrent::run
    // copies its arguments, so the worker reads its own queue, index and processed set while the
    // manager may change or be destroyed.
    if (queue->size() < batchListWorkerSize) {
        pending = batchEntriesOf(*queue, m_store->index(), m_processedInvestors);
    } else {
        pending = co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &batchEntriesOf, *queue, m_store->index(), m_processedInvestors));
        if (!self)
            co_return;
    }
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Pending URLs: ") + firstQueueLinks(firstLinksOf(pending)));

    // Tested after the possible wait for the worker, so a run that began during it is noticed and
    // no second batch is started beside it.
    if (m_isProcessing) {
        setStatus(runningStatus());
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Already processing, updated status"));
        saveState();
        co_return;
    }
    if (pending.isEmpty()) {
        setProcessing(false);
        setStatus(QStringLiteral("All investors processed"));
        // With the saved keys gone, a later restoreState() finds no processing flag and doesn't
        // speak of an interrupted run.
        clearState();
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: All investors completed"));
        co_return;
    }
    // Asked before the processing flag is raised and saved, so a refusal leaves no trace of a run
    // that didn't begin.
    if (SessionServices::currentRuns().isResearchHeld()) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: A research run is already active - no new batch"));
        // The refusal stays the status line until the next start, whatever the counts do meanwhile.
        m_batchProblem = CSVUploadViewModel::refusalWhileAnotherRuns();
        setStatus(m_batchProblem);
        co_return;
    }
    // The flag is saved before the batch starts: if the application ends in the middle, the next
    // restoreState() finds it and says that processing was interrupted.
    setProcessing(true);
    saveState();
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Starting new batch with %1 pending investors").arg(pending.size()));
    startBatch(pending);
}

void ProcessingQueueManager::startBatch(const QList<InvestorData> &entries)
{
    setStatus(QStringLiteral("Starting research agents..."));
    printConsoleLine(QStringLiteral("🤖 ProcessingQueueManager: Starting batch of %1 investors").arg(entries.size()));
    printConsoleLine(QStringLiteral("🤖 ProcessingQueueManager: Investors to process: ") + firstQueueLinks(firstLinksOf(entries)));
    // On a refusal startPipelineRun() has already lowered the flag and set the status. The timeout
    // check is scheduled only for a run that did begin.
    if (!startPipelineRun(entries, false))
        return;
    printConsoleLine(QStringLiteral("🤖 ProcessingQueueManager: Batch started successfully"));
    scheduleTimeoutCheck();
}

// Researches exactly the given links, whether or not they count as researched or stand in the
// queue. An empty list returns false and changes nothing; otherwise the result tells whether the
// run began.
bool ProcessingQueueManager::startRerun(const QStringList &links)
{
    if (links.isEmpty())
        return false;
    printConsoleLine(QStringLiteral("🤖 ProcessingQueueManager: Researching %1 investors again").arg(links.size()));
    setProcessing(true);
    setStatus(QStringLiteral("Starting research agents..."));
    QList<InvestorData> entries;
    for (const QString &link : links)
        entries.append(InvestorData::pending(link));
    return startPipelineRun(entries, true);
}

// Builds a view model over an in-memory list, starts it and returns whether its run began. The
// order of the steps matters: origin and research-again flag first, then the links, the bridge and
// the attachment, and the start last.
bool ProcessingQueueManager::startPipelineRun(const QList<InvestorData> &entries, bool researchAgain)
{
    m_currentBatchSize = entries.size();

    // The batch's view model works on its own copy of the links: the stored queue stays as it is.
    // Its run keeps it until it ends, whether or not this queue (and its screen) is still there.
    if (m_batchViewModel && !m_batchViewModel->isRunInProgress())
        m_batchViewModel->deleteLater();
    // Without this, idleStatus() would go on showing the problem of the batch before.
    m_batchProblem.clear();
    m_batchConfirmation.clear();
    // The user is read once and captured by value, so the batch stays with the account that
    // started it even if another one signs in during the run.
    const std::optional<QUuid> user = m_store->user();
    auto *batchStore = new ResearchQueueStore([user] { return user; }, nullptr, ResearchQueueStore::Lists::InMemory);
    auto *batch = new CSVUploadViewModel(*batchStore, this);
    // The view model needs the list in its constructor, so the list is made first, without a
    // parent, and handed over here. As a child it is deleted by the QObject base after the view
    // model's own destructor has run, so the reference stays valid until then.
    batchStore->setParent(batch);
    batch->setOrigin(CSVUploadViewModel::Origin::ShortlistQueue);
    batch->setResearchAgain(researchAgain);
    // Filled once the view model knows whether it researches again: a view model made over a
    // filled list settles it against the backend at once, which would drop a rerun's links.
    batchStore->replaceAll(entries);
    if (auto *bridge = qobject_cast<PythonBridgeService *>(m_bridge.data()))
        batch->setAutomationBridge(bridge);
    attachToBatch(batch);
    batch->startProcessing();
    // The start reports nothing back directly: the run counts as begun if it is in progress right
    // after the call. If it isn't, the view model's error message becomes the status.
    if (!batch->isRunInProgress()) {
        printConsoleLine(QStringLiteral("🤖 ProcessingQueueManager: The batch was refused: ") + batch->errorMessage());
        setProcessing(false);
        setStatus(batch->errorMessage());
        return false;
    }
    setStatus(runningStatus());
    return true;
}

// Pauses for half a second, scaled by DelayScale, before it looks at the queue. Auto-start is read
// after the pause, so a switch made meanwhile still counts. Both branches recount, the first one
// inside updateQueueAndStartIfNeeded().
QCoro::Task<> ProcessingQueueManager::handleInvestorAddedToLonglist()
{
    QPointer<ProcessingQueueManager> self(this);
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Handling investor added to longlist"));
    co_await DelayScale::sleep(500ms);
    if (!self)
        co_return;
    if (m_autoStartEnabled) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Auto-start enabled, will attempt to start processing"));
        co_await updateQueueAndStartIfNeeded();
    } else {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Auto-start disabled, only updating queue counts"));
        updateQueueCounts();
    }
}

// Looks for a batch of the shortlist's origin, whichever manager started it, and follows it. If
// none runs, a processing flag still set is lowered, as no batch stands behind it.
QCoro::Task<> ProcessingQueueManager::checkForExistingProcessing()
{
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Checking for existing processing..."));
    if (CSVUploadViewModel *batch = CSVUploadViewModel::runInProgress(CSVUploadViewModel::Origin::ShortlistQueue)) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: A batch is still running - following it"));
        attachToBatch(batch);
        // A stopped batch whose child still finishes its profile has no Stop left to give: the
        // line says it is stopping until its end says how it ended.
        m_isProcessing = !batch->isStopping();
        // With the processing flag down, updateQueueCounts() takes its line from idleStatus(),
        // which returns this text as long as links are pending.
        if (batch->isStopping())
            m_batchProblem = QStringLiteral("Stopping...");
        updateQueueCounts();
        co_return;
    }
    updateQueueCounts();
    if (!m_isProcessing) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: No active processing found, waiting for manual start"));
        co_return;
    }
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Found interrupted processing, but auto-start is disabled"));
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Setting isProcessing to false - user must manually restart"));
    setProcessing(false);
    // Set after the recount, which would otherwise replace this text with the ready line.
    setStatus(QStringLiteral("Processing was interrupted - click Start Processing to resume"));
    saveState();
}
