/*
 * Rates investors against a founder's profile with an AI service and stores the outcome as rows of
 * matched_investors. One analysis checks for a stored row, fetches the inputs, shortens long
 * experience text, rates the aspects side by side, asks for a final recommendation and upserts the
 * row. A gate per user and investor keeps duplicates apart, and a shared semaphore bounds the
 * analyses running at once. Stop, time-out and destruction all cancel through m_cancellation.
 * Since the engine can vanish during any wait, coroutines check a QPointer or use local copies
 * before they go on.
 */
#include "services/matching/LLMMatchingService.h"

#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/ai/OpenAIWire.h"
#include "services/matching/ExperienceText.h"
#include "services/matching/MatchAnswerReading.h"
#include "services/matching/MatchingConsole.h"
#include "services/matching/MatchingInputs.h"
#include "services/matching/MatchingPrompts.h"
#include "services/matching/StoredMatchesLoader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

const QString matchTable = QStringLiteral("matched_investors");
// The summary is a list of up to 12000 characters, which fits in this many tokens.
constexpr qint64 summaryTokenLimit = 2000;

void print(const QString &line)
{
    MatchingConsole::print(line);
}

// Asks whether the pair already has a row. One id is enough for that, hence the limit of 1.
BackendQuery existingMatchQuery(BackendClient *client, const QUuid &userId, const QUuid &investorId)
{
    BackendQuery query = client->from(matchTable);
    query.select(QStringLiteral("id"))
        .eq(QStringLiteral("user_id"), UuidText::lower(userId))
        .eq(QStringLiteral("investor_id"), UuidText::lower(investorId))
        .limit(1);
    return query;
}

// A second run that stored the same pair first makes this insert a no-op instead of a
// second row; the answer then holds no row.
BackendQuery storeMatchQuery(BackendClient *client, const MatchData &match)
{
    BackendQuery query = client->from(matchTable);
    query.upsert(match.toJson(), QStringLiteral("user_id,investor_id"), true).returning(QStringLiteral("id"));
    return query;
}

// The prompt is built once by the caller and captured by value, so the request holds no reference
// to the investor or profile.
MatchingAiTransport::ChatRequest aspectRequest(const QString &aspectKey, const QString &investorName, const QString &prompt)
{
    MatchingAiTransport::ChatRequest request;
    request.tag = aspectKey;
    request.investorName = investorName;
    request.systemText = MatchingPrompts::aspectSystemText();
    request.attemptLine = [aspectKey](int attempt) {
        return QStringLiteral("[%1] Using OpenAI API (attempt %2)").arg(aspectKey).arg(attempt);
    };
    request.prompt = [prompt] { return prompt; };
    return request;
}

MatchingAiTransport::ChatRequest finalRequest(const AngelInvestor &investor, const AspectAnswers &results, const ProfileData &profile)
{
    MatchingAiTransport::ChatRequest request;
    request.tag = QStringLiteral("Final");
    request.investorName = investor.name;
    request.systemText = MatchingPrompts::finalSystemText();
    request.attemptLine = [](int attempt) {
        return QStringLiteral("[Final] Using OpenAI API for final recommendation (attempt %1)").arg(attempt);
    };
    // Captures copies, because the function is run by the transport and not here. The score comes
    // from the aspect answers and is handed to the prompt, so the model is told the number instead
    // of working it out. Calling the function also prints the calculation.
    request.prompt = [investor, results, profile] {
        const MatchAnswerReading::AnnouncedScore score = MatchAnswerReading::announcedScore(results);
        // Here arg() applies to the second literal alone, before the name is joined on, so an
        // investor name containing "%1" is printed as it is.
        print(QStringLiteral("[Final/") + investor.name
              + QStringLiteral("] Score Calc: totalRating=%1, ratingCount=%2, avgRating=%3, finalScore=%4")
                    .arg(score.total)
                    .arg(score.count)
                    .arg(QString::number(score.average, 'f', 2))
                    .arg(score.score));
        return MatchingPrompts::finalPrompt(investor, profile, score.average, score.score,
                                            MatchAnswerReading::existingReasoning(results));
    };
    return request;
}

QJsonObject summarizerBody(const QString &model, const QString &experiences, const ProfileData &profile)
{
    QJsonObject body = MatchingAiTransport::chatBody(model, MatchingPrompts::summarizerSystemText(),
                                                     MatchingPrompts::summarizerPrompt(experiences, profile));
    OpenAIWire::insertTokenLimit(body, model, summaryTokenLimit);
    return body;
}

// Joins two sources: the match flag and the reasoning are read from the final answer, while the
// similarity score and the thesis alignment come from the aspect answers. The wording of the final
// answer therefore cannot change the stored score.
MatchData matchRow(const QUuid &userId, const AngelInvestor &investor, const ProfileData &profile,
                   const AspectAnswers &answers, const QString &finalAnswer)
{
    const MatchAnswerReading::Recommendation recommendation = MatchAnswerReading::readRecommendation(finalAnswer);
    MatchData match;
    match.user_id = userId;
    match.investor_id = investor.id;
    match.is_match = recommendation.isMatch;
    match.similarity_score = MatchAnswerReading::similarityScore(answers);
    match.reasoning = recommendation.reasoning;
    match.investment_thesis_alignment = MatchAnswerReading::formatAspectSummaries(answers).join(QStringLiteral("\n\n"));
    match.user_company_description = profile.company_description;
    match.user_industry = profile.industry;
    match.investor_linkedin = investor.linkedin;
    match.investor_description = investor.description;
    match.investor_company_link = investor.company_website;
    match.investor_company_categories = investor.company_categories;
    match.investor_company_description = investor.company_description;
    return match;
}

void printAnalysisEnd(const QString &investorName, const QString &how)
{
    print(QStringLiteral("=== Analyzing Investor Match for ") + investorName + QStringLiteral(" - END (") + how + QStringLiteral(") ===\n"));
}

// Called after a wait and before members are used again. The engine pointer is tested as well as
// the token, because a destroyed engine leaves the coroutine running on its own frame, where
// reading a member would be invalid.
bool cancelled(const QPointer<LLMMatchingService> &engine, const MatchingCancellation::Token &token, const QString &investorName)
{
    if (engine && !token.isCancelled())
        return false;
    print(QStringLiteral("[") + investorName + QStringLiteral("] Analysis cancelled; nothing is stored for this investor."));
    return true;
}

} // namespace

LLMMatchingService &LLMMatchingService::shared()
{
    // Kept for the life of the process, like the screens that observe it.
    static LLMMatchingService *engine = new LLMMatchingService(MatchingContext::fromAuthService());
    return *engine;
}

// The semaphore and the cancellation object are children and die with the engine; an analysis
// still queued for a slot then wakes with an empty permit. The rate limiter is a shared pointer
// instead, so a request that outlives the engine can keep using it.
LLMMatchingService::LLMMatchingService(MatchingContext context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_rateLimiter(std::make_shared<MatchingRateLimiter>())
    , m_cancellation(new MatchingCancellation(this))
    , m_analysisSlots(new AsyncSemaphore(maxConcurrentAnalyses, this))
{
}

LLMMatchingService::~LLMMatchingService()
{
    // Requests under way are aborted rather than answered to an engine that is gone. The
    // analyses waiting on them resume from the event loop, after this destructor, and find the
    // engine gone; none goes on inside it.
    m_cancellation->cancelAll();
}

// Cancels nothing. Analyses under way read m_context again when they fetch inputs and when they
// store, so a new client reaches them at their next such step.
void LLMMatchingService::setContext(MatchingContext context)
{
    m_context = std::move(context);
}

void LLMMatchingService::setAiConfiguration(std::optional<MatchingAiConfiguration> configuration)
{
    m_aiConfiguration = std::move(configuration);
}

// Read afresh for each request, so without an explicit configuration a changed setting applies
// from the next request on. Passing nullopt to setAiConfiguration() returns to the settings.
MatchingAiConfiguration LLMMatchingService::aiConfiguration() const
{
    return m_aiConfiguration ? *m_aiConfiguration : MatchingAiConfiguration::fromSettings();
}

// The pairs left unmatched are forgotten at both the start and the end of a run, so the next run
// may try them again. The stop and give-up flags are reset at the start alone, which lets them
// still be read once the run has ended. Setting the current value again does nothing, so it cannot
// wipe a run's counts.
void LLMMatchingService::setIsRunningMatching(bool running)
{
    if (m_isRunningMatching == running)
        return;
    m_isRunningMatching = running;
    m_unmatchedInRun.clear();
    if (running) {
        m_stopRequested = false;
        m_gaveUpAfterTimeouts = false;
        beginCountedAnalyses(0);
    }
    Q_EMIT isRunningMatchingChanged();
}

void LLMMatchingService::beginCountedAnalyses(int total)
{
    m_analysesDone = 0;
    m_analysesTotal = total;
    Q_EMIT analysisCountsChanged();
}

void LLMMatchingService::countAnalysisDone()
{
    // Analyses called off by a stop are not counted as done.
    if (m_stopRequested)
        return;
    // Capped so that the count cannot pass the total: with 5 of 5 done, another call leaves 5.
    m_analysesDone = std::min(m_analysesDone + 1, m_analysesTotal);
    Q_EMIT analysisCountsChanged();
}

// Does nothing outside a run or on a second call. The run is not marked as ended here; that takes
// setIsRunningMatching(false).
void LLMMatchingService::stopMatching()
{
    if (!m_isRunningMatching || m_stopRequested)
        return;
    // Set before the cancellation, so that analyses winding down because of it are left out by
    // countAnalysisDone().
    m_stopRequested = true;
    print(QStringLiteral("⏹ The founder stopped the matching run"));
    setMatchingStatus(QStringLiteral("Stopping..."));
    cancelAnalyses();
}

// Numbers are grouped the English way whatever the system locale, to suit the English sentence.
// With 3 done of 1200 and 2 kept it reads "Matching stopped after 3 of 1,200 investors. New
// matches found and kept: 2."
QString LLMMatchingService::stoppedStatus(int matchesKept) const
{
    const QLocale grouped(QLocale::English);
    return QStringLiteral("Matching stopped after %1 of %2 %3. New matches found and kept: %4.")
        .arg(grouped.toString(m_analysesDone), grouped.toString(m_analysesTotal),
             m_analysesTotal == 1 ? QStringLiteral("investor") : QStringLiteral("investors"), grouped.toString(matchesKept));
}

// Notifies on a real change alone; setMatchingStatus() does the same, so repeated values do not
// make observers refresh.
void LLMMatchingService::setMatchingProgress(double progress)
{
    if (m_matchingProgress == progress)
        return;
    m_matchingProgress = progress;
    Q_EMIT matchingProgressChanged();
}

void LLMMatchingService::setMatchingStatus(const QString &status)
{
    if (m_matchingStatus == status)
        return;
    m_matchingStatus = status;
    Q_EMIT matchingStatusChanged();
}

// --- Time-out monitor ---

void LLMMatchingService::startTimeoutTimer()
{
    const QDateTime now = Clock::now();
    // A run armed right after a restart continues the count; a run long after starts afresh.
    if (!m_lastRestartTime || m_lastRestartTime->msecsTo(now) >= std::chrono::milliseconds(matchingTimeout).count())
        m_restartCount = 0;
    m_matchingStartTime = now;
    // An earlier timer is retired first, otherwise two would tick and each could count the same
    // time-out as a restart.
    if (m_timeoutTimer) {
        m_timeoutTimer->stop();
        m_timeoutTimer->deleteLater();
    }
    m_timeoutTimer = new QTimer(this);
    connect(m_timeoutTimer, &QTimer::timeout, this, &LLMMatchingService::handleMatchingTimeout);
    // At least 1 ms, because a QTimer with interval 0 fires on every pass of the event loop.
    m_timeoutTimer->start(std::max(DelayScale::scaled(timeoutCheckInterval), std::chrono::milliseconds(1)));
}

// Also clears the start time, which makes handleMatchingTimeout() ignore a tick that still
// arrives.
void LLMMatchingService::stopTimeoutTimer()
{
    m_matchingStartTime.reset();
    if (m_timeoutTimer) {
        m_timeoutTimer->stop();
        m_timeoutTimer->deleteLater();
        m_timeoutTimer = nullptr;
    }
}

// Runs at each check interval and compares the elapsed time with the limit, so a time-out is
// noticed up to one interval late. A time-out leads to a restart until maxRestarts have been used;
// the one after that ends the matching. With a limit of 2, the third time-out in a row would give
// up.
void LLMMatchingService::handleMatchingTimeout()
{
    if (!m_matchingStartTime || !m_isRunningMatching) {
        if (m_timeoutTimer) {
            m_timeoutTimer->stop();
            // This runs inside the timer's own timeout signal, so the timer is deleted later from
            // the event loop and not on the spot.
            m_timeoutTimer->deleteLater();
            m_timeoutTimer = nullptr;
        }
        return;
    }
    const double elapsedSeconds = static_cast<double>(m_matchingStartTime->msecsTo(Clock::now())) / 1000.0;
    if (elapsedSeconds < static_cast<double>(matchingTimeout.count()))
        return;
    print(QStringLiteral("⚠️ Matching process timed out after %1 seconds").arg(static_cast<qint64>(elapsedSeconds)));
    if (m_restartCount >= maxRestarts) {
        stopAfterRepeatedTimeouts();
        return;
    }
    ++m_restartCount;
    m_lastRestartTime = Clock::now();
    // The restarted run has its full time from here: the checks that come while the old one
    // winds down must not count it as timed out again.
    m_matchingStartTime = m_lastRestartTime;
    restartMatching();
}

// Queued, so the work happens after the timer handler has returned; with the engine as context
// object, the call is dropped if the engine is destroyed first. This does not start the new run
// itself: whoever listens for RestartMatching does.
void LLMMatchingService::restartMatching()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cancelled before the notice goes out, so that the cancellation hits the old run's
            // analyses and not those started in answer to the notice.
            cancelAnalyses();
            print(QStringLiteral("🔄 Restarting matching process due to timeout"));
            setMatchingStatus(QStringLiteral("Restarting matching process..."));
            setMatchingProgress(0.0);
            NotificationCenter::shared().post(QStringLiteral("RestartMatching"));
        },
        Qt::QueuedConnection);
}

QString LLMMatchingService::gaveUpStatus()
{
    return QStringLiteral("Matching stopped: the AI service did not answer in time. Please try again later.");
}

// Leaves isRunningMatching as it is; the flag set here stays up until the next run starts.
// Stopping the timer clears the start time, so no further time-out is counted.
void LLMMatchingService::stopAfterRepeatedTimeouts()
{
    m_gaveUpAfterTimeouts = true;
    cancelAnalyses();
    print(QStringLiteral("⛔ Matching process stopped after %1 restarts").arg(maxRestarts));
    setMatchingStatus(gaveUpStatus());
    stopTimeoutTimer();
}

void LLMMatchingService::cancelAnalyses()
{
    m_cancellation->cancelAll();
}

// --- Inputs ---

QCoro::Task<std::optional<ProfileData>> LLMMatchingService::fetchProfileData(QUuid userId)
{
    return MatchingInputs::fetchProfileData(m_context.client, userId);
}

QCoro::Task<std::optional<QString>> LLMMatchingService::fetchSimplifiedExperiences(QUuid investorId)
{
    return MatchingInputs::fetchSimplifiedExperiences(m_context.client, investorId);
}

// Takes the current token for a call from outside an analysis. Within an analysis, summarize()
// gets the token that analysis began with, so a cancellation made in between still counts.
QCoro::Task<std::optional<QString>> LLMMatchingService::summarizeExperiences(QString experiences, ProfileData profile)
{
    return summarize(std::move(experiences), std::move(profile), m_cancellation->token());
}

// Returns nullopt for every failure, which experienceTextFor() answers by cutting the original
// text. An answer of "[]" is a success: it says that nothing in the experiences was relevant.
QCoro::Task<std::optional<QString>> LLMMatchingService::summarize(QString experiences, ProfileData profile, Token token)
{
    print(QStringLiteral("[Summarizer] Attempting to summarize experiences..."));
    if (token.isCancelled()) {
        print(QStringLiteral("[Summarizer] The analysis was cancelled; no summary is requested."));
        co_return std::nullopt;
    }
    const MatchingAiConfiguration configuration = aiConfiguration();
    // The limiter and the configuration are held locally, so nothing after the first wait reads
    // the engine, which may be gone by then.
    const std::shared_ptr<MatchingRateLimiter> limiter = m_rateLimiter;
    const QJsonObject body = summarizerBody(configuration.model, experiences, profile);
    print(QStringLiteral("[Summarizer] Sending summarization request to OpenAI..."));
    co_await limiter->waitIfNeeded();
    const MatchingAiTransport::Exchange exchange =
        co_await MatchingAiTransport::post(configuration, body, configuration.summaryTimeout, token);
    if (exchange.failure) {
        print(QStringLiteral("[Summarizer] Error during summarization API call: ") + exchange.failure->description);
        co_return std::nullopt;
    }
    print(QStringLiteral("[Summarizer] Received HTTP status: %1").arg(exchange.status));
    if (exchange.status < 200 || exchange.status > 299) {
        print(QStringLiteral("[Summarizer] API Error Status: %1").arg(exchange.status));
        co_return std::nullopt;
    }
    if (exchange.body.isEmpty()) {
        print(QStringLiteral("[Summarizer] Received empty data from API."));
        co_return std::nullopt;
    }
    // A body that is not JSON parses to a null document and so to an empty object here, without a
    // separate parse error.
    const std::optional<QString> content = MatchingAiTransport::firstChoiceContent(QJsonDocument::fromJson(exchange.body).object());
    if (!content) {
        print(QStringLiteral("[Summarizer] Failed to parse summarization response JSON structure."));
        co_return std::nullopt;
    }
    const QString cleaned = ExperienceText::cleanedSummary(*content);
    if (cleaned == QLatin1String("[]")) {
        print(QStringLiteral("[Summarizer] Summarization resulted in an empty relevant list []."));
        co_return cleaned;
    }
    if (!ExperienceText::looksLikeJsonList(cleaned)) {
        print(QStringLiteral("[Summarizer] Summarization response content doesn't look like a valid JSON list: ") + cleaned);
        co_return std::nullopt;
    }
    const qsizetype length = ExperienceText::characterCount(cleaned);
    print(QStringLiteral("[Summarizer] Summarization successful. Length: %1").arg(length));
    // The model may ignore the requested length, so the summary is held to the same limit as the
    // original text.
    if (length > ExperienceText::maxExperienceChars) {
        print(QStringLiteral("[Summarizer] WARNING: Summarized content still exceeds maxExperienceChars. Truncating summarized content."));
        co_return ExperienceText::cut(cleaned);
    }
    co_return cleaned;
}

// --- Aspect ratings and the final recommendation ---

QCoro::Task<std::pair<QString, QString>> LLMMatchingService::analyzeAspect(AngelInvestor investor, QString aspectName,
                                                                           ProfileData profile)
{
    return rateAspect(std::move(investor), std::move(aspectName), std::move(profile), m_cancellation->token());
}

// Yields the aspect's name with its text, so that the caller can file answers without relying on
// their order. Several ratings run at once, and the shared status line shows whichever wrote last.
QCoro::Task<std::pair<QString, QString>> LLMMatchingService::rateAspect(AngelInvestor investor, QString aspectName,
                                                                        ProfileData profile, Token token)
{
    // Refers to the coroutine's own copy of the investor, which lives in its frame and stays valid
    // across the wait.
    const QString &name = investor.name;
    const QString frame = QStringLiteral("--- Analyzing ") + aspectName + QStringLiteral(" for investor ") + name;
    print(QString());
    print(frame + QStringLiteral(" - START ---"));
    setMatchingStatus(QStringLiteral("Analyzing ") + aspectName + QStringLiteral(" for investor ") + name);
    const MatchingAiTransport::ChatRequest request =
        aspectRequest(aspectName, name, MatchingPrompts::aspectPrompt(investor, aspectName, profile));
    const std::optional<QString> answer = co_await MatchingAiTransport::chat(m_rateLimiter, aiConfiguration(), request, token);
    // A failed request still yields an entry, with a failure text in place of a rating. One lost
    // aspect therefore does not end the analysis; the count of rated aspects decides that later.
    if (!answer) {
        print(frame + QStringLiteral(" - END (FAILED) ---\n"));
        co_return std::make_pair(aspectName, MatchingPrompts::aspectFailureText(aspectName));
    }
    const MatchAnswerReading::TreatedAspectAnswer treated = MatchAnswerReading::treatAspectAnswer(*answer);
    print(QStringLiteral("[") + aspectName + QStringLiteral("] Successfully analyzed for investor ") + name);
    if (treated.reformatted) {
        print(QStringLiteral("[") + aspectName + QStringLiteral("] Response doesn't match expected format, reformatting..."));
        print(QStringLiteral("[") + aspectName + QStringLiteral("] Reformatted response: ") + treated.text);
    }
    print(frame + QStringLiteral(" - END ---\n"));
    co_return std::make_pair(aspectName, treated.text);
}

// Puts a fallback text in place of a missing answer. The analysis that stores matches calls
// requestFinalRecommendation() directly, because it has to tell a failure from a real
// recommendation.
QCoro::Task<QString> LLMMatchingService::generateFinalRecommendation(AngelInvestor investor, AspectAnswers results,
                                                                     ProfileData profile)
{
    const std::optional<QString> answer =
        co_await requestFinalRecommendation(std::move(investor), std::move(results), std::move(profile), m_cancellation->token());
    co_return answer.value_or(MatchingPrompts::finalFallbackText());
}

QCoro::Task<std::optional<QString>> LLMMatchingService::requestFinalRecommendation(AngelInvestor investor, AspectAnswers results,
                                                                                   ProfileData profile, Token token)
{
    const QString frame = QStringLiteral("=== Generating Final Recommendation for investor ") + investor.name;
    print(QString());
    print(frame + QStringLiteral(" - START ==="));
    setMatchingStatus(QStringLiteral("Generating final recommendation for investor ") + investor.name);
    const std::optional<QString> answer =
        co_await MatchingAiTransport::chat(m_rateLimiter, aiConfiguration(), finalRequest(investor, results, profile), token);
    if (!answer) {
        print(frame + QStringLiteral(" - END (FAILED) ===\n"));
        co_return std::nullopt;
    }
    print(QStringLiteral("[Final] Successfully generated recommendation for investor ") + investor.name);
    print(frame + QStringLiteral(" - END ===\n"));
    co_return answer->trimmed();
}

// --- The match of one investor ---

QString LLMMatchingService::pairKey(const QUuid &userId, const QUuid &investorId) const
{
    return UuidText::lower(userId) + QLatin1Char('/') + UuidText::lower(investorId);
}

// Outside a run nothing is remembered, so an investor analysed singly can be tried again at once.
void LLMMatchingService::rememberUnmatchedInRun(const QUuid &userId, const QUuid &investorId)
{
    if (m_isRunningMatching)
        m_unmatchedInRun.insert(pairKey(userId, investorId));
}

// Passes two gates in turn: first the pair's own, then one of the shared slots. In this order a
// duplicate call waits without using up a slot. When the first of two calls for a pair stores a
// match, the second then finds the row and returns true without asking the AI service; when the
// first found too few ratings during a run, the second is skipped.
QCoro::Task<bool> LLMMatchingService::analyzeInvestorMatch(AngelInvestor investor, QUuid userId)
{
    QPointer<LLMMatchingService> self(this);
    // Taken before the first wait, so a stop that comes while this call is still queued is noticed
    // once it gets its turn.
    const Token token = m_cancellation->token();
    const QString key = pairKey(userId, investor.id);
    QPointer<AsyncSemaphore> gate = m_pairGates.value(key);
    if (!gate) {
        gate = new AsyncSemaphore(1, this);
        m_pairGates.insert(key, gate);
    }
    AsyncSemaphore::Permit pairPermit = co_await gate->acquire();
    // The gate is a child of the engine, so its destruction also ends this wait. Members are read
    // next, hence the check.
    if (!self)
        co_return false;
    bool stored = false;
    if (m_unmatchedInRun.contains(key)) {
        print(QStringLiteral("[") + investor.name + QStringLiteral("] Already analysed in this run without a match; left for a later run."));
    } else {
        // Lives until the end of this block, so the slot is free again before the pair's gate is
        // given up.
        AsyncSemaphore::Permit slotPermit = co_await m_analysisSlots->acquire();
        if (self && !token.isCancelled())
            stored = co_await analyzeClaimedInvestor(investor, userId, token);
    }
    // Released by hand, because the test below has to see the gate's state without this permit.
    pairPermit = AsyncSemaphore::Permit();
    // Both conditions are needed. Releasing to a waiter takes it off the queue but leaves
    // available() at 0, so a count of 0 waiting alone would remove a gate that has just been
    // handed on.
    if (self && gate && gate->available() == 1 && gate->waiting() == 0) {
        m_pairGates.remove(key);
        gate->deleteLater();
    }
    co_return stored;
}

// Expects the caller to hold the pair's gate and a slot. Returns true when a row exists at the
// end, whether found or newly stored. Too few ratings or a missing recommendation mark the pair as
// done for this run; a failed fetch or a missing setting does not, so the pair can be tried again
// within it.
QCoro::Task<bool> LLMMatchingService::analyzeClaimedInvestor(AngelInvestor investor, QUuid userId, Token token)
{
    QPointer<LLMMatchingService> self(this);
    const QString name = investor.name;
    print(QString());
    print(QStringLiteral("=== Analyzing Investor Match for ") + name + QStringLiteral(" - START ==="));
    print(QStringLiteral("Checking if investor ") + name + QStringLiteral(" has already been processed for user ")
          + UuidText::upper(userId));

    const QPointer<BackendClient> client = m_context.client;
    if (!client) {
        print(QStringLiteral("Error during initial data fetch for investor ") + name
              + QStringLiteral(": no backend connection is set up for matching"));
        printAnalysisEnd(name, QStringLiteral("FAILED"));
        co_return false;
    }
    // Looked up before anything else, so a pair that is already stored costs no AI request.
    const BackendResult<QueryResponse> existing = co_await existingMatchQuery(client, userId, investor.id).execute();
    if (cancelled(self, token, name))
        co_return false;
    if (!existing) {
        print(QStringLiteral("Error during initial data fetch for investor ") + name + QStringLiteral(": ")
              + existing.error().description());
        printAnalysisEnd(name, QStringLiteral("FAILED"));
        co_return false;
    }
    // A body that cannot be decoded counts as no stored match and the analysis goes on; the upsert
    // on user and investor still prevents a second row.
    if (const Decoded<QList<ExistingMatch>> matches = ExistingMatch::listFromBody(existing->body); matches && !matches.value().isEmpty()) {
        print(QStringLiteral("Investor ") + name + QStringLiteral(" has already been processed for this user. Skipping analysis."));
        setMatchingStatus(QStringLiteral("ALREADY PROCESSED: ") + name);
        postInvestorProcessed(investor.id);
        printAnalysisEnd(name, QStringLiteral("ALREADY PROCESSED"));
        co_return true;
    }

    // Checked after the lookup, so investors that already have a row are reported as processed
    // even when the AI service is not set up.
    if (const std::optional<QString> missing = aiConfiguration().missingSetting()) {
        print(QStringLiteral("[") + name + QStringLiteral("] Matching needs the setting ") + *missing
              + QStringLiteral("; the investor is left for a later run."));
        co_return false;
    }

    // A QCoro task starts running when it is called, so both fetches are under way before the
    // first is awaited.
    QCoro::Task<std::optional<ProfileData>> profileFetch = fetchProfileData(userId);
    QCoro::Task<std::optional<QString>> experiencesFetch = fetchSimplifiedExperiences(investor.id);
    const std::optional<ProfileData> profile = co_await std::move(profileFetch);
    const std::optional<QString> fetchedExperiences = co_await std::move(experiencesFetch);
    if (cancelled(self, token, name))
        co_return false;
    // The profile is required, since each prompt is built from it. Missing experiences are
    // tolerated: experienceTextFor() passes on nullopt and the analysis continues.
    if (!profile) {
        print(QStringLiteral("[") + name + QStringLiteral("] Failed to fetch or decode user profile."));
        co_return false;
    }
    print(QStringLiteral("[") + name + QStringLiteral("] User Profile Data fetched successfully."));

    // Changes this coroutine's own copy of the investor, which the prompts below are built from;
    // the caller's object keeps its text.
    investor.simplified_relevant_experiences = co_await experienceTextFor(investor, fetchedExperiences, *profile, token);
    if (cancelled(self, token, name))
        co_return false;

    // All ratings are started in the first loop and collected in the second, so the wait is about
    // as long as the slowest one and not the sum. After a cancellation the loop still awaits each
    // of them before the check below ends the analysis.
    std::vector<QCoro::Task<std::pair<QString, QString>>> ratings;
    for (const QString &aspectKey : MatchingPrompts::aspectKeys())
        ratings.push_back(rateAspect(investor, aspectKey, *profile, token));
    AspectCollector collector;
    for (QCoro::Task<std::pair<QString, QString>> &rating : ratings) {
        const std::pair<QString, QString> answer = co_await std::move(rating);
        collector.record(answer.first, answer.second);
    }
    if (cancelled(self, token, name))
        co_return false;

    const AspectAnswers answers = collector.results();
    const int rated = MatchAnswerReading::ratedAspectCount(answers);
    // Too few ratings would make the score rest on too little, so no row is written. A stored row
    // would also make later runs skip this investor.
    if (rated < minimumRatedAspects) {
        print(QStringLiteral("[") + name + QStringLiteral("] Only %1 of %2 aspects got a rating; nothing is stored, so the investor can be matched later.")
                                              .arg(rated)
                                              .arg(MatchingPrompts::aspectKeys().size()));
        rememberUnmatchedInRun(userId, investor.id);
        co_return false;
    }

    const std::optional<QString> finalAnswer = co_await requestFinalRecommendation(investor, answers, *profile, token);
    if (cancelled(self, token, name))
        co_return false;
    if (!finalAnswer) {
        print(QStringLiteral("[") + name + QStringLiteral("] No recommendation from the AI service; nothing is stored, so the investor can be matched later."));
        rememberUnmatchedInRun(userId, investor.id);
        co_return false;
    }
    print(QStringLiteral("[analyzeInvestorMatch] Raw final recommendation string received:\n---\n") + *finalAnswer
          + QStringLiteral("\n---"));

    // The last check for cancellation is behind us: once the write is sent, a stop does not call
    // it back, and the result reports what was really stored.
    const bool stored = co_await storeMatch(matchRow(userId, investor, *profile, answers, *finalAnswer), name);
    if (!self)
        co_return false;
    co_return stored;
}

// Picks the text for the prompts. Up to 15000 characters pass unchanged, so 15000 is sent whole
// and 15001 is summarised. If the summary fails or is empty, the original is cut instead. A
// summary of "[]" is not an empty string and is used as it stands.
QCoro::Task<std::optional<QString>> LLMMatchingService::experienceTextFor(AngelInvestor investor, std::optional<QString> fetched,
                                                                          ProfileData profile, Token token)
{
    const QString prefix = QStringLiteral("[") + investor.name + QStringLiteral("] ");
    if (!fetched) {
        print(prefix + QStringLiteral("Warning: Failed to fetch simplified_relevant_experiences. Proceeding without it."));
        co_return std::nullopt;
    }
    const qsizetype length = ExperienceText::characterCount(*fetched);
    if (length <= ExperienceText::maxExperienceChars) {
        print(prefix + QStringLiteral("Fetched simplified_relevant_experiences successfully (%1 chars).").arg(length));
        co_return fetched;
    }
    print(prefix + QStringLiteral("Experience string (%1 chars) exceeds limit (%2). Attempting summarization...")
                       .arg(length)
                       .arg(ExperienceText::maxExperienceChars));
    const std::optional<QString> summary = co_await summarize(*fetched, profile, token);
    if (summary && !summary->isEmpty()) {
        print(prefix + QStringLiteral("Successfully summarized experiences (%1 chars).").arg(ExperienceText::characterCount(*summary)));
        co_return summary;
    }
    print(prefix + QStringLiteral("Summarization failed or returned empty. Falling back to simple truncation."));
    co_return ExperienceText::cut(*fetched);
}

QCoro::Task<bool> LLMMatchingService::storeMatch(MatchData match, QString investorName)
{
    const QPointer<BackendClient> client = m_context.client;
    if (!client)
        co_return false;
    const QUuid investorId = match.investor_id;
    const BackendResult<QueryResponse> response = co_await storeMatchQuery(client, match).execute();
    if (!response) {
        print(QStringLiteral("[") + investorName + QStringLiteral("] Could not store the match: ") + response.error().description());
        co_return false;
    }
    // No returned row means the pair was already there. That still counts as stored, so the notice
    // goes out and the caller gets true.
    if (response->rows().isEmpty())
        print(QStringLiteral("[") + investorName + QStringLiteral("] Another run stored this match first; its row is kept."));
    postInvestorProcessed(investorId);
    co_return true;
}

// Queued on the notification centre and not on the engine, so listeners run from the event loop,
// outside the coroutine, and the notice survives the engine's destruction. The id is sent in upper
// case, unlike in the queries.
void LLMMatchingService::postInvestorProcessed(const QUuid &investorId)
{
    const QString id = UuidText::upper(investorId);
    QMetaObject::invokeMethod(
        &NotificationCenter::shared(),
        [id] { NotificationCenter::shared().post(QStringLiteral("InvestorProcessed"), QVariantMap{{QStringLiteral("investorId"), id}}); },
        Qt::QueuedConnection);
}

// --- Stored matches ---

QCoro::Task<BackendResult<bool>> LLMMatchingService::loadMatchedInvestors()
{
    QPointer<LLMMatchingService> self(this);
    // Numbers the loads so that the latest one wins. If load 1 is still waiting when load 2
    // begins, the member is 2, and load 1 later finds 1 against 2 and leaves the list alone.
    const quint64 generation = ++m_loadGeneration;
    print(QString());
    print(QStringLiteral("=== Loading Matched Investors - START ==="));
    // The function and the client are copied out, because the context can be replaced, or the
    // engine destroyed, while the user is being looked up.
    const auto signedInUser = m_context.signedInUser;
    const QPointer<BackendClient> client = m_context.client;
    std::optional<QUuid> userId;
    if (signedInUser)
        userId = co_await signedInUser();
    // Covers both an absent lookup function and a lookup that finds nobody. The list from an
    // earlier load is left as it was.
    if (!userId) {
        print(QStringLiteral("ERROR: User not authenticated"));
        BackendError error;
        error.kind = BackendError::Kind::Unauthorized;
        error.httpStatus = 401;
        error.message = QStringLiteral("User not authenticated");
        co_return error;
    }
    print(QStringLiteral("User authenticated, proceeding with data fetch"));
    const QList<AngelInvestor> investors = co_await StoredMatchesLoader::load(client, *userId);
    // A load that a newer one has overtaken keeps its result to itself.
    if (self && generation == m_loadGeneration) {
        m_matchedInvestors = investors;
        Q_EMIT matchedInvestorsChanged();
        print(QStringLiteral("Loaded %1 matched investors").arg(investors.size()));
    }
    print(QStringLiteral("=== Loading Matched Investors - END ===\n"));
    // Tells whether this load found any matches, even if a newer load kept it from publishing
    // them. An empty list gives false, not an error.
    co_return !investors.isEmpty();
}
