/*
 * Keeps the founder's investor board in memory, reads it from the backend and writes card moves
 * back to it. A load runs in rounds: one reads the profile's type setting, pages the rows in on a
 * worker, then swaps the list in and signals; requests that overlap share a following round. A
 * move writes to the backend first and touches the list only once a row is confirmed. Progress and
 * run state are read from the run centre, whose signals are relayed here. Coroutines hold a
 * QPointer to the object wherever they use members after a suspension.
 */
#include "features/outreach/InvestorOutreachViewModel.h"

#include "features/outreach/BoardColumns.h"
#include "platform/BackgroundRelease.h"
#include "platform/SignalWait.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/automation/ColdOutreachRun.h"
#include "services/automation/PythonBridgeService.h"
#include "services/automation/WarmIntroResearchRun.h"
#include "services/failure/FailureWords.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <algorithm>
#include <utility>

// The result of one successful read. It travels in an optional so that an empty board (loaded, no
// investors) differs from no board at all, where the failure has already been set or the view
// model is gone.
struct InvestorOutreachViewModel::LoadedBoard
{
    QList<InvestorProfile> investors;
};

namespace {

// The common opening and retry advice for the three ways a load fails here: nobody signed in, a
// row that cannot be read, and a failed query. Each caller adds its own cause.
FailureText boardNotLoaded()
{
    return {.failed = QStringLiteral("Your board could not be loaded"), .retry = QStringLiteral("press Retry")};
}

} // namespace

// A null bridge or run centre falls back to the session's. Both are set in the initialiser list
// because the body already needs m_runs to find the progress object it connects to.
InvestorOutreachViewModel::InvestorOutreachViewModel(PythonBridgeService *bridge, RunCenter *runs, QObject *parent)
    : QObject(parent)
    , m_logger(QStringLiteral("com.lumenvale.dorizozo"), QStringLiteral("InvestorOutreachViewModel"))
    , m_bridge(bridge ? bridge : &SessionServices::currentBridge())
    , m_runs(runs ? runs : &SessionServices::currentRuns())
{
    m_logger.info(QStringLiteral("InvestorOutreachViewModel initializing..."));
    // Only the interval is set here; the timer is not started, so building a board does not begin
    // the refreshes.
    m_refreshTimer.setInterval(refreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &InvestorOutreachViewModel::refreshDuringRun);
    ProcessingStateManager &progress = stateManager();
    // One progressChanged feeds three slots because it does not say which part changed. The
    // estimate is compared before it is signalled on; the message and the counts are passed on
    // each time.
    connect(&progress, &ProcessingStateManager::progressChanged, this, &InvestorOutreachViewModel::mirrorEstimatedProgress);
    connect(&progress, &ProcessingStateManager::progressChanged, this, &InvestorOutreachViewModel::progressMessageChanged);
    connect(&progress, &ProcessingStateManager::progressChanged, this, &InvestorOutreachViewModel::queueCountsChanged);
    // The run centre announces runs of other flows too, so the flow is checked before attaching.
    // Passing this as the context ends the connection when the view model goes, which keeps the
    // lambda from using a dead pointer.
    connect(m_runs, &RunCenter::runStarted, this, [this](RunRecord *record) {
        if (record->flow() == RunFlow::Outreach)
            attachTo(record);
    });
    connect(m_runs, &RunCenter::runEnded, this, &InvestorOutreachViewModel::handleRunEnded);
    m_logger.info(QStringLiteral("InvestorOutreachViewModel initialized."));
}

// Nothing is disconnected by hand: QObject's destructor drops the connections. A run going on is
// not stopped here either, since its record belongs to the run centre.
InvestorOutreachViewModel::~InvestorOutreachViewModel()
{
    m_logger.info(QStringLiteral("InvestorOutreachViewModel deinitializing. Removing observers."));
}

ProcessingStateManager &InvestorOutreachViewModel::stateManager() const
{
    return m_runs->outreachProgress();
}

PythonBridgeService &InvestorOutreachViewModel::bridge() const
{
    return *m_bridge;
}

RunRecord *InvestorOutreachViewModel::boardRun() const
{
    return m_runs->runIn(RunFlow::Outreach);
}

// Only WarmOutreach maps to Warm; a board run of another kind reads as Cold. A new kind of
// outreach run would therefore need its own case here, and in currentProcess, which chooses by
// this result.
std::optional<OutreachType> InvestorOutreachViewModel::runningType() const
{
    const RunRecord *run = boardRun();
    if (!run)
        return std::nullopt;
    return run->kind() == RunKind::WarmOutreach ? OutreachType::Warm : OutreachType::Cold;
}

QProcess *InvestorOutreachViewModel::currentProcess() const
{
    const std::optional<OutreachType> type = runningType();
    if (!type)
        return nullptr;
    return *type == OutreachType::Warm ? WarmIntroResearchRun::of(*m_bridge).currentProcess() : ColdOutreachRun::of(*m_bridge).currentProcess();
}

qint64 InvestorOutreachViewModel::processedInQueueCount() const
{
    return stateManager().currentIndex();
}

qint64 InvestorOutreachViewModel::totalInQueueCount() const
{
    return stateManager().totalProfiles();
}

// The exact comparison is intended for a copied value: progressChanged also fires when only the
// message or a count moved, and then the estimate is identical and no signal follows.
void InvestorOutreachViewModel::mirrorEstimatedProgress()
{
    const double estimate = stateManager().estimatedProgress();
    if (estimate == m_estimatedProgress)
        return;
    m_estimatedProgress = estimate;
    Q_EMIT estimatedProgressChanged();
}

void InvestorOutreachViewModel::setIsShowingProgressUI(bool showing)
{
    if (m_isShowingProgressUI == showing)
        return;
    m_isShowingProgressUI = showing;
    Q_EMIT isShowingProgressUIChanged();
}

// Signals only on a real change, so a listener that writes the same value back ends here instead
// of looping.
void InvestorOutreachViewModel::setShowSummaryPopup(bool show)
{
    if (m_showSummaryPopup == show)
        return;
    m_showSummaryPopup = show;
    Q_EMIT showSummaryPopupChanged(show);
}

void InvestorOutreachViewModel::setIsProcessingOutreach(bool processing)
{
    if (m_isProcessingOutreach == processing)
        return;
    m_isProcessingOutreach = processing;
    Q_EMIT isProcessingOutreachChanged();
}

// The flag starts out true, so the first round's setIsLoading(true) emits nothing and the first
// signal a listener gets is the false at the end of that round.
void InvestorOutreachViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

// Compares by text, with no failure counting as empty text. Two refreshes in a row that fail with
// the same words signal once, and a success after a success signals nothing.
void InvestorOutreachViewModel::setLoadFailure(const std::optional<FailureSentence> &sentence)
{
    if (loadFailure() == (sentence ? sentence->text() : QString()))
        return;
    m_loadFailure = sentence;
    Q_EMIT loadFailureChanged();
}

void InvestorOutreachViewModel::setProgressMessage(const QString &message)
{
    // The message of a run going on is the run's own.
    if (!boardRun())
        stateManager().setProgressMessage(message);
}

// One connection gets the singular sentence; other counts, zero included, get the plural. It goes
// through setRunOutcome, so it replaces whatever the last run left there.
void InvestorOutreachViewModel::confirmWarmIntrosSent(qint64 connections)
{
    setRunOutcome(connections == 1 ? QStringLiteral("Warm intro request sent to 1 connection.")
                                   : QStringLiteral("Warm intro requests sent to %1 connections.").arg(connections));
}

void InvestorOutreachViewModel::setRunOutcome(const QString &message)
{
    if (m_runOutcome == message)
        return;
    m_runOutcome = message;
    Q_EMIT runOutcomeChanged();
}

void InvestorOutreachViewModel::stopTimers()
{
    if (m_refreshTimer.isActive()) {
        m_refreshTimer.stop();
        m_logger.info(QStringLiteral("Stopped simple refresh timer"));
    }
}

// Below 0.8 the value passes through, with negatives raised to 0. From there the remaining fifth
// follows a cubic ease-out: 0.9 gives t = 0.5, and 0.8 + 0.2 * (1 - 0.125) = 0.975. At 0.8 t is 0,
// so the two parts meet without a jump.
double InvestorOutreachViewModel::displayedProgress(double estimated)
{
    if (estimated >= 1.0)
        return 1.0;
    if (estimated < 0.8)
        return std::max(estimated, 0.0);
    const double t = std::min((estimated - 0.8) / 0.2, 1.0);
    return 0.8 + 0.2 * (1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t));
}

// The counted share wins whenever countedShare returns one; the eased estimate only fills in while
// it returns nothing.
double InvestorOutreachViewModel::shownProgress(double estimated, qint64 processed, qint64 total)
{
    return ProcessingStateManager::countedShare(processed, total).value_or(displayedProgress(estimated));
}

QStringList InvestorOutreachViewModel::coldCandidateLinks(const QList<InvestorProfile> &investors)
{
    QStringList links;
    for (const InvestorProfile &investor : investors) {
        if (investor.isNotContacted())
            links.append(investor.linkedinProfileUrl);
    }
    return links;
}

// Takes every investor whatever the status, unlike the cold list, which leaves out those already
// contacted.
QStringList InvestorOutreachViewModel::warmCandidateLinks(const QList<InvestorProfile> &investors)
{
    QStringList links;
    for (const InvestorProfile &investor : investors)
        links.append(investor.linkedinProfileUrl);
    return links;
}

// loading

QCoro::Task<> InvestorOutreachViewModel::loadInvestors()
{
    // The view model can be destroyed while a round is suspended, so this guard is tested after
    // the round before a member is touched.
    QPointer<InvestorOutreachViewModel> self(this);
    // One load at a time: a request while one runs makes that one go round once more, and is
    // answered by that next round. Waiting for every round asked for meanwhile instead would keep
    // the request waiting as long as the run's refreshes come faster than a round takes.
    if (m_loadInFlight) {
        m_reloadRequested = true;
        // The round under way may have read its rows before this request was made, so it does not
        // count as an answer. With round 3 running, started is 3 and the request waits until
        // finished reaches 4; the end of round 3 wakes it, the count is still short, and it waits
        // again.
        const int answeringRound = m_loadRoundsStarted + 1;
        while (m_loadRoundsFinished < answeringRound) {
            if (!co_await SignalWait(this, &InvestorOutreachViewModel::loadRoundFinished))
                co_return;
        }
        co_return;
    }
    m_loadInFlight = true;
    do {
        // Cleared before the round begins, not after it, so that a request arriving during the
        // round sets it again and is still seen by the loop condition.
        m_reloadRequested = false;
        ++m_loadRoundsStarted;
        co_await loadRound();
        if (!self)
            co_return;
        // Counted before the signal, because the waiting requests compare this number when they
        // wake. The loop condition is read after the signal, so a load asked for by a listener of
        // loadRoundFinished also gets its round.
        ++m_loadRoundsFinished;
        Q_EMIT loadRoundFinished();
    } while (m_reloadRequested);
    m_loadInFlight = false;
}

// Each path that finds the object alive ends with loading set to false. A failed round leaves
// m_investors alone, so the cards already shown stay beside the failure.
QCoro::Task<> InvestorOutreachViewModel::loadRound()
{
    QPointer<InvestorOutreachViewModel> self(this);
    setIsLoading(true);
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    if (!user) {
        printConsoleLine(QStringLiteral("\n=== DEBUG: Error Loading Investors ===\nError: No user ID found"));
        setLoadFailure(FailureWords::say(boardNotLoaded(), Failure::because(Failure::Cause::SessionEnded, QStringLiteral("No user ID found"))));
        setIsLoading(false);
        co_return;
    }
    std::optional<LoadedBoard> board = co_await fetchBoard(user->id.toLower());
    if (!self)
        co_return;
    if (board) {
        // The failure is cleared and the new list is in place before investorsChanged goes out, so
        // listeners read a consistent state.
        setLoadFailure(std::nullopt);
        // The board that goes is taken apart on a worker: a long one held the window as long as reading it did.
        releaseInBackground(std::exchange(m_investors, std::move(board->investors)));
        Q_EMIT investorsChanged();
    }
    setIsLoading(false);
}

// True means investors rated Bad Match are left out. That is the default: a failed query, no row,
// a missing or null value and an empty string all give true, and only a non-empty type_of_customer
// gives false. No member is used after the await, hence no guard on the object.
QCoro::Task<bool> InvestorOutreachViewModel::filtersBadMatches(QString userId)
{
    BackendQuery query = SessionServices::currentSession().supabase()->from(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("type_of_customer")).eq(QStringLiteral("user_id"), userId).limit(1);
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("DEBUG: Could not query onboarding_profiles (may not exist) - defaulting to filter Bad Match: ")
                         + response.error().description());
        co_return true;
    }
    const QJsonArray rows = response->rows();
    const QJsonValue type = rows.isEmpty() ? QJsonValue() : rows.first().toObject().value(QStringLiteral("type_of_customer"));
    if (type.isString() && !type.toString().isEmpty()) {
        printConsoleLine(QStringLiteral("DEBUG: User has type_of_customer = '%1' - NOT filtering Bad Match profiles").arg(type.toString()));
        co_return false;
    }
    printConsoleLine(QStringLiteral("DEBUG: User has NO type_of_customer - WILL filter out Bad Match profiles"));
    co_return true;
}

// Returns nothing either when the view model has gone or when the read failed; in the second case
// the failure sentence is already set, so loadRound has nothing to add.
QCoro::Task<std::optional<InvestorOutreachViewModel::LoadedBoard>> InvestorOutreachViewModel::fetchBoard(QString userId)
{
    QPointer<InvestorOutreachViewModel> self(this);
    const bool badMatchFilter = co_await filtersBadMatches(userId);
    if (!self)
        co_return std::nullopt;
    BackendQuery query = SessionServices::currentSession().supabase()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("contact"), true)
        .eq(QStringLiteral("archived"), false);
    // "Not Bad Match" includes the investors nobody has rated yet (a plain not-equal drops nulls).
    if (badMatchFilter)
        query.anyOf({BackendFilter::is(QStringLiteral("feedback"), BackendFilter::IsValue::Null),
                     BackendFilter::neq(QStringLiteral("feedback"), QStringLiteral("Bad Match"))});
    // Each page becomes investors on a worker: done here, a long board held the window for seconds.
    auto investors = std::make_shared<QList<InvestorProfile>>();
    // Shared pointers, because the reader runs on a worker: its own copies keep the list and the
    // flag alive whatever becomes of this coroutine. The reader captures neither this nor any
    // member.
    auto rowWithoutId = std::make_shared<bool>(false);
    const BackendQuery::PageReader readPage = [investors, rowWithoutId](const QJsonArray &rows) -> BackendResult<void> {
        for (const QJsonValue &row : rows) {
            std::optional<InvestorProfile> profile = InvestorProfile::fromRow(row.toObject());
            if (!profile) {
                *rowWithoutId = true;
                // One unreadable row fails the whole load rather than leaving a card out without a
                // word.
                return BackendError::decoding(InvestorProfile::invalidRowError());
            }
            investors->append(std::move(*profile));
        }
        return {};
    };
    // Oldest first, read by key: each page costs the same however long the board.
    const BackendResult<void> read = co_await query.readAllByKeyOnWorker(PageOrder::by(QStringLiteral("created_at")), readPage, {}, pageSize);
    if (!self)
        co_return std::nullopt;
    // Checked before the general failure because the reader has also returned an error for this
    // case; testing read.ok() first would report it as a backend failure instead of unreadable
    // stored data.
    if (*rowWithoutId) {
        printConsoleLine(QStringLiteral("JSON Decoding Error: ") + InvestorProfile::invalidRowError());
        setLoadFailure(FailureWords::say(boardNotLoaded(), Failure::because(Failure::Cause::StoredDataUnreadable, InvestorProfile::invalidRowError())));
        co_return std::nullopt;
    }
    if (!read.ok()) {
        printConsoleLine(QStringLiteral("\n=== DEBUG: Error Loading Investors ===\nError: ") + read.error().description());
        setLoadFailure(FailureWords::say(boardNotLoaded(), Failure::fromBackend(read.error())));
        co_return std::nullopt;
    }
    // Moves the list out of the shared holder instead of copying a long board.
    LoadedBoard board{std::exchange(*investors, {})};
    printConsoleLine(QStringLiteral("\n=== Profile Statistics ===\nTotal profiles loaded: %1").arg(board.investors.size()));
    co_return board;
}

// moving

QCoro::Task<bool> InvestorOutreachViewModel::updateInvestorStatus(QString investorId, QString newStatus, std::optional<qint64> targetIndex)
{
    // The arguments are taken by value because the coroutine outlives the call: references to a
    // caller's strings could dangle after the first suspension.
    QPointer<InvestorOutreachViewModel> self(this);
    const auto found = std::find_if(m_investors.cbegin(), m_investors.cend(),
                                    [&](const InvestorProfile &investor) { return investor.id == investorId; });
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    // An id that is not on the loaded board, or no signed-in user, returns false without setting a
    // move failure, so the caller gets no sentence to show.
    if (found == m_investors.cend() || !user)
        co_return false;
    // Copied before the await: a refresh may replace m_investors meanwhile, which would leave
    // found pointing into a list that is gone.
    const QString fromStatus = found->status;
    const QString name = found->name;
    // Clears the sentence of an earlier move, so that one shown after this call belongs to this
    // move.
    setMoveFailure({});
    BackendQuery query = SessionServices::currentSession().supabase()->from(QStringLiteral("linkedin_profiles"));
    // The user id is matched along with the row id, so only this founder's row can change. Asking
    // for the id back is what shows whether a row matched: an update that matches none is still a
    // successful response, with an empty list.
    query.update(QJsonObject{{QStringLiteral("contacted"), newStatus}})
        .eq(QStringLiteral("id"), investorId)
        .eq(QStringLiteral("user_id"), user->id.toLower())
        .returning(QStringLiteral("id"));
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self)
        co_return false;
    // A write that matched no row of this founder changed nothing: the card stays.
    const bool noRow = response.ok() && response->rows().isEmpty();
    const QString failure = !response.ok() ? response.error().description() : noRow ? QStringLiteral("No investor row of this account was updated") : QString();
    if (!failure.isEmpty()) {
        printConsoleLine(QStringLiteral("Error updating investor status: ") + failure);
        AnalyticsService::shared().logEvent(QStringLiteral("investor_status_change_failed"), {{QStringLiteral("error"), failure}});
        const QString move = QStringLiteral("“%1” was not moved to %2").arg(name, BoardColumns::titleOf(newStatus));
        // The advice depends on the cause. With no matching row, dragging again could not help, so
        // the board is reloaded; with a backend error the card is still valid and the founder is
        // told to repeat the move.
        if (noRow) {
            setMoveFailure(move + QStringLiteral(": this investor is no longer on your board. The board has been loaded again."));
            loadInvestors();
        } else {
            setMoveFailure(FailureWords::say({.failed = move,
                                              .retry = QStringLiteral("drag it again"),
                                              .kept = QStringLiteral("The card stays in %1.").arg(BoardColumns::titleOf(fromStatus))},
                                             Failure::fromBackend(response.error())));
        }
        co_return false;
    }
    AnalyticsService::shared().logEvent(QStringLiteral("investor_status_changed"),
                                        {{QStringLiteral("from_status"), fromStatus}, {QStringLiteral("to_status"), newStatus}});
    // Searched again by id, since the list may have been replaced or reordered during the write.
    // If the investor has left it, the move still counts as done, because the backend has accepted
    // it.
    const auto moved = std::find_if(m_investors.begin(), m_investors.end(),
                                    [&](const InvestorProfile &investor) { return investor.id == investorId; });
    if (moved == m_investors.end())
        co_return true;
    InvestorProfile profile = *moved;
    m_investors.erase(moved);
    profile.status = newStatus;
    // The raw row is kept in step with the status field, so the two copies of the same value do
    // not disagree.
    profile.row.insert(QStringLiteral("contacted"), newStatus);
    // The size is taken after the card is removed, so targetIndex counts positions in the list
    // without it. On a board of 5, end is 4: a target of 9 is clamped to 4 and appends, -1 becomes
    // 0, and no target also appends. The index runs over the whole board, not one column.
    const qint64 end = m_investors.size();
    const qint64 position = targetIndex ? std::clamp<qint64>(*targetIndex, 0, end) : end;
    m_investors.insert(position, profile);
    Q_EMIT investorsChanged();
    co_return true;
}

// Also the way to dismiss the message: an empty string clears it, and signals only if there was
// one.
void InvestorOutreachViewModel::setMoveFailure(const QString &message)
{
    if (m_moveFailure == message)
        return;
    m_moveFailure = message;
    Q_EMIT moveFailureChanged();
}

// stopping

void InvestorOutreachViewModel::stopProcessing()
{
    m_logger.info(QStringLiteral("Stop processing requested"));
    m_shouldCancelExecution = true;
    m_pendingOutreachType.reset();
    // Only the board's own run ends, of either kind; a research run elsewhere goes on. The run
    // ends as stopped, and its end shows here.
    if (RunRecord *run = boardRun()) {
        // Only a request: the record is still open when this returns, so no outcome is written
        // here. It follows from runEnded, which the constructor connects to handleRunEnded.
        run->requestStop();
    } else {
        // With no open record there is no runEnded to wait for, so the stopped message has to be
        // set directly.
        abandonRun(BoardAutomationRun::stoppedMessage);
        setRunOutcome(BoardAutomationRun::stoppedMessage);
    }
    m_logger.info(QStringLiteral("Stop processing completed"));
}
