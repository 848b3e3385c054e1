// The CSV screen's research start checks, its answers to the limit popups and the switch to the
// shortlist when a run has ended.
#include "features/csv/CSVUploadController.h"

#include "models/SidebarSelection.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendQuery.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "services/tour/OnboardingTooltipManager.h"
#include "ui/WebLinks.h"

#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Both the query and the test of its answer read this list, so a column added here is fetched and
// required at once.
const QStringList &csvProfileQuestionColumns()
{
    static const QStringList columns{QStringLiteral("business_details"), QStringLiteral("product_description"), QStringLiteral("achievements"),
                                     QStringLiteral("billboard")};
    return columns;
}

// Built with shortlistName because navigateToShortlist() recognises the shortlist by that name.
SidebarItem csvShortlistItem()
{
    return SidebarItem(CSVUploadController::shortlistName, QStringLiteral("table"), ScreenType::InvestorTableView);
}

} // namespace

QString CSVUploadController::profileCheckFailedSentence()
{
    return QStringLiteral("Research could not start: your company profile could not be checked. Check your connection, then start the research again.");
}

QCoro::Task<> CSVUploadController::startResearchFlow()
{
    // The controller can be destroyed during any of the waits below, so each is followed by a test
    // of this pointer before a member is used.
    QPointer<CSVUploadController> self(this);
    // Set before the first wait, so the screen shows the start at once. Each way out below that
    // starts nothing must therefore call settleIdleProgress(), or the screen would stay busy; only
    // a destroyed controller skips it.
    stateManager().setIsProcessing(true);
    OnboardingTooltipManager::shared().markTooltipAsShown(OnboardingTooltipManager::OnboardingStep::runResearchAgent);
    const bool pythonInstalled = co_await m_pythonCheck();
    if (!self)
        co_return;
    if (!pythonInstalled) {
        setShowPythonWarning(true);
        settleIdleProgress();
        co_return;
    }
    const std::optional<Profile> profile = SessionServices::currentSession().currentProfile();
    if (!profile) {
        settleIdleProgress();
        co_return;
    }
    const std::optional<bool> answered = co_await profileQuestionsAnswered(profile->id);
    if (!self)
        co_return;
    // Not knowing is not a blank answer: the questions would ask again for what may be stored.
    if (!answered) {
        if (m_viewModel)
            m_viewModel->presentError(profileCheckFailedSentence());
        settleIdleProgress();
        co_return;
    }
    if (!*answered) {
        setShowProfileQuestions(true);
        settleIdleProgress();
        co_return;
    }
    if (m_viewModel) {
        QPointer<CSVUploadViewModel> viewModel = m_viewModel;
        // The backend's daily count is fetched last, right before the run that counts on from it.
        co_await viewModel->syncDailyCountFromBackend();
        if (!self)
            co_return;
    }
    runPreparedResearchStart();
}

// Has three results: true when all the columns hold text, false when an answer or the whole row is
// missing, and no value when the backend could not be asked. The caller shows the questions only
// for false and an error for no value.
QCoro::Task<std::optional<bool>> CSVUploadController::profileQuestionsAnswered(QUuid profileId)
{
    QPointer<BackendClient> client = SessionServices::currentSession().supabase();
    if (!client) {
        printConsoleLine(QStringLiteral("Error checking onboarding profile: not connected to the backend"));
        co_return std::nullopt;
    }
    BackendQuery query = client->from(QStringLiteral("onboarding_profiles"));
    // single() asks for exactly one row, so a profile without a row comes back as an error and not
    // as an empty list. That is why NotFound is sorted out before the other errors.
    query.select(csvProfileQuestionColumns().join(QStringLiteral(", "))).eq(QStringLiteral("id"), profileId).single();
    const BackendResult<QueryResponse> reply = co_await query.execute();
    // No row behind the profile: nothing is answered yet.
    if (!reply && reply.error().kind == BackendError::Kind::NotFound)
        co_return false;
    if (!reply) {
        printConsoleLine(QStringLiteral("Error checking onboarding profile: ") + reply.error().description());
        co_return std::nullopt;
    }
    if (!reply->data.isObject())
        co_return false;
    const QJsonObject row = reply->object();
    for (const QString &column : csvProfileQuestionColumns()) {
        const QJsonValue answer = row.value(column);
        // A column missing from the reply reads as undefined and a database null as null; neither
        // is a string, so both count as unanswered, like "". One such column is enough for false.
        if (!answer.isString() || answer.toString().isEmpty())
            co_return false;
    }
    co_return true;
}

void CSVUploadController::runPreparedResearchStart()
{
    // Raised before the run starts, because the "ProcessingStarted" notice hides it: raised
    // afterwards, it could miss that notice and stay up.
    setShowLoadingPopup(!SessionServices::currentBridge().environmentSetupDone());
    startPipelineRun();
}

void CSVUploadController::startPipelineRun()
{
    // Read before the start, since afterwards a held research no longer tells whose run it is.
    // Free before and held after means this start succeeded; held before, or free after, means it
    // was refused.
    const bool anotherRunActive = SessionServices::currentRuns().isResearchHeld();
    if (m_viewModel)
        m_viewModel->startProcessing();
    // A refused start (nothing imported, or a run already under way) posts no "ProcessingStarted":
    // nothing would hide the popup or give the run button back.
    if (anotherRunActive || !SessionServices::currentRuns().isResearchHeld())
        abandonResearchStart();
}

void CSVUploadController::settleIdleProgress()
{
    // The progress may belong to a run of another screen, whose busy state must survive a start
    // refused here.
    if (!SessionServices::currentRuns().isResearchHeld())
        stateManager().setIsProcessing(false);
}

void CSVUploadController::abandonResearchStart()
{
    m_logger.info(QStringLiteral("Research start refused by the pipeline; the screen is back to idle."));
    setShowLoadingPopup(false);
    settleIdleProgress();
}

void CSVUploadController::startAfterQuestionnaire()
{
    // The start goes on from where it stopped: Python was found before the questions were shown,
    // so neither check is repeated.
    setShowProfileQuestions(false);
    runPreparedResearchStart();
}

void CSVUploadController::downloadPython()
{
    const QUrl installer(SessionServices::currentBridge().pythonInstallerUrl());
    if (!WebLinks::open(installer))
        m_logger.error(QStringLiteral("The Python installer address is not an http or https address: %1").arg(installer.toDisplayString()));
}

QCoro::Task<> CSVUploadController::recheckPython()
{
    QPointer<CSVUploadController> self(this);
    const bool installed = co_await m_pythonCheck();
    // While Python is still not found the warning stays up for another try.
    if (!self || !installed)
        co_return;
    setShowPythonWarning(false);
    // Begins the whole flow again, because the first attempt ended at Python and never reached the
    // profile answers.
    startResearchFlow();
}

void CSVUploadController::stopForToday()
{
    if (m_viewModel)
        m_viewModel->stopForToday();
    navigateToShortlist();
}

void CSVUploadController::continueAfterDailyLimit()
{
    // The view model lifts the daily limit and starts the 300 s cooldown; the run's flag is its own.
    if (m_viewModel)
        m_viewModel->continueAnyway();
}

void CSVUploadController::stopAfterBatchLimit()
{
    navigateToShortlist();
    if (m_viewModel)
        m_viewModel->requestStop();
}

void CSVUploadController::resumeAfterCooldown()
{
    if (m_viewModel)
        m_viewModel->resumeAfterCooldown();
}

void CSVUploadController::navigateToShortlist()
{
    // Compared by name and not by screen type, so another screen of the same table type still
    // counts as elsewhere. Setting the item again is avoided when the shortlist is already
    // selected.
    if (m_selection && m_selection->item() && m_selection->item()->name() == shortlistName) {
        printConsoleLine(QStringLiteral("ℹ️ View Change: Already on My Investor Shortlist, navigation skipped."));
        return;
    }
    switchToShortlist();
}

void CSVUploadController::switchToShortlist()
{
    // The selection is reached through the view model, which was given the window's one by the
    // constructor or handleAppear(). Without it nothing is switched.
    if (m_viewModel && m_viewModel->selection())
        m_viewModel->selection()->setItem(csvShortlistItem());
}

void CSVUploadController::handlePhaseChange(const QString &phase)
{
    if (phase != u"Completed" || !m_viewModel)
        return;
    const QList<InvestorData> &investors = m_viewModel->investors();
    const auto hasStatus = [&investors](std::initializer_list<ConnectionStatus> statuses) {
        return std::any_of(investors.cbegin(), investors.cend(), [statuses](const InvestorData &entry) {
            return std::find(statuses.begin(), statuses.end(), entry.status) != statuses.end();
        });
    };
    // Leaves the screen only when nothing is waiting and something was connected. One connected
    // and one pending investor stay here, and so does a list without a connected one, the empty
    // list included.
    if (hasStatus({ConnectionStatus::Pending, ConnectionStatus::Processing}) || !hasStatus({ConnectionStatus::Connected}))
        return;
    // The delay leaves the finished state visible for a moment. As the timer's context, the
    // controller cancels the call if it is destroyed, and m_isShown is read when the timer fires,
    // so a user who has left meanwhile is not pulled to the shortlist.
    QTimer::singleShot(DelayScale::scaledMs(shortlistSwitchDelayMs), this, [this] {
        if (m_isShown)
            switchToShortlist();
    });
}
