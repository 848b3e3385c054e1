/*
 * Holds what a screen shows of the research queue: the researched links, the counts, whether a
 * batch runs and the status line. Construction wires the timers, restores the account's state,
 * listens to the store and to notifications and starts the sync timer. Log and progress posts come
 * in through NotificationCenter, and edits of the queue lead to a deferred recount. The counts and
 * the list of open links all derive from m_processedInvestors, which must hold normalized links.
 * State is saved under keys of the signed-in user, so accounts don't mix.
 */
#include "services/research/ProcessingQueueManager.h"

#include "models/CountText.h"
#include "platform/BackgroundRelease.h"
#include "platform/DelayScale.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "services/automation/PythonBridgeService.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/research/ResearchFailures.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString queueFlagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ProcessingQueueManager::ProcessingQueueManager(QObject *parent)
    : ProcessingQueueManager(ResearchQueueStore::shared(), parent)
{
}

ProcessingQueueManager::ProcessingQueueManager(ResearchQueueStore &store, QObject *parent)
    : QObject(parent)
    , m_store(&store)
{
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Initializing..."));
    m_syncTimer.setInterval(DelayScale::scaledMs(syncIntervalMs));
    connect(&m_syncTimer, &QTimer::timeout, this, [this] {
        // A tick while a refresh still waits for the backend is skipped.
        if (!m_isRefreshing)
            refreshProcessedCount();
    });
    // Starting a running single-shot timer again postpones it, so a burst of refreshes ends in one
    // table reload.
    m_refreshDebounceTimer.setSingleShot(true);
    connect(&m_refreshDebounceTimer, &QTimer::timeout, this, [this] {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Executing debounced UI refresh"));
        postTableReload();
    });
    // Ends the stop phase: until this fires, updateQueueAndStartIfNeeded() returns early.
    m_syncRestartTimer.setSingleShot(true);
    connect(&m_syncRestartTimer, &QTimer::timeout, this, [this] {
        m_isStopping = false;
        startSyncTimer();
    });
    m_batchTimeoutTimer.setSingleShot(true);
    connect(&m_batchTimeoutTimer, &QTimer::timeout, this, &ProcessingQueueManager::checkAfterTimeout);
    // Runs before the connection below, whose handler compares against the m_stateOwnerKey that is
    // set here.
    restoreState();
    // Another account signs in: its own state, not the previous user's.
    connect(m_store, &ResearchQueueStore::changed, this, [this] {
        // The user's key tells a change of account from a mere edit of the queue; an edit must not
        // reset the state.
        if (m_store->userKey(isProcessingKey) != m_stateOwnerKey)
            restoreState();
    });
    // The queue read at a sign-in is in: it is counted now.
    connect(m_store, &ResearchQueueStore::loadingChanged, this, [this](bool loading) {
        // A running batch keeps its progress line while the queue loads; otherwise the loading
        // sentence is shown.
        if (!loading)
            updateQueueCounts();
        else if (!m_isProcessing)
            setStatus(ResearchQueueStore::loadingSentence);
    });
    setupObservers();
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Initialization complete"));
    startSyncTimer();
}

ProcessingQueueManager::~ProcessingQueueManager() = default;

bool ProcessingQueueManager::isQueueLoading() const
{
    return m_store->isLoading();
}

// Returns true at once for a loaded queue. On false the caller has to give up, and after either
// result it must test that the manager still exists, since this may have waited.
QCoro::Task<bool> ProcessingQueueManager::untilQueueLoaded()
{
    if (!m_store->isLoading())
        co_return true;
    setStatus(ResearchQueueStore::loadingSentence);
    co_return co_await ResearchQueueStore::untilLoaded(m_store);
}

void ProcessingQueueManager::setupObservers()
{
    QPointer<ProcessingQueueManager> self(this);
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(QStringLiteral("InvestorAddedToLonglist"), this, [self](const QVariantMap &) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Received InvestorAddedToLonglist notification"));
        // The returned task isn't awaited. A QCoro task starts at once and goes on by itself,
        // which is why the coroutine guards itself with a QPointer.
        if (self)
            self->handleInvestorAddedToLonglist();
    });
    center.observe(PythonBridgeService::BrowserLogUpdate, this, [self](const QVariantMap &info) {
        const QVariant log = info.value(QStringLiteral("log"));
        // Only a real string is accepted, not a value that could be converted to one, and posts of
        // other scripts are dropped.
        if (!self || log.typeId() != QMetaType::QString || !self->isResearchPost(info))
            return;
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Received log: ") + log.toString());
        self->handleLogMessage(log.toString());
    });
    center.observe(PythonBridgeService::AutomationProgress, this, [self](const QVariantMap &info) {
        const QVariant phase = info.value(QStringLiteral("phase"));
        const QVariant message = info.value(QStringLiteral("message"));
        if (!self || phase.typeId() != QMetaType::QString || message.typeId() != QMetaType::QString || !self->isResearchPost(info))
            return;
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Received AutomationProgress - Phase: %1, Message: %2").arg(phase.toString(), message.toString()));
        // A post without a url is still handled: a missing value becomes an empty string.
        self->handleAutomationProgress(phase.toString(), message.toString(), info.value(QStringLiteral("url")).toString());
    });
}

// A post that names no script counts as a research post; one that names a script must name the
// research script.
bool ProcessingQueueManager::isResearchPost(const QVariantMap &info) const
{
    const QString script = info.value(PythonBridgeService::ScriptKey).toString();
    return script.isEmpty() || script == PythonBridgeService::ResearchScript;
}

QString ProcessingQueueManager::userKey(const QString &baseKey) const
{
    return m_store->userKey(baseKey);
}

// Defers the update to a later turn of the event loop, so the caller finishes its change first.
// Calls aren't merged: each one queues its own update. The log line is printed when the update
// runs, and an empty one is left out.
void ProcessingQueueManager::scheduleQueueUpdate(const QString &logLine)
{
    QPointer<ProcessingQueueManager> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, logLine] {
            if (!self)
                return;
            if (!logLine.isEmpty())
                printConsoleLine(logLine);
            self->updateQueueAndStartIfNeeded();
        },
        Qt::QueuedConnection);
}

void ProcessingQueueManager::setAutomationBridge(PythonBridgeService *bridge)
{
    m_bridge = bridge;
}

// Not saved here but with the next saveState(). restoreState() switches auto-start off whatever
// was saved.
void ProcessingQueueManager::setAutoStartEnabled(bool enabled)
{
    m_autoStartEnabled = enabled;
    Q_EMIT stateChanged();
}

void ProcessingQueueManager::setStatus(const QString &message)
{
    m_statusMessage = message;
    Q_EMIT stateChanged();
}

// Changes only the flag in memory; a caller that wants it to last calls saveState() as well.
void ProcessingQueueManager::setProcessing(bool processing)
{
    m_isProcessing = processing;
    Q_EMIT stateChanged();
}

QString ProcessingQueueManager::runningStatus() const
{
    // The reason for a pause outranks the progress, which otherwise reads like "(3/10)" from the
    // last recount.
    if (m_batchViewModel && m_batchViewModel->isRunPaused())
        return m_batchViewModel->pauseStatus();
    return QStringLiteral("Research agents running... (%1/%2)").arg(m_processedCount).arg(m_totalCount);
}

// Takes the outcome of a shortlist run. A finished run with a message becomes the confirmation and
// gives nullopt, so restoreState() goes on to its other cases; the rest is returned for the status
// line.
std::optional<RunOutcome> ProcessingQueueManager::takeShortlistOutcome()
{
    std::optional<RunOutcome> outcome = SessionServices::currentRuns().takeOutcome(RunFlow::Shortlist);
    // The words of a long-list run that finished and brought the founder here: said as the
    // confirmation of a finished run, the queue's status staying what it is.
    if (outcome && outcome->end == RunEnd::Finished && !outcome->message.isEmpty()) {
        m_batchConfirmation = outcome->message;
        return std::nullopt;
    }
    return outcome;
}

// Loads the saved state of the current account, or zeros when nobody is signed in. The status
// comes from the first case that fits: a live batch, an outcome not yet told, an interrupted run,
// then the counts.
void ProcessingQueueManager::restoreState()
{
    m_stateOwnerKey = userKey(isProcessingKey);
    Defaults &defaults = Defaults::standard();
    const bool wasProcessing = !m_stateOwnerKey.isEmpty() && defaults.flag(m_stateOwnerKey);
    // The saved flag isn't taken over: processing becomes true again only if a live batch is found
    // below.
    m_isProcessing = false;
    m_totalCount = m_stateOwnerKey.isEmpty() ? 0 : defaults.integer(userKey(totalCountKey));
    m_autoStartEnabled = false;
    m_processedInvestors.clear();
    m_processedCount = 0;
    if (!m_stateOwnerKey.isEmpty()) {
        // Absent or malformed data gives a document that is no array, so the set stays empty;
        // entries that aren't strings are skipped.
        const QJsonDocument stored = QJsonDocument::fromJson(defaults.data(userKey(processedInvestorsKey)));
        if (stored.isArray()) {
            for (const QJsonValue &link : stored.array())
                if (link.isString())
                    m_processedInvestors.insert(link.toString());
            m_processedCount = m_processedInvestors.size();
        }
    }
    if (CSVUploadViewModel *batch = CSVUploadViewModel::runInProgress(CSVUploadViewModel::Origin::ShortlistQueue)) {
        // The batch of this session goes on: the screen shows it from its first picture.
        attachToBatch(batch);
        m_isProcessing = true;
        m_statusMessage = runningStatus();
    } else if (std::optional<RunOutcome> outcome = takeShortlistOutcome()) {
        // It ended while no shortlist was shown: how it ended is said now.
        m_statusMessage = outcomeStatus(*outcome);
        // A real text is also kept as the batch problem, so later recounts repeat it instead of
        // the ready line.
        if (m_statusMessage.isEmpty())
            m_statusMessage = QStringLiteral("Research finished while you were away");
        else
            m_batchProblem = m_statusMessage;
    } else if (wasProcessing) {
        m_statusMessage = QStringLiteral("Processing was interrupted - click Start Processing to resume");
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Found interrupted processing, but requiring manual restart"));
    } else if (m_processedCount >= m_totalCount) {
        m_statusMessage = QStringLiteral("Queue empty");
    } else {
        // With 12 saved as total and 5 links processed, this says 7.
        m_statusMessage = QStringLiteral("Ready to process %1").arg(CountText::of(m_totalCount - m_processedCount, QStringLiteral("investor"), QStringLiteral("investors")));
    }
    if (m_store->isLoading() && !m_isProcessing)
        m_statusMessage = ResearchQueueStore::loadingSentence;
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: State restored - wasProcessing: %1, autoStart: %2, requiresManualStart: true")
                         .arg(queueFlagText(wasProcessing), queueFlagText(m_autoStartEnabled)));
    Q_EMIT stateChanged();
}

// Writes nothing when signed out, as there is no user to file the state under.
void ProcessingQueueManager::saveState()
{
    if (!m_store->isSignedIn())
        return;
    Defaults &defaults = Defaults::standard();
    defaults.setFlag(userKey(isProcessingKey), m_isProcessing);
    defaults.setInteger(userKey(totalCountKey), m_totalCount);
    QJsonArray links;
    for (const QString &link : std::as_const(m_processedInvestors))
        links.append(link);
    defaults.setData(userKey(processedInvestorsKey), QJsonDocument(links).toJson(QJsonDocument::Compact));
    defaults.setFlag(userKey(autoStartEnabledKey), m_autoStartEnabled);
}

// Removes the four saved keys if signed in, and empties the set in memory in either case. The
// count members keep their values until the next recount.
void ProcessingQueueManager::clearState()
{
    if (m_store->isSignedIn()) {
        Defaults &defaults = Defaults::standard();
        for (const QString &key : {isProcessingKey, processedInvestorsKey, totalCountKey, autoStartEnabledKey})
            defaults.remove(userKey(key));
    }
    m_processedInvestors.clear();
}

std::optional<QList<InvestorData>> ProcessingQueueManager::storedQueue() const
{
    if (!m_store->hasStoredQueue())
        return std::nullopt;
    // QList shares its data until one side changes, so this copy is cheap and a later change of
    // the store doesn't reach it.
    return m_store->entries();
}

bool ProcessingQueueManager::isResearched(const InvestorData &entry) const
{
    // The same test as in batchEntriesOf(); the two have to agree, or a batch would take links
    // that the list shows as done.
    return !m_processedInvestors.isEmpty() && m_processedInvestors.contains(m_store->index().keysOf(entry.linkedinLink).normalized);
}

qsizetype ProcessingQueueManager::pendingCount() const
{
    return m_store->index().pendingCount(m_processedInvestors);
}

QSet<QString> ProcessingQueueManager::queuedOf(const QSet<QString> &links) const
{
    QSet<QString> queued;
    for (const QString &link : links)
        if (m_store->index().queuesLink(link))
            queued.insert(link);
    return queued;
}

// During a run, links already taken out of the queue still count. With 7 queued and 4 processed,
// one of them still queued, this gives 7 + 4 - 1 = 10.
qsizetype ProcessingQueueManager::countedLinkCount() const
{
    const qsizetype queued = m_store->index().linkCount();
    if (!m_isProcessing)
        return queued;
    return queued + m_processedInvestors.size() - queuedOf(m_processedInvestors).size();
}

std::optional<QString> ProcessingQueueManager::researchFailureOf(const QString &link) const
{
    return ResearchFailures::shared().reasonOf(m_store->user(), link);
}

QList<InvestorData> ProcessingQueueManager::queuedInvestors() const
{
    const QList<InvestorData> &queue = m_store->entries();
    // Nothing researched yet: the queue itself, shared rather than copied.
    if (m_processedInvestors.isEmpty())
        return queue;
    // The queue unchanged since, and the same researched links.
    if (m_lastQueued && m_lastQueued->queueRevision == m_store->revision() && m_lastQueued->processed == m_processedInvestors)
        return m_lastQueued->queued;
    QList<InvestorData> queued;
    for (const InvestorData &entry : queue)
        if (!isResearched(entry))
            queued.append(entry);
    // The old list is freed in the background, since releasing a long one here would hold up the
    // caller.
    if (m_lastQueued)
        releaseInBackground(std::move(*m_lastQueued));
    // Stored with the revision and the set it was made from: if either differs at the next call,
    // the list is built anew.
    m_lastQueued = QueuedList{m_store->revision(), m_processedInvestors, queued};
    return queued;
}

void ProcessingQueueManager::removeFromQueue(const QString &link)
{
    if (!m_store->hasStoredQueue())
        return;
    m_store->remove(link);
    scheduleQueueUpdate({});
}

// Removes the links not researched yet and keeps the researched ones, then stops the processing.
// With A researched and B and C open, A remains.
void ProcessingQueueManager::clearQueue()
{
    if (!m_store->hasStoredQueue())
        return;
    // The index is read as the queue stood before the change.
    m_store->index();
    m_store->update([this](QList<InvestorData> &entries) {
        entries.removeIf([this](const InvestorData &entry) { return !isResearched(entry); });
    });
    stopProcessing();
    scheduleQueueUpdate({});
}
