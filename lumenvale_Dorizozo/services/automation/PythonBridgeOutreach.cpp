// The runs of PythonBridgeService that work through a list of investors in the user's browser:
// the connection requests and the warm-introduction research and sending, with their output
// protocols and their restart after the user has closed the browser.
#include "services/automation/PythonBridgeService.h"

#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/automation/AutomationChild.h"
#include "services/automation/AutomationPrompts.h"
#include "services/automation/ProgressLineParser.h"
#include "services/automation/ScriptEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <optional>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Name of the dynamic property that marks a child replaced by a restart. restartAfterBrowserClosed
// sets it before it stops the process and handleOutreachEnd reads it, so the mark travels with the
// process and not with the run, which goes on.
const char *const supersededProperty = "dorizozoSuperseded";

// Texts of one kind of run. textsFor fills the fields by position, so their order here has to
// match its three initializer lists: a swapped pair would still compile, since all the members are
// strings.
struct OutreachTexts
{
    // Base name without an extension: findScript appends ".py", and the same name labels the
    // progress and browser log posts of the run.
    QString script;
    QString missingScriptLine;
    QString missingScriptError;
    QString waiting;
    QString setupSuccess;
    QString setupFailure;
    // Holds a %1 for the joined profile links; failureLine takes the reason and errorLine the
    // stderr text in the same way.
    QString startLine;
    QString failureLine;
    QString successText;
    QString errorLine;
    QString retryLine;
};

// Phrases on stderr that mean the script could not get its browser. They are matched as
// case-sensitive substrings, and one hit is enough.
QStringList restartTexts(bool warmIntro)
{
    if (warmIntro) {
        return {QStringLiteral("To start chrome in Debug mode"), QStringLiteral("Failed to start a new Chrome instance"),
                QStringLiteral("close all existing Chrome instances"), QStringLiteral("Failed to initialize Playwright browser"),
                QStringLiteral("ECONNREFUSED")};
    }
    // This list is stricter than the warm-introduction one: "ECONNREFUSED" alone matches there,
    // while here it needs "connect " in front of it.
    return {QStringLiteral("Failed to start a new Chrome instance"), QStringLiteral("connect ECONNREFUSED"),
            QStringLiteral("To start chrome in Debug mode, you need to close all existing Chrome instances")};
}

// Builds the one JSON argument the script receives. Two links a and b become
// [{"linkedin_url":"a"},{"linkedin_url":"b"}], in the given order and with duplicates kept; no
// links give [].
QString outreachArgument(const QStringList &urls)
{
    QJsonArray array;
    for (const QString &url : urls)
        array.append(QJsonObject{{QStringLiteral("linkedin_url"), url}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Tells the result line by its text, without parsing it.
// {"total_processed":2,"total_successful":1,"failed_profiles":[]} matches; a line with another key
// first, or with a space before a colon, does not.
bool isFinalJsonResults(const QString &line)
{
    return line.startsWith(QStringLiteral("{\"total_processed\":")) && line.contains(QStringLiteral("\"total_successful\":"))
           && line.contains(QStringLiteral("\"failed_profiles\":"));
}

} // namespace

// One outreach request: it lives as long as its children and restarts need it.
struct PythonBridgeService::OutreachRun
{
    OutreachKind kind = OutreachKind::ConnectionRequests;
    QStringList urls;
    // Reports the outcome of a launch, not of the run. A browser restart launches again, so it can
    // be called more than once, then with the new process.
    AutomationCompletion completion;
    // Set for warm introductions; called through the event loop when the script writes its final
    // signal.
    std::function<void()> onCompletionSignal;
    // May be empty, which counts as not cancelled. It is asked just before a child starts and
    // again before a retry.
    std::function<bool()> isCancelled;
    // Set for warm introductions; queued by reportOutreachEnd once the end of the child counts as
    // the end of the run.
    std::function<void()> onRunEnded;
    // Set for connection requests; gets the summary from the script's end line, or a substitute
    // map if the script exits without one.
    std::function<void(const QVariantMap &)> onConnectionRequestsEnded;
    QString script;
    // Newest child of the run. Handlers compare it with their own process to tell whether a line
    // or an end still matters, and it turns null once the process object is destroyed.
    QPointer<QProcess> current;
    bool endReported = false; // the current child wrote its end line
    // True from the first restart-worthy error until the user declines or the delayed retry
    // begins. Meanwhile no second prompt opens and an end of the child is held back.
    bool restartPending = false;
    // Counts over the whole request, not per child, so a browser that keeps failing runs into
    // maxBrowserRestarts.
    int restarts = 0;
    // The current child ended while the user was asked to close the browser.
    std::optional<std::pair<int, bool>> endWhileAsking;
};

namespace {

OutreachTexts textsFor(PythonBridgeService::OutreachKind kind)
{
    switch (kind) {
    case PythonBridgeService::OutreachKind::ConnectionRequests:
        return {QStringLiteral("connection_request_agent"),
                QStringLiteral("Could not find connection_request_agent.py script"),
                QStringLiteral("Could not find connection request script"),
                QStringLiteral("⚠️ Python environment not set up yet, setting up now for connection requests..."),
                QStringLiteral("✅ Python environment setup was successful, continuing with connection requests"),
                QStringLiteral("❌ Python environment setup failed, cannot continue with connection requests"),
                QStringLiteral("Starting LinkedIn connection requests with URLs: %1"),
                QStringLiteral("Failed to start connection requests: %1"),
                QStringLiteral("Started connection requests"),
                QStringLiteral("Connection request error: %1"),
                QStringLiteral("Restarting connection requests after browser warning confirmation.")};
    case PythonBridgeService::OutreachKind::WarmIntroResearch:
        return {QStringLiteral("LinkedIn_WarmIntro_Researcher"),
                QStringLiteral("Could not find LinkedIn_WarmIntro_Researcher.py script"),
                QStringLiteral("Could not find warm intro research script"),
                QStringLiteral("⚠️ Python environment not set up yet, setting up now for warm intro research..."),
                QStringLiteral("✅ Python environment setup was successful, continuing with warm intro research"),
                QStringLiteral("❌ Python environment setup failed, cannot continue with warm intro research"),
                QStringLiteral("Starting LinkedIn warm intro research with URLs: %1"),
                QStringLiteral("Failed to start warm intro research: %1"),
                QStringLiteral("Started warm intro research"),
                QStringLiteral("Warm intro research error: %1"),
                QStringLiteral("Retrying warm intro research after browser warning confirmation (process not cancelled).")};
    // Leaves the switch for the return below it, which gives the function a result on each path.
    case PythonBridgeService::OutreachKind::WarmIntroSending:
        break;
    }
    return {QStringLiteral("Send_Warm_Intro_Request"),
            QStringLiteral("Could not find Send_Warm_Intro_Request.py script"),
            QStringLiteral("Could not find warm intro message script"),
            QStringLiteral("⚠️ Python environment not set up yet, setting up now for warm intro message sender..."),
            QStringLiteral("✅ Python environment setup was successful, continuing with warm intro message sender"),
            QStringLiteral("❌ Python environment setup failed, cannot continue with warm intro message sender"),
            QStringLiteral("Starting LinkedIn warm intro message sending with URLs: %1"),
            QStringLiteral("Failed to start warm intro message sending: %1"),
            QStringLiteral("Started warm intro message sending"),
            QStringLiteral("Warm intro message error: %1"),
            QStringLiteral("Retrying warm intro message sending after browser warning confirmation (process not cancelled).")};
}

} // namespace

// Returns before the run is over. The completion tells whether a child started, and onRunEnded
// later receives the summary map.
void PythonBridgeService::runConnectionRequests(const QStringList &urls, AutomationCompletion completion,
                                                std::function<void(const QVariantMap &)> onRunEnded, std::function<bool()> isCancelled)
{
    // Shared, because the handlers of the child, the timers and the waiting set-up callbacks hold
    // the run after this method has returned.
    auto run = std::make_shared<OutreachRun>();
    run->kind = OutreachKind::ConnectionRequests;
    run->urls = urls;
    run->completion = std::move(completion);
    run->onConnectionRequestsEnded = std::move(onRunEnded);
    run->isCancelled = std::move(isCancelled);
    runOutreach(run);
}

// Two callbacks mark the finish: onCompletionSignal when the script writes its final signal, and
// onRunEnded when its process has ended. A script that dies early triggers just the second.
void PythonBridgeService::runWarmIntroResearch(const QStringList &urls, AutomationCompletion completion,
                                               std::function<void()> onCompletionSignal, std::function<bool()> isCancelled,
                                               std::function<void()> onRunEnded)
{
    runWarmIntro(OutreachKind::WarmIntroResearch, urls, std::move(completion), std::move(onCompletionSignal), std::move(isCancelled),
                 std::move(onRunEnded));
}

void PythonBridgeService::runWarmIntroMessageSending(const QStringList &urls, AutomationCompletion completion,
                                                     std::function<void()> onCompletionSignal, std::function<bool()> isCancelled,
                                                     std::function<void()> onRunEnded)
{
    runWarmIntro(OutreachKind::WarmIntroSending, urls, std::move(completion), std::move(onCompletionSignal), std::move(isCancelled),
                 std::move(onRunEnded));
}

// Common start of both warm-introduction runs; the kind picks the script and the texts, and
// decides which progress lines are relayed.
void PythonBridgeService::runWarmIntro(OutreachKind kind, const QStringList &urls, AutomationCompletion completion,
                                       std::function<void()> onCompletionSignal, std::function<bool()> isCancelled,
                                       std::function<void()> onRunEnded)
{
    auto run = std::make_shared<OutreachRun>();
    run->kind = kind;
    run->urls = urls;
    run->completion = std::move(completion);
    run->onCompletionSignal = std::move(onCompletionSignal);
    run->isCancelled = std::move(isCancelled);
    run->onRunEnded = std::move(onRunEnded);
    runOutreach(run);
}

// Goes through the preconditions in order: Python environment, browser set-up, interpreter path,
// script file. It is entered again from the top after a wait and after a restart, so the checks
// must bear repetition.
void PythonBridgeService::runOutreach(std::shared_ptr<OutreachRun> run)
{
    const OutreachTexts texts = textsFor(run->kind);
    // True means that this pass is over: the set-up either calls runOutreach again with the same
    // run or reports its failure through the completion.
    if (waitForEnvironment({texts.waiting, texts.setupSuccess, texts.setupFailure}, [this, run] { runOutreach(run); }, run->completion))
        return;
    if (!m_browserAutomationSetup) {
        // The set-up can finish after the service is destroyed. The guarded pointer is then null,
        // and the completion reports a failure instead of a call into a dead object.
        QPointer<PythonBridgeService> self(this);
        setupBrowserAutomation([self, run](bool ready) {
            if (ready && self)
                self->runOutreach(run);
            else
                run->completion(AutomationResult::failure(QStringLiteral("Browser automation setup failed")), nullptr);
        });
        return;
    }
    if (m_venvPythonPath.isEmpty()) {
        run->completion(AutomationResult::failure(QStringLiteral("Virtual environment not initialized")), nullptr);
        return;
    }
    m_logger.info(texts.startLine.arg(run->urls.join(QStringLiteral(", "))));
    // A restart passes here too. The new child gets the full list of links again, so its count has
    // to begin at zero.
    if (run->kind == OutreachKind::ConnectionRequests)
        resetConnectionTracking(run->urls.size());
    const std::optional<QString> script = findScript(texts.script);
    if (!script) {
        m_logger.error(texts.missingScriptLine);
        run->completion(AutomationResult::failure(texts.missingScriptError), nullptr);
        return;
    }
    // Kept in the run because launchOutreach needs the path after its wait for the credentials.
    run->script = *script;
    launchOutreach(run);
}

// Fetches credentials, starts the child and connects it to the run. The run is taken by value: a
// coroutine keeps its parameters across co_await, while a reference could dangle by the time it
// resumes.
QCoro::Task<> PythonBridgeService::launchOutreach(std::shared_ptr<OutreachRun> run)
{
    QPointer<PythonBridgeService> self(this);
    const OutreachTexts texts = textsFor(run->kind);
    const AutomationCredentials credentials = co_await fetchCredentials(credentialsProvider());
    // No member may be touched after the wait until this check has passed. If the service is gone,
    // the launch ends here without calling the completion.
    if (!self)
        co_return;
    // A session alone is not enough, since the user ID goes into the script's environment as well.
    if (!credentials.hasSession() || credentials.userId.isEmpty()) {
        m_logger.error(texts.failureLine.arg(QStringLiteral("User must be authenticated")));
        run->completion(AutomationResult::failure(QStringLiteral("User must be authenticated"), 401), nullptr);
        co_return;
    }
    // A run stopped while its start waited (for the set-up or the credentials) starts no child:
    // the script would act in the founder's account for a run that is over.
    if (run->isCancelled && run->isCancelled()) {
        m_logger.info(texts.failureLine.arg(QStringLiteral("stopped before the script started")));
        run->completion(AutomationResult::failure(QStringLiteral("Stopped before the script started")), nullptr);
        co_return;
    }
    const QProcessEnvironment environment = ScriptEnvironment::forScript(
        scriptsFolder(), venvFolder(), credentials, ScriptEnvironment::Session::AuthToken, credentials.userId, m_config.applicationEnvironment);
    const QString argument = outreachArgument(run->urls);
    m_logger.info(QStringLiteral("Environment configured"));
    m_logger.info(QStringLiteral("Running %1 with command: %2 %3 '%4'").arg(texts.script, m_venvPythonPath, run->script, argument));
    AutomationError error;
    AutomationChild *child = launch({run->script, argument}, environment, credentials.account, &error);
    if (!child) {
        m_logger.error(texts.failureLine.arg(error.description));
        run->completion(AutomationResult::failure(error), nullptr);
        co_return;
    }
    QProcess *process = child->process();
    // Set before the handlers are attached, so that the lines and the end of the new child are not
    // taken for those of a replaced one.
    run->current = process;
    // A restart reuses the run, so a mark left by the previous child would hide a missing end line
    // of this one.
    run->endReported = false;
    const bool connectionRequests = run->kind == OutreachKind::ConnectionRequests;
    // The handler's copy of the shared pointer keeps the run alive while the child can still
    // write.
    child->onOutput([this, run, process, connectionRequests](const OutputStreamReader::Read &read) {
        if (connectionRequests && !read.text.isEmpty())
            m_logger.info(QStringLiteral("Connection request output: %1").arg(read.text));
        for (const QString &line : read.lines) {
            if (connectionRequests) {
                // Connection-request lines are interpreted whichever child wrote them, so late
                // lines of a replaced child still reach the logs and the tracking; the test below
                // limits just the run's own callback.
                const std::optional<QVariantMap> end = handleConnectionRequestLine(line);
                if (end && run->current == process && !run->endReported) {
                    // Set before the callback, so a second end line of the same child does not
                    // call it again, and the later exit finds the run already reported.
                    run->endReported = true;
                    if (run->onConnectionRequestsEnded)
                        run->onConnectionRequestsEnded(*end);
                }
            } else if (run->current == process) {
                handleWarmIntroLine(run, line);
            }
        }
    });
    child->onError([this, run](const OutputStreamReader::Read &read) { handleOutreachError(run, read.text); });
    // The process goes along because handleOutreachEnd has to tell which child ended: the current
    // one or one that a restart replaced.
    child->onEnd([this, run, process](int status, bool bySignal) { handleOutreachEnd(run, process, status, bySignal); });
    if (connectionRequests) {
        setCurrentConnectionRequestProcess(process);
        m_logger.info(QStringLiteral("Stored connection request process PID: %1").arg(process->processId()));
    }
    // Comes last, so the receiver gets a process whose handlers are attached and, for connection
    // requests, whose slot is already set.
    run->completion(AutomationResult::success(texts.successText), process);
}

// Sorts stderr text: a browser phrase leads to the prompt and a possible restart, while other text
// is logged and passed to the browser log without ending anything.
void PythonBridgeService::handleOutreachError(const std::shared_ptr<OutreachRun> &run, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    m_logger.error(textsFor(run->kind).errorLine.arg(text));
    const bool warmIntro = run->kind != OutreachKind::ConnectionRequests;
    const QStringList conditions = restartTexts(warmIntro);
    const bool restartCondition = std::any_of(conditions.cbegin(), conditions.cend(),
                                              [&](const QString &needle) { return text.contains(needle); });
    // With a limit of 2, errors at restart counts 0 and 1 lead to the prompt; at 2 the text goes
    // to the browser log like an ordinary error.
    if (!restartCondition || run->restarts >= m_config.maxBrowserRestarts) {
        if (restartCondition)
            m_logger.error(QStringLiteral("Browser restart limit reached; not restarting again"));
        postBrowserLog(text, textsFor(run->kind).script);
        return;
    }
    // The script may write several chunks about one failure. The first opens the prompt; those
    // that follow while it is pending are just logged.
    if (run->restartPending)
        return;
    // Set before the timer fires, so that a chunk arriving in between does not queue a second
    // prompt.
    run->restartPending = true;
    // confirmBrowserClosed returns the user's answer directly, so calling it here would keep the
    // child's error handler on the stack until the user decides. The event loop calls it instead.
    QTimer::singleShot(0, this, [this, run] { restartAfterBrowserClosed(run); });
}

// Asks the user to close the browser. After a yes it waits, stops the old child and sends the run
// through runOutreach again; after a no the old child simply carries on.
void PythonBridgeService::restartAfterBrowserClosed(std::shared_ptr<OutreachRun> run)
{
    if (!m_prompts->confirmBrowserClosed()) {
        // Cleared first, so that a later browser error of the same child can ask again.
        run->restartPending = false;
        // No restart follows, so an end that came meanwhile is reported after all.
        if (const auto ended = std::exchange(run->endWhileAsking, std::nullopt))
            reportOutreachEnd(run, ended->first, ended->second);
        return;
    }
    // restartPending stays true during this wait of three seconds, scaled by DelayScale. An end of
    // the old child in that time is therefore stored, not reported.
    QTimer::singleShot(DelayScale::scaled(3000ms), this, [this, run] {
        run->restartPending = false;
        // An end stored until now belongs to the child that is being replaced, so the retry drops
        // it.
        run->endWhileAsking.reset();
        if (run->isCancelled && run->isCancelled()) {
            m_logger.info(QStringLiteral("Skipping retry after browser warning confirmation because process was cancelled."));
            return;
        }
        m_logger.info(textsFor(run->kind).retryLine);
        // The child that could not reach the browser is stopped; its end reports nothing.
        if (QProcess *old = run->current) {
            // Has to precede the stop: the end handler looks for this mark, and without it the
            // forced end would be reported as the end of the run.
            old->setProperty(supersededProperty, true);
            stopTracked(old);
        }
        // Counted before the new launch, so that an error of the next child is measured against
        // the limit correctly. runOutreach repeats its checks and fetches credentials anew.
        ++run->restarts;
        runOutreach(run);
    });
}

// Decides what the end of a child means: nothing for a replaced one, a held result while a restart
// is pending, otherwise the end of the run.
void PythonBridgeService::handleOutreachEnd(const std::shared_ptr<OutreachRun> &run, QProcess *process, int status, bool bySignal)
{
    const bool connectionRequests = run->kind == OutreachKind::ConnectionRequests;
    // Both tests are needed. After the stop the old process is still run->current until the new
    // launch has its credentials, so the property covers that time; the comparison covers the time
    // after.
    const bool superseded = process->property(supersededProperty).toBool() || run->current != process;
    // Stands before the superseded check, so that a replaced child also frees its slot and has its
    // status logged.
    if (connectionRequests) {
        // Only this child's own slot is cleared: a newer child may already be tracked.
        if (m_currentConnectionRequestProcess == process)
            setCurrentConnectionRequestProcess(nullptr);
        if (status == 0)
            m_logger.info(QStringLiteral("Connection requests completed successfully"));
        else
            m_logger.error(QStringLiteral("Connection requests failed with status: %1").arg(status));
    }
    if (superseded)
        return;
    if (run->restartPending) {
        // The user's answer decides its fate: a no reports this pair through reportOutreachEnd, a
        // yes discards it.
        run->endWhileAsking = std::make_pair(status, bySignal);
        return;
    }
    reportOutreachEnd(run, status, bySignal);
}

// Turns the exit of the child into the messages that listeners wait for. handleOutreachEnd calls
// it directly, and restartAfterBrowserClosed calls it for an end that was held back.
void PythonBridgeService::reportOutreachEnd(const std::shared_ptr<OutreachRun> &run, int status, bool bySignal)
{
    if (run->kind == OutreachKind::ConnectionRequests) {
        // The summary was handed on when its line was read, so the exit adds nothing.
        if (run->endReported)
            return;
        // The screens wait for the end line; a script that died without it still ends the run.
        m_logger.error(QStringLiteral("The connection-request script ended without its summary (status %1)").arg(status));
        // Without a summary the run counts as failed whatever the exit status: status 0 gives
        // success false together with exit_status 0.
        const QVariantMap end{{QStringLiteral("success"), false},
                              {QStringLiteral("exit_status"), status},
                              {QStringLiteral("error"), QStringLiteral("The connection-request script ended without its summary")}};
        run->endReported = true;
        // Uses the same notification and callback as a real summary, so receivers need no separate
        // path for a script that died.
        NotificationCenter::shared().post(OutreachProcessComplete, end);
        if (run->onConnectionRequestsEnded)
            run->onConnectionRequestsEnded(end);
        return;
    }
    const QString name = run->kind == OutreachKind::WarmIntroResearch ? QStringLiteral("Warm intro research")
                                                                      : QStringLiteral("Warm intro message");
    // A child ended by a signal counts as an unexpected end even if its status is 0.
    if (status == 0 && !bySignal) {
        m_logger.info(QStringLiteral("%1 process terminated successfully (status 0).").arg(name));
        // A clean exit is not enough by itself: without the final signal line, listeners get an
        // ERROR phase.
        if (!run->endReported)
            postProgress({{QStringLiteral("phase"), QStringLiteral("ERROR")},
                          {QStringLiteral("message"), QStringLiteral("Process ended without its completion signal")}},
                         textsFor(run->kind).script);
    } else {
        m_logger.error(QStringLiteral("%1 process terminated unexpectedly with status %2, reason: %3.")
                           .arg(name)
                           .arg(status)
                           .arg(bySignal ? QStringLiteral("uncaught signal") : QStringLiteral("exit")));
        postProgress({{QStringLiteral("phase"), QStringLiteral("ERROR")},
                      {QStringLiteral("message"), QStringLiteral("Process terminated unexpectedly (Status: %1)").arg(status)}},
                     textsFor(run->kind).script);
    }
    // The final signal is handed on through the event queue: the end follows it.
    if (run->onRunEnded)
        QTimer::singleShot(0, this, [run] { run->onRunEnded(); });
}

// Handles one output line of a warm-introduction child. The caller has already checked that the
// child is the current one.
void PythonBridgeService::handleWarmIntroLine(const std::shared_ptr<OutreachRun> &run, const QString &rawLine)
{
    // Surrounding blanks and a trailing carriage return would defeat the exact comparison with
    // FinalSignal.
    const QString line = rawLine.trimmed();
    if (line.isEmpty())
        return;
    m_logger.debug(QStringLiteral("Checking warm intro stdout line: '%1'").arg(line));
    if (line == FinalSignal) {
        m_logger.info(QStringLiteral("✅ Detected PROCESS_COMPLETE_FINAL_SIGNAL. Calling completion signal handler."));
        // Set at once although the callback is queued: the process may end before the queue runs,
        // and its end handler must already find the signal noted.
        run->endReported = true;
        if (run->onCompletionSignal)
            QTimer::singleShot(0, this, [run] { run->onCompletionSignal(); });
        return;
    }
    // The prefix may stand anywhere in the line; a line without it goes no further than the debug
    // log.
    if (!line.contains(ProgressLineParser::Prefix))
        return;
    const ProgressReport report = ProgressLineParser::outreach(line);
    // Of the research run only its errors are relayed, so that the board can say what went wrong.
    if (run->kind != OutreachKind::WarmIntroSending && report.info.value(QStringLiteral("phase")).toString() != u"ERROR")
        return;
    m_logger.info(QStringLiteral("Progress update received: %1").arg(line));
    postProgress(report.info, textsFor(run->kind).script);
}

// connection-request output protocol

void PythonBridgeService::resetConnectionTracking(qint64 expected)
{
    m_expectedProfileCount = expected;
    m_completedProfileCount = 0;
    // Without this, profiles reported before a restart would be taken for duplicates when the new
    // child reports them.
    m_processedProfileUrls.clear();
    m_logger.info(QStringLiteral("🔢 Initialized tracking: expecting %1 profiles to complete").arg(expected));
    // Emitted after the three fields are reset, so that listeners do not see a mix of old and new
    // values.
    Q_EMIT connectionTrackingChanged();
}

// Interprets one line and returns the summary map for a readable end line, otherwise nothing. The
// fixed protocol lines are tested before the general progress prefix, so that they are not parsed
// as profile progress.
std::optional<QVariantMap> PythonBridgeService::handleConnectionRequestLine(const QString &rawLine)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty())
        return std::nullopt;
    // Taken before the line is interpreted, for the two signals below that log the final tracking
    // state.
    const QString tracking = QStringLiteral("%1/%2, processed URLs: %3")
                                 .arg(m_completedProfileCount)
                                 .arg(m_expectedProfileCount)
                                 .arg(processedProfileUrls().join(QStringLiteral(", ")));
    // The result line is logged but does not end the run; that takes the OUTREACH_ALL_COMPLETE
    // line.
    if (isFinalJsonResults(line)) {
        m_logger.info(QStringLiteral("📊 Final JSON results received: %1").arg(line));
        return std::nullopt;
    }
    if (line == u"Connection requests completed successfully") {
        m_logger.info(QStringLiteral("✅ Detected 'Connection requests completed successfully' - but waiting for PROGRESS:OUTREACH_ALL_COMPLETE signal"));
        return std::nullopt;
    }
    if (line == u"PROGRESS:ALL_PROFILES_PROCESSED") {
        m_logger.info(QStringLiteral("✅ Received explicit completion signal - all profiles processed"));
        m_logger.info(QStringLiteral("✅ Final tracking state: ") + tracking);
        return std::nullopt;
    }
    if (line == u"PROGRESS:ALL_PROFILES_FAILED") {
        m_logger.error(QStringLiteral("❌ Received failure signal - process failed"));
        m_logger.error(QStringLiteral("❌ Final tracking state: ") + tracking);
        return std::nullopt;
    }
    // The last colon belongs to the prefix, so the rest is pure JSON:
    // PROGRESS:OUTREACH_ALL_COMPLETE:{"success":true} leaves {"success":true}.
    const QString endPrefix = QStringLiteral("PROGRESS:OUTREACH_ALL_COMPLETE:");
    if (line.startsWith(endPrefix)) {
        m_logger.info(QStringLiteral("✅ Received outreach completion signal with summary data"));
        const QString summary = line.mid(endPrefix.size());
        m_logger.info(QStringLiteral("📊 Outreach completion summary: %1").arg(summary));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(summary.toUtf8(), &error);
        // An unreadable summary does not count as an end. endReported stays false, and the exit of
        // the child then produces the substitute summary in reportOutreachEnd.
        if (error.error != QJsonParseError::NoError) {
            m_logger.error(QStringLiteral("❌ Failed to parse outreach summary JSON: %1").arg(error.errorString()));
            return std::nullopt;
        }
        // Valid JSON that is not an object, such as an array, is handled like an unreadable
        // summary.
        if (!document.isObject())
            return std::nullopt;
        m_logger.info(QStringLiteral("📊 Parsed summary: %1").arg(summary));
        const QVariantMap end = document.object().toVariantMap();
        // Informs the general listeners; the returned map lets the output handler inform the run's
        // own callback.
        NotificationCenter::shared().post(OutreachProcessComplete, end);
        return end;
    }
    const QString script = textsFor(OutreachKind::ConnectionRequests).script;
    if (!line.contains(ProgressLineParser::Prefix)) {
        postBrowserLog(line, script);
        return std::nullopt;
    }
    m_logger.info(QStringLiteral("Progress update received: %1").arg(line));
    const ProgressReport report = ProgressLineParser::outreach(line);
    const QString phase = report.info.value(QStringLiteral("phase")).toString();
    // A profile counts when the line names it and its phase is a final one. Lines with other
    // phases are passed on as progress without touching the count.
    if (report.info.contains(QStringLiteral("url")) && (phase == u"COMPLETE" || phase == u"SKIPPED" || phase == u"ERROR"))
        trackProfileReport(phase, report.info.value(QStringLiteral("url")).toString(), report.info.value(QStringLiteral("message")).toString());
    postProgress(report.info, script);
    postBrowserLog(line, script);
    return std::nullopt;
}

// Counts a profile once by its URL, but posts ProfileOutreachComplete for repeated reports as
// well.
void PythonBridgeService::trackProfileReport(const QString &phase, const QString &profile, const QString &error)
{
    // SKIPPED is counted and logged like a completed profile; just ERROR takes the failure texts.
    const bool failed = phase == u"ERROR";
    // With 3 expected, A complete, B failed and A complete again give the counts 1, 2 and still 2.
    if (!m_processedProfileUrls.contains(profile)) {
        m_processedProfileUrls.insert(profile);
        ++m_completedProfileCount;
        m_logger.info((failed ? QStringLiteral("❌ Profile failed (%1/%2): %3") : QStringLiteral("✅ Profile completed (%1/%2): %3"))
                          .arg(m_completedProfileCount)
                          .arg(m_expectedProfileCount)
                          .arg(profile));
        // Reaching the expected count is logged but ends nothing: the run still waits for its end
        // line or its exit.
        if (m_completedProfileCount >= m_expectedProfileCount)
            m_logger.info(QStringLiteral("🎉 All profiles processed via count tracking - but waiting for PROGRESS:OUTREACH_ALL_COMPLETE signal"));
        Q_EMIT connectionTrackingChanged();
    } else {
        m_logger.error((failed ? QStringLiteral("⚠️ Duplicate ERROR signal received for already processed profile: %1 - ignoring")
                               : QStringLiteral("⚠️ Duplicate COMPLETE signal received for already processed profile: %1 - ignoring"))
                           .arg(profile));
    }
    // The status is the phase of this very report, so a repeated profile may arrive with a
    // different status than before.
    QVariantMap info{{QStringLiteral("profileUrl"), profile}, {QStringLiteral("status"), phase}};
    if (failed)
        info.insert(QStringLiteral("error"), error);
    NotificationCenter::shared().post(ProfileOutreachComplete, info);
}
