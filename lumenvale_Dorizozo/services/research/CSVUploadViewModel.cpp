/*
 * Connects a research screen to the shared queue store and to the progress of the current run.
 * Construction wires the store's signals through to this object's own, enters it in a list of live
 * instances and starts listening for browser log lines and the stop-everything notice. From then
 * on, store changes reach the screen as signals, and failed saves become error messages. A run is
 * left in one of two ways: dismissal, which lets a held run go on without its screen, or a stop,
 * which resets the queue and progress and releases the run once no child is left or expected.
 */
#include "services/research/CSVUploadViewModel.h"

#include "platform/CallStack.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/LogsViewModel.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/ResearchRunWords.h"
#include "services/session/SessionServices.h"

#include <QProcess>

#include <utility>

namespace {

// The list is created on first use and holds QPointers, so it neither owns its instances nor keeps
// them alive.
QList<QPointer<CSVUploadViewModel>> &csvUploadRegistry()
{
    static QList<QPointer<CSVUploadViewModel>> registry;
    return registry;
}

// Raised in registerInstance and lowered only in the destructor. A dismissed instance that still
// exists has left the registry but is still counted here, so the two numbers can differ.
qint64 csvUploadInstanceCount = 0;

QString csvUploadAddressOf(const void *object)
{
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(object), 0, 16);
}

// Tells three cases apart for the log: no selection object gives "nil", a selection without an
// item gives "SidebarSelection(none)", and otherwise the item's name is shown.
QString describeCsvUploadSelection(const QPointer<SidebarSelection> &selection)
{
    if (!selection)
        return QStringLiteral("nil");
    return selection->item() ? QStringLiteral("SidebarSelection(%1)").arg(selection->item()->name())
                             : QStringLiteral("SidebarSelection(none)");
}

} // namespace

CSVUploadViewModel::CSVUploadViewModel(QObject *parent)
    : CSVUploadViewModel(ResearchQueueStore::shared(), parent)
{
}

CSVUploadViewModel::CSVUploadViewModel(ResearchQueueStore &store, QObject *parent)
    : QObject(parent)
    , m_logger(LogsViewModel::bundleIdentifier(), QStringLiteral("CSVUpload"))
    , m_store(&store)
    , m_stateManager(&SessionServices::currentRuns().researchProgress())
{
    // Only the interval is set here; the constructor does not start the timer.
    m_messageTimer.setInterval(initializationMessageIntervalMs);
    // The flag check drops a tick that arrives while no initialization is under way, so the
    // message does not move on after a stop.
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        if (m_isInitializing)
            advanceInitializationMessage();
    });
    connect(&m_cooldownTimer, &QTimer::timeout, this, &CSVUploadViewModel::tickCooldown);
    // These connect signal to signal: a change made to the store by any other user of it reaches
    // this object's listeners without a handler in between. Only saveFinished runs code here,
    // because a failed save has to be turned into a message.
    connect(m_store, &ResearchQueueStore::changed, this, &CSVUploadViewModel::investorsChanged);
    connect(m_store, &ResearchQueueStore::combinedProfilesChanged, this, &CSVUploadViewModel::combinedProfilesChanged);
    connect(m_store, &ResearchQueueStore::loadingChanged, this, &CSVUploadViewModel::queueLoadingChanged);
    connect(m_store, &ResearchQueueStore::saveFinished, this, &CSVUploadViewModel::reportQueueSave);

    registerInstance();
    printConsoleLine(QStringLiteral("🔄 About to set up observers for instance #%1").arg(m_instanceId));
    setupObservers();
    printConsoleLine(QStringLiteral("✅ Observers setup complete for instance #%1").arg(m_instanceId));

    // The queue is the store's: nothing is read into a copy of our own, so nothing is written back.
    // A queue still being read is checked once it is in.
    if (isQueueLoading() || !investors().isEmpty()) {
        printConsoleLine(QStringLiteral("🔍 Scheduling Supabase check for instance #%1 with %2 investors")
                             .arg(m_instanceId)
                             .arg(investors().size()));
        checkExistingProfilesInBackend();
    }
}

CSVUploadViewModel::~CSVUploadViewModel()
{
    printConsoleLine(QStringLiteral("🗑️ Starting deinit for CSVUploadViewModel instance #%1").arg(m_instanceId));
    // A research child never outlives the view model that follows it, nor does its run's flag.
    endOwnChild();
    // The flag is cleared before endRun is called, so anything endRun sets off already finds this
    // object without a run, and the run is not ended twice.
    if (std::exchange(m_holdsActiveRun, false))
        SessionServices::currentRuns().endRun(this);
    QList<QPointer<CSVUploadViewModel>> &registry = csvUploadRegistry();
    const qsizetype remainingBefore = registry.size();
    // The QPointer still holds this address here, as QObject's own destructor clears it only
    // later. If prepareForDismissal has already taken the entry out, nothing matches and nothing
    // is removed.
    registry.removeIf([this](const QPointer<CSVUploadViewModel> &entry) { return entry.data() == this; });
    printConsoleLine(QStringLiteral("🗑️ Unregistered instance #%1 from active instances. Remaining active instances: %2")
                         .arg(m_instanceId)
                         .arg(remainingBefore - 1));
    --csvUploadInstanceCount;
    printConsoleLine(QStringLiteral("🗑️ Destroyed CSVUploadViewModel instance #%1. Remaining instances: %2")
                         .arg(m_instanceId)
                         .arg(csvUploadInstanceCount));
}

// Hands out a copy of the list. An instance destroyed afterwards turns null in that copy, so
// callers must check each entry before using it.
QList<QPointer<CSVUploadViewModel>> CSVUploadViewModel::activeInstances()
{
    return csvUploadRegistry();
}

qint64 CSVUploadViewModel::instanceCount()
{
    return csvUploadInstanceCount;
}

// Drops the null entries only. The instance count is left alone, since the destructor keeps it.
void CSVUploadViewModel::cleanupInvalidInstances()
{
    const qsizetype dropped = csvUploadRegistry().removeIf([](const QPointer<CSVUploadViewModel> &entry) { return entry.isNull(); });
    if (dropped > 0)
        printConsoleLine(QStringLiteral("🧹 Cleaned up %1 invalid CSVUploadViewModel instances").arg(dropped));
}

// Built once on first use and returned by reference, so the list stays valid between timer ticks.
const QStringList &CSVUploadViewModel::initializationMessages()
{
    static const QStringList messages = {
        QStringLiteral("🤖 Running AI core systems..."),
        QStringLiteral("🔐 Establishing secure OAuth authentication channels..."),
        QStringLiteral("🌐 Configuring chromium-based browser instance..."),
        QStringLiteral("🧠 Loading neural network models..."),
        QStringLiteral("🎯 Calibrating computer vision algorithms..."),
        QStringLiteral("🔄 Initializing parallel processing pipelines..."),
        QStringLiteral("📡 Establishing connection to backend..."),
        QStringLiteral("🔍 Loading natural language processing models..."),
        QStringLiteral("⚡️ Optimizing memory allocation for batch processing..."),
        QStringLiteral("🎨 Initializing computer vision transformers..."),
        QStringLiteral("🔌 Configuring network request interceptors..."),
        QStringLiteral("🛡️ Setting up rate limiting and request throttling..."),
        QStringLiteral("💫 Preparing data transformation pipelines..."),
        QStringLiteral("🔮 Loading semantic analysis models..."),
        QStringLiteral("📊 Initializing data validation frameworks..."),
        QStringLiteral("🚀 Activating multi-threaded processing cores..."),
        QStringLiteral("🎭 Loading profile analysis algorithms..."),
        QStringLiteral("🌟 Synchronizing distributed systems..."),
        QStringLiteral("⚙️ Configuring automated browser navigation..."),
        QStringLiteral("✨ Finalizing..."),
    };
    return messages;
}

// Takes the id from the count before this instance is added: the first gets #0 and leaves the
// count at 1. With that one still alive, the next gets #1, the count becomes 2 and the warning
// branch runs.
void CSVUploadViewModel::registerInstance()
{
    cleanupInvalidInstances();
    m_instanceId = csvUploadInstanceCount++;
    csvUploadRegistry().append(QPointer<CSVUploadViewModel>(this));
    if (csvUploadInstanceCount < 2) {
        printConsoleLine(QStringLiteral("✅ Created CSVUploadViewModel instance #%1").arg(m_instanceId));
    } else {
        printConsoleLine(QStringLiteral("⚠️ WARNING: Multiple CSVUploadViewModel instances created. Current count: %1, This instance ID: %2")
                             .arg(csvUploadInstanceCount)
                             .arg(m_instanceId));
        printConsoleLine(QStringLiteral("⚠️ Active instances count: %1").arg(csvUploadRegistry().size()));
        // The call stack is collected only in this branch, to show who created the additional
        // instance.
        printConsoleLine(QStringLiteral("Stack trace: ") + CallStack::symbols().join(QLatin1Char('\n')));
    }
    printConsoleLine(QStringLiteral("📌 INSTANCE DETAILS: Memory address: ") + csvUploadAddressOf(this));
}

// Returns a reference into the store, so code that changes the queue while walking this list needs
// its own copy first.
const QList<InvestorData> &CSVUploadViewModel::investors() const
{
    return m_store->entries();
}

bool CSVUploadViewModel::isQueueLoading() const
{
    return m_store->isLoading();
}

const QList<CombinedProfileData> &CSVUploadViewModel::combinedProfiles() const
{
    return m_store->combinedProfiles();
}

QString CSVUploadViewModel::instanceTag() const
{
    return QStringLiteral("[Instance #%1]").arg(m_instanceId);
}

// Hiding the error leaves m_errorMessage as it was; reportQueueSave compares against that text
// later.
void CSVUploadViewModel::setShowError(bool show)
{
    m_showError = show;
    Q_EMIT errorChanged();
}

// The text is set before the flag because setShowError emits the signal: listeners then read the
// new message and the new flag together.
void CSVUploadViewModel::presentError(const QString &message)
{
    m_errorMessage = message;
    setShowError(true);
}

// Runs after each finished save of the store. A failure is shown and its sentence remembered; the
// next save that succeeds withdraws it. Successful saves with no remembered failure return without
// a word.
void CSVUploadViewModel::reportQueueSave()
{
    const std::optional<DefaultsSaveFailure> failure = m_store->saveFailure();
    if (failure) {
        m_saveFailureMessage = ResearchQueueStore::saveFailureSentence(*failure);
        presentError(m_saveFailureMessage);
        return;
    }
    if (m_saveFailureMessage.isEmpty())
        return;
    m_logger.notice(QStringLiteral("The research queue is saved again"));
    // The exchange empties the remembered sentence and compares its old value with the text on
    // display. If the save failure is still the current error, it is hidden; if another error has
    // replaced it since, that one stays visible.
    if (m_errorMessage == std::exchange(m_saveFailureMessage, {}))
        setShowError(false);
}

void CSVUploadViewModel::setShowOnboarding(bool show)
{
    m_showOnboarding = show;
    Q_EMIT importStateChanged();
}

void CSVUploadViewModel::setShowColumnSelectorPopup(bool show)
{
    m_showColumnSelectorPopup = show;
    Q_EMIT importStateChanged();
}

// Sets all three fields before emitting once, so a listener never sees new headers beside the
// previous file's URL.
void CSVUploadViewModel::setImportState(const QStringList &headers, const QUrl &fileURL, bool showSelector)
{
    m_csvHeaders = headers;
    m_pendingFileURL = fileURL;
    m_showColumnSelectorPopup = showSelector;
    Q_EMIT importStateChanged();
}

// Empty headers, an empty URL and a closed selector together mean that no import is pending.
void CSVUploadViewModel::cancelPendingImport()
{
    setImportState({}, QUrl(), false);
}

void CSVUploadViewModel::setCurrentBatchCount(qint64 count)
{
    m_currentBatchCount = count;
    Q_EMIT countersChanged();
}

void CSVUploadViewModel::setDailyProcessedCount(qint64 count)
{
    m_dailyProcessedCount = count;
    Q_EMIT countersChanged();
}

void CSVUploadViewModel::setContinueProcessing(bool continueAnyway)
{
    m_continueProcessing = continueAnyway;
    Q_EMIT countersChanged();
}

void CSVUploadViewModel::setupObservers()
{
    m_logger.info(QStringLiteral("🔄 Setting up observers for instance #%1").arg(m_instanceId));
    QPointer<CSVUploadViewModel> self(this);
    // The returned handle is kept so that cleanupObservers can remove this observer. The stop
    // observer below keeps none, which is why it stays registered after a cleanup.
    m_logObserver = NotificationCenter::shared().observe(QStringLiteral("BrowserLogUpdate"), this, [self](const QVariantMap &info) {
        if (self)
            self->handleBrowserLog(info);
    });
    m_logger.info(QStringLiteral("✅ Log observer setup complete for instance #%1").arg(m_instanceId));
    // Kept after dismissal too: a run that outlives its screen still stops with everyone else.
    NotificationCenter::shared().observe(QStringLiteral("StopAllProcessing"), this, [self](const QVariantMap &) {
        if (!self)
            return;
        self->m_logger.info(QStringLiteral("🛑 Instance #%1 received STOP ALL PROCESSING signal").arg(self->m_instanceId));
        printConsoleLine(QStringLiteral("🛑 EMERGENCY STOP: CSVUploadViewModel instance #%1 force stopping immediately").arg(self->m_instanceId));
        // Goes through requestStop rather than stopProcessing, so a run that has a record in the
        // run center is stopped by way of that record.
        self->requestStop();
    });
    m_logger.info(QStringLiteral("✅ Stop processing observer setup complete for instance #%1").arg(m_instanceId));
}

// Undoes the log observer, the message timer and the selection, but not the stop observer. It can
// be called again: the handle has been reset by then, so the second call only logs that there is
// nothing to remove.
void CSVUploadViewModel::cleanupObservers()
{
    const QString tag = instanceTag();
    printConsoleLine(QStringLiteral("🧹 %1 Manually cleaning up observers").arg(tag));
    if (m_logObserver) {
        printConsoleLine(QStringLiteral("🧹 %1 Removing log observer in cleanupObservers").arg(tag));
        NotificationCenter::shared().removeObserver(*m_logObserver);
        m_logObserver.reset();
        printConsoleLine(QStringLiteral("✅ %1 Log observer removed and set to nil").arg(tag));
    } else {
        printConsoleLine(QStringLiteral("ℹ️ %1 Log observer already nil in cleanupObservers").arg(tag));
    }
    if (m_messageTimer.isActive()) {
        printConsoleLine(QStringLiteral("🧹 %1 Invalidating message timer").arg(tag));
        m_messageTimer.stop();
        printConsoleLine(QStringLiteral("✅ %1 Message timer invalidated and set to nil").arg(tag));
    }
    printConsoleLine(QStringLiteral("🧹 %1 Breaking potential retain cycles").arg(tag));
    // Without a selection, navigateToShortlist takes its failure path and leaves the sidebar as it
    // is.
    m_selection = nullptr;
    printConsoleLine(QStringLiteral("✅ %1 Selection binding set to nil").arg(tag));
}

// With a run held, only the selection is dropped: the log observer must stay, because the run's
// progress lines arrive through it. Without one, observers, child, popup and run state are all
// taken down and the instance leaves the registry.
void CSVUploadViewModel::prepareForDismissal()
{
    const QString tag = instanceTag();
    if (m_holdsActiveRun) {
        // The run goes on without the screen, and the next screen attaches to it.
        printConsoleLine(QStringLiteral("ℹ️ %1 Screen gone while the run goes on; the run keeps the view model").arg(tag));
        m_selection = nullptr;
        return;
    }
    printConsoleLine(QStringLiteral("🧹 %1 Preparing for dismissal").arg(tag));
    // Read before cleanupObservers, which clears m_selection; taken later, the log line below
    // would always say "nil".
    const QString selectionBefore = describeCsvUploadSelection(m_selection);
    cleanupObservers();
    if (m_currentProcess) {
        printConsoleLine(QStringLiteral("🛑 %1 Terminating running process").arg(tag));
        endOwnChild();
        printConsoleLine(QStringLiteral("✅ %1 Current process set to nil").arg(tag));
    }
    setBatchLimitPopup(false, 0);
    m_runState = RunState::Idle;
    // A run of another view model (a shortlist batch, the workflow's) keeps its progress.
    SessionServices::currentRuns().resetResearchProgressIfIdle();
    printConsoleLine(QStringLiteral("✅ %1 State manager reset unless another run shows it").arg(tag));
    printConsoleLine(QStringLiteral("🔍 %1 Current selection binding: %2").arg(tag, selectionBefore));
    m_selection = nullptr;
    printConsoleLine(QStringLiteral("✅ %1 Selection binding set to nil").arg(tag));
    // Dismissal does not destroy the object, so it is taken off the list here instead of waiting
    // for the destructor.
    unregisterInstance();
    printConsoleLine(QStringLiteral("🗑️ %1 Removed from active instances").arg(tag));
}

void CSVUploadViewModel::unregisterInstance()
{
    csvUploadRegistry().removeIf([this](const QPointer<CSVUploadViewModel> &entry) { return entry.data() == this; });
}

// Turns an outcome into what the screen shows: Finished shows nothing, Stopped puts its message in
// the run summary, Failed wraps its message in a sentence and raises the error, and DailyLimit
// opens its popup without using the message. The switch has no default, so a new RunEnd value
// needs a case of its own here.
void CSVUploadViewModel::showKeptOutcome(const RunOutcome &outcome)
{
    switch (outcome.end) {
    case RunEnd::Finished:
        return;
    case RunEnd::Stopped:
        setRunSummary(outcome.message);
        return;
    case RunEnd::Failed:
        presentError(researchStoppedSentence(outcome.message));
        return;
    case RunEnd::DailyLimit:
        setDailyLimitWarningPopup(true);
        return;
    }
}

void CSVUploadViewModel::deleteAllInvestors()
{
    // Logged before the clearing, since both sizes are read from the store at that moment.
    m_logger.info(QStringLiteral("Deleting all %1 investors and %2 combined profiles.")
                      .arg(investors().size())
                      .arg(combinedProfiles().size()));
    m_store->clear();
    m_store->replaceCombinedProfiles({});
    AnalyticsService::shared().logEvent(QStringLiteral("csv_investors_deleted_all"));
}

// Removes the link from the queue and from the combined profiles. The profile rows are matched on
// the exact text, so a link written differently keeps its row.
void CSVUploadViewModel::deleteInvestor(const QString &linkedinLink)
{
    const qsizetype removed = m_store->remove(linkedinLink);
    m_store->updateCombinedProfiles([&linkedinLink](QList<CombinedProfileData> &rows) {
        rows.removeIf([&linkedinLink](const CombinedProfileData &row) { return row.linkedinUrl == linkedinLink; });
    });
    m_logger.info(QStringLiteral("Removed %1 queued entries of %2 from the list.").arg(removed).arg(linkedinLink));
}

// Resets the run's state, the progress and the queue first, then ends in one of three ways: a
// running child is handed to endChildOfStoppedRun, a child still expected makes the stop wait, and
// with neither the run is released at once.
void CSVUploadViewModel::stopProcessing()
{
    // A stop under way lets the run go once its child has exited; a second one changes nothing.
    if (m_stopAwaitsChild)
        return;
    // Makes failures already queued by handleProgressError out of date. One queued during run 4
    // carries the number 4; after this line the number is 5, so its check fails and the stop is
    // not turned into an error.
    ++m_runNumber;
    setContinueProcessing(false);
    m_messageTimer.stop();
    m_isInitializing = false;
    m_runState = RunState::Idle;
    setBatchLimitPopup(false, 0);
    setDailyLimitWarningPopup(false);
    // Another run's progress is its own: a stop of this instance says nothing there.
    if (mayWriteResearchProgress()) {
        m_stateManager->stopEstimatedProgress();
        m_stateManager->setEstimatedProgress(1.0);
        m_stateManager->setIsProcessing(false);
        m_stateManager->setCurrentPhase(QStringLiteral("Stopped"));
        m_stateManager->setProgressMessage(QStringLiteral("Processing stopped by user"));
        m_stateManager->setCurrentProgress(0.0);
        m_stateManager->setTotalProfiles(0);
        m_stateManager->setCurrentIndex(0);
    }
    // Only entries in Processing go back to Pending; those already Connected or in Error keep
    // their result.
    m_store->update([this](QList<InvestorData> &entries) {
        for (InvestorData &entry : entries) {
            if (entry.status != ConnectionStatus::Processing)
                continue;
            m_logger.info(QStringLiteral("Resetting investor with URL: %1 from processing to pending state after stopping").arg(entry.linkedinLink));
            entry.status = ConnectionStatus::Pending;
        }
    });
    m_logger.info(QStringLiteral("Processing stopped by user"));
    QPointer<CSVUploadViewModel> self(this);
    // Queued, so the line is added only after this method has returned to the event loop.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->addBrowserLog(QStringLiteral("Processing stopped by user"));
        },
        Qt::QueuedConnection);
    // Only the child this view model started ends; its end no longer counts as the batch's end.
    if (QProcess *child = m_currentProcess.data()) {
        // Once this is null, appliesProgressLine turns away the child's later lines. While
        // m_stoppedChild is set, isLineOfStoppedChild accepts them instead, so a profile completed
        // late is still counted.
        m_currentProcess = nullptr;
        // Cuts the child's signals to this object before the child is ended, so its exit does not
        // reach the handlers of a normal batch end.
        child->disconnect(this);
        endChildOfStoppedRun(child);
        return;
    }
    // A child still on its way (a launch, a browser restart's successor) ends as it comes: the
    // run holds its flag until then.
    if (m_holdsActiveRun && (m_restartExpected || isLaunchInFlight())) {
        // From here on, further calls return at the top of this method, and the run is
        // deliberately not released yet.
        m_stopAwaitsChild = true;
        return;
    }
    releaseRun(RunEnd::Stopped);
}

// Stops through the run center's record when it has one for this object, and calls stopProcessing
// directly otherwise.
void CSVUploadViewModel::requestStop()
{
    if (RunRecord *record = SessionServices::currentRuns().recordOf(this))
        record->requestStop();
    else
        stopProcessing();
}

// True for the holder of the run, and for everyone while no research is held. If A holds the run,
// A may write the shared progress and B may not; once it is released, both may.
bool CSVUploadViewModel::mayWriteResearchProgress() const
{
    return m_holdsActiveRun || !SessionServices::currentRuns().isResearchHeld();
}

// Needs a live selection: without one it logs the failure text and changes nothing, so the caller
// supplies the wording for both results.
void CSVUploadViewModel::navigateToShortlist(const QString &successText, const QString &failureText)
{
    if (!m_selection) {
        m_logger.error(failureText);
        printConsoleLine(failureText);
        return;
    }
    m_logger.info(successText);
    printConsoleLine(successText);
    // Compared by name before setItem below; after it the names would always match and the
    // finished outcome would never be kept for the shortlist.
    const SidebarItem shortlist(QStringLiteral("My Investor Shortlist"), QStringLiteral("table"), ScreenType::InvestorTableView);
    // Only a shortlist that opens takes the words: one shown already keeps its own.
    if (!m_selection->item() || m_selection->item()->name() != shortlist.name())
        SessionServices::currentRuns().keepOutcome(RunFlow::Shortlist, {RunEnd::Finished, ResearchRunWords::finishedOnShortlist(m_completedThisRun)});
    m_selection->setItem(shortlist);
}

