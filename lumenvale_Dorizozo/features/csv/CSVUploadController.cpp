// The CSV screen's view model, its lifecycle, imports, removals and footer.
#include "features/csv/CSVUploadController.h"

#include "models/CountText.h"
#include "models/ResearchLimits.h"
#include "models/SidebarSelection.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/automation/PythonChecker.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/LogsViewModel.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The default check: Python counts as installed as soon as a path to it is found. It runs nothing
// itself, and setPythonCheck() can replace it.
QCoro::Task<bool> csvUploadPythonInstalled()
{
    const std::optional<QString> path = co_await PythonChecker::shared().findPythonPathAsync();
    co_return path.has_value();
}

} // namespace

CSVUploadController::CSVUploadController(SidebarSelection *selection, QObject *parent)
    : QObject(parent)
    , m_logger(LogsViewModel::bundleIdentifier(), QStringLiteral("CSVUploadView"))
    , m_selection(selection)
    , m_pythonCheck(csvUploadPythonInstalled)
{
    // The view model comes first because watchPhase() connects to the manager that stateManager()
    // returns, and that choice depends on whether there is a view model.
    findOrCreateViewModel();
    watchPhase();
}

CSVUploadController::~CSVUploadController()
{
    removeObservers();
}

void CSVUploadController::findOrCreateViewModel()
{
    CSVUploadViewModel::cleanupInvalidInstances();
    // Only a view model of this screen's own flow: the queue's batches and the workflow's runs
    // have their own screens.
    const QList<QPointer<CSVUploadViewModel>> registered = CSVUploadViewModel::activeInstances();
    // The registry holds weak pointers, so an entry may be null by now and is tested before its
    // origin is read.
    const auto own = std::find_if(registered.cbegin(), registered.cend(), [](const QPointer<CSVUploadViewModel> &instance) {
        return instance && instance->origin() == CSVUploadViewModel::Origin::LongList;
    });
    if (own != registered.cend()) {
        m_viewModel = *own;
        // A run that outlived the screen that started it is kept by this screen once it ends.
        if (m_viewModel->isRunInProgress())
            m_viewModel->setKeeper(this);
    } else {
        // Parented to this controller, so it ends with it. A reused view model keeps its own
        // owner, which is why m_ownsViewModel stays false in the other branch.
        m_viewModel = new CSVUploadViewModel(this);
        m_ownsViewModel = true;
    }
    m_viewModel->setSelection(m_selection);
    // A run of the long list that ended while no long list was shown says how it ended now.
    if (!m_viewModel->isRunInProgress()) {
        // Asked only while no run is in progress: the outcome is taken out of the run centre, so
        // it is shown by the first idle screen that comes for it.
        if (const std::optional<RunOutcome> outcome = SessionServices::currentRuns().takeOutcome(RunFlow::LongList))
            m_viewModel->showKeptOutcome(*outcome);
    }
}

ProcessingStateManager &CSVUploadController::stateManager() const
{
    // m_viewModel is a weak pointer and a reused view model can go before this controller, so the
    // current runs' own research progress stands in and the reference is valid either way.
    return m_viewModel ? m_viewModel->stateManager() : SessionServices::currentRuns().researchProgress();
}

void CSVUploadController::setShowProfileQuestions(bool show)
{
    // The early return ends a loop: flagsChanged makes the view present or close its overlays, and
    // these report their state back to the same setters.
    if (show == m_showProfileQuestions)
        return;
    m_showProfileQuestions = show;
    Q_EMIT flagsChanged();
}

void CSVUploadController::setShowLoadingPopup(bool show)
{
    if (show == m_showLoadingPopup)
        return;
    m_showLoadingPopup = show;
    Q_EMIT flagsChanged();
}

void CSVUploadController::setShowPythonWarning(bool show)
{
    if (show == m_showPythonWarning)
        return;
    m_showPythonWarning = show;
    Q_EMIT flagsChanged();
}

bool CSVUploadController::showsResearchRun() const
{
    // Both are needed. The processing flag is already set while startResearchFlow() is still
    // checking and holds no run; the hold covers the gap between two parts of a run, when the flag
    // may be down.
    return stateManager().isProcessing() || SessionServices::currentRuns().isResearchHeld();
}

bool CSVUploadController::showsUploadArea() const
{
    // One condition picks between the two main areas. With an empty list and a workflow run under
    // way this is false, so the working area shows the run.
    return !showsResearchRun() && !isQueueLoading() && (!m_viewModel || m_viewModel->investors().isEmpty());
}

bool CSVUploadController::showsTopButtons() const
{
    // Not the opposite of showsUploadArea(): during a run with an empty list that is not loading,
    // both are false and only the working area is left.
    return m_viewModel && (isQueueLoading() || !m_viewModel->investors().isEmpty());
}

bool CSVUploadController::isQueueLoading() const
{
    return m_viewModel && m_viewModel->isQueueLoading();
}

void CSVUploadController::handleAppear()
{
    // Entering twice without leaving would register the observers and run the appearance tasks
    // again.
    if (m_isShown)
        return;
    m_isShown = true;
    setupObservers();
    // Not awaited: the task runs to its first suspension and goes on after handleAppear() has
    // returned.
    runAppearanceTasks();
    if (m_viewModel && !m_viewModel->selection())
        m_viewModel->setSelection(m_selection);
}

QCoro::Task<> CSVUploadController::runAppearanceTasks()
{
    // The view model may be destroyed during any of the waits, so it is held weakly and tested
    // after each one. Past the first wait the coroutine touches no member of the controller, which
    // may be gone too. The three steps run one after the other, the reset of the daily counter
    // before the backend's count is read.
    QPointer<CSVUploadViewModel> viewModel = m_viewModel;
    AnalyticsService::shared().logScreenView(QStringLiteral("CSVUpload"), QStringLiteral("CSVUploadView"));
    if (!viewModel)
        co_return;
    co_await viewModel->resetDailyCounterIfNeeded();
    if (!viewModel)
        co_return;
    co_await viewModel->checkExistingProfilesInBackend();
    if (!viewModel)
        co_return;
    co_await viewModel->syncDailyCountFromBackend();
}

void CSVUploadController::handleDisappear()
{
    // Leaving can be reported twice, by the view's hide event and again by its destructor; the
    // second call does nothing.
    if (!m_isShown)
        return;
    m_isShown = false;
    removeObservers();
    if (m_viewModel)
        m_viewModel->prepareForDismissal();
}

void CSVUploadController::setupObservers()
{
    // Clears earlier registrations first, so that a repeated call cannot leave an observer whose
    // id has been overwritten.
    removeObservers();
    NotificationCenter &center = NotificationCenter::shared();
    m_environmentObserver = center.observe(PythonBridgeService::PythonEnvironmentSetupComplete, this, [this](const QVariantMap &) {
        setShowLoadingPopup(false);
    });
    m_processingStartObserver = center.observe(QStringLiteral("ProcessingStarted"), this, [this](const QVariantMap &) { setShowLoadingPopup(false); });
}

void CSVUploadController::removeObservers()
{
    // Resetting each id after use makes this repeatable: handleDisappear() and the destructor both
    // call it.
    for (std::optional<int> *observer : {&m_environmentObserver, &m_processingStartObserver}) {
        if (*observer)
            NotificationCenter::shared().removeObserver(**observer);
        observer->reset();
    }
}

void CSVUploadController::watchPhase()
{
    // progressChanged also comes for changes within a phase, so the last phase is kept and only a
    // different one goes on. It is stored before the layout is tested: a phase reached while the
    // upload area shows is passed over and not handled later.
    m_lastPhase = stateManager().currentPhase();
    connect(&stateManager(), &ProcessingStateManager::progressChanged, this, [this] {
        const QString phase = stateManager().currentPhase();
        if (phase == m_lastPhase)
            return;
        m_lastPhase = phase;
        // Only the working area follows the phase.
        if (!showsUploadArea())
            handlePhaseChange(phase);
    });
}

void CSVUploadController::handleFileImport(const QUrl &file)
{
    if (file.isEmpty() || !m_viewModel)
        return;
    // Only the file's name is logged, without its folder.
    AnalyticsService::shared().logEvent(QStringLiteral("csv_file_selected"), {{QStringLiteral("file_name"), QFileInfo(file.toLocalFile()).fileName()}});
    m_viewModel->loadCSVHeaders(file);
}

bool CSVUploadController::handleDrop(const QList<QUrl> &urls)
{
    // The drop is taken whatever it held; the intake says what is wrong with it.
    if (m_viewModel)
        m_viewModel->handleDroppedFiles(urls);
    return true;
}

void CSVUploadController::handleColumnSelected(int column)
{
    if (!m_viewModel)
        return;
    // The column is used before the popup's flag is cleared. The cleared flag also tells the view,
    // when its sheet closes, that a column was chosen and the import is not to be cancelled.
    m_viewModel->processCSVWithSelectedColumn(column);
    m_viewModel->setShowColumnSelectorPopup(false);
}

void CSVUploadController::cancelColumnSelection()
{
    if (m_viewModel)
        m_viewModel->cancelPendingImport();
}

void CSVUploadController::deleteInvestor(const QString &linkedinLink)
{
    if (m_viewModel)
        m_viewModel->deleteInvestor(linkedinLink);
}

void CSVUploadController::deleteAllInvestors()
{
    if (m_viewModel)
        m_viewModel->deleteAllInvestors();
}

void CSVUploadController::dismissError()
{
    if (m_viewModel)
        m_viewModel->setShowError(false);
}

void CSVUploadController::dismissImportSummary()
{
    if (m_viewModel)
        m_viewModel->dismissImportSummary();
}

std::pair<qint64, qint64> CSVUploadController::footerLimits(const std::optional<Profile> &profile)
{
    // Without a profile the default limits of ResearchLimits apply, so the footer has numbers
    // before anyone is signed in.
    const ResearchLimits limits = profile ? ResearchLimits::fromProfile(*profile) : ResearchLimits{};
    return {limits.configuredBatchSize, limits.configuredDailyLimit};
}

CSVUploadViewModel *CSVUploadController::countedViewModel() const
{
    // This screen's own run wins, then a workflow run, then a shortlist batch. With none running
    // it is this screen's view model again, which may be null.
    if (m_viewModel && m_viewModel->isRunInProgress())
        return m_viewModel.data();
    for (const CSVUploadViewModel::Origin other : {CSVUploadViewModel::Origin::Workflow, CSVUploadViewModel::Origin::ShortlistQueue}) {
        if (CSVUploadViewModel *running = CSVUploadViewModel::runInProgress(other))
            return running;
    }
    return m_viewModel.data();
}

QString CSVUploadController::footerProgressText() const
{
    const auto [configuredBatchSize, dailyLimit] = footerLimits(SessionServices::currentSession().currentProfile());
    // The profiles researched of the batch under way, as the progress card counts them, against
    // the size the limits gave it.
    const CSVUploadViewModel *counted = countedViewModel();
    // A batch under way keeps the size it was given: with 50 configured and a window of 20, three
    // researched profiles read "3/20". A window of 0 falls back to the configured 50. The daily
    // limit is read from the profile in both cases.
    const qint64 batchSize = counted && counted->batchWindowSize() > 0 ? counted->batchWindowSize() : configuredBatchSize;
    const qint64 batchCount = counted ? counted->currentBatchCount() : 0;
    const qint64 dailyCount = counted ? counted->dailyProcessedCount() : 0;
    return QStringLiteral("Current Batch: %1/%2  |  Daily Progress: %3/%4").arg(batchCount).arg(batchSize).arg(dailyCount).arg(dailyLimit);
}

QString CSVUploadController::footerCountText() const
{
    if (isQueueLoading())
        return ResearchQueueStore::loadingSentence;
    return QStringLiteral("%1 found").arg(CountText::of(m_viewModel ? m_viewModel->investors().size() : 0, QStringLiteral("LinkedIn profile"), QStringLiteral("LinkedIn profiles")));
}
