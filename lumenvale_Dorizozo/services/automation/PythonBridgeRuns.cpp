// The runs of PythonBridgeService that share the common launch: the profile research run,
// the message generator and the LinkedIn login browser.
#include "services/automation/PythonBridgeService.h"

#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "services/automation/AutomationChild.h"
#include "services/automation/ProgressLineParser.h"
#include "services/automation/ScriptEnvironment.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

using namespace std::chrono_literals;

// One research request: its links, its completion and the environment its children share.
struct PythonBridgeService::ResearchRun
{
    QStringList urls;
    // Called for the first start and again for a retry, each time with the process of that attempt
    // or with the error.
    AutomationCompletion completion;
    QString script;
    // Built once in launchResearch and reused by retries, which therefore run with the credentials
    // of the first start.
    QProcessEnvironment environment;
    BackendAccount account;
    // Lets handleResearchError stop the child that is running now; it turns null when the process
    // object is destroyed.
    QPointer<QProcess> current;
    int restarts = 0;
    // Set when a child is stopped for a restart. Its end handler reads the flag to start the next
    // child instead of reporting the end.
    bool restartPending = false;
};

namespace {

// Matched as case-sensitive substrings, after handleResearchError has found a sign of an error in
// the same chunk.
const QStringList browserRestartTexts = {
    QStringLiteral("Failed to start a new Chrome instance"),
    QStringLiteral("connect ECONNREFUSED"),
    QStringLiteral("To start chrome in Debug mode, you need to close all existing Chrome instances"),
};

bool containsAny(const QString &text, const QStringList &needles)
{
    return std::any_of(needles.cbegin(), needles.cend(), [&](const QString &needle) { return text.contains(needle); });
}

// Builds the JSON argument with a fresh upper-case UUID per link. A retry builds it anew, so the
// ids differ between two attempts while the links stay the same.
QString researchArgument(const QStringList &urls)
{
    QJsonArray array;
    for (const QString &url : urls) {
        array.append(QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                                 {QStringLiteral("linkedin_url"), url}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Serves as the file name for findScript and as the label of the posts about this script.
const QString generatorScriptName = QStringLiteral("message_generator");

// Accepts a complete JSON object or array on one line; a bare value such as 42 does not count.
bool isJsonContainer(const QString &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && (document.isObject() || document.isArray());
}

} // namespace

// False means that the environment is ready and the caller goes on. True means that the caller
// must return: later either resume runs or the completion gets a failure.
bool PythonBridgeService::waitForEnvironment(const WaitTexts &texts, std::function<void()> resume, AutomationCompletion completion)
{
    if (m_environmentSetupDone)
        return false;
    m_logger.info(texts.waiting);
    m_logger.info(QStringLiteral("👂 Adding observer for Python environment setup completion"));
    // The callback needs the observer's id to remove itself, but the id is known only once observe
    // has returned. The shared integer is filled then and read when the notification comes.
    auto observerId = std::make_shared<int>(0);
    *observerId = NotificationCenter::shared().observe(
        PythonEnvironmentSetupComplete, this, [this, observerId, texts, resume, completion](const QVariantMap &) {
            m_logger.info(QStringLiteral("🗑️ Removing Python environment setup observer"));
            // One wait answers one notification. Left in place, the observer would resume this
            // request again after a later set-up.
            NotificationCenter::shared().removeObserver(*observerId);
            // The notification says that the set-up has ended, not that it worked; the flag tells
            // the two apart.
            if (m_environmentSetupDone) {
                m_logger.info(texts.success);
                resume();
            } else {
                m_logger.error(texts.failure);
                completion(AutomationResult::failure(QStringLiteral("Python environment setup failed")), nullptr);
            }
        });
    m_logger.info(QStringLiteral("🚀 Starting Python environment setup"));
    // Started after the observer is registered, so that a set-up which finishes at once is not
    // missed.
    setupPythonEnvironment();
    return true;
}

// Maps a base name to a path: "message_generator" becomes message_generator.py in the scripts
// folder. A missing file, or a folder of that name, gives no value.
std::optional<QString> PythonBridgeService::findScript(const QString &name) const
{
    const QString path = scriptsFolder() + QLatin1Char('/') + name + QStringLiteral(".py");
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

// Starts the virtual environment's Python with the given arguments. A null result means that the
// start failed and error holds the reason; callers attach their handlers after a successful
// return.
AutomationChild *PythonBridgeService::launch(const QStringList &arguments, const QProcessEnvironment &environment, const BackendAccount &account, AutomationError *error)
{
    auto *child = new AutomationChild(this);
    if (!child->start(m_venvPythonPath, arguments, environment, error))
        return nullptr;
    // Handed over after the start has succeeded, so a failed launch is not given the account.
    child->holdAccount(account);
    return child;
}

// Fetching the credentials is the refresh itself, and the result serves just to log a failure. The
// environment of the child that is already running does not change.
void PythonBridgeService::refreshSessionAfterExpiry()
{
    m_logger.error(QStringLiteral("JWT expired error detected, refreshing token"));
    // The pointer is a parameter and not a capture: the lambda object is gone when this method
    // returns, while a coroutine keeps its parameters in its own frame.
    auto refresh = [](QPointer<PythonBridgeService> self) -> QCoro::Task<> {
        const AutomationCredentials credentials = co_await fetchCredentials(self->credentialsProvider());
        // The service may have been destroyed during the wait, so the pointer is tested before the
        // logger is used.
        if (self && !credentials.hasSession())
            self->m_logger.error(QStringLiteral("Failed to refresh token: %1").arg(credentials.sessionError.description));
    };
    refresh(QPointer<PythonBridgeService>(this));
}

// profile research

void PythonBridgeService::runLinkedInAutomation(const QStringList &urls, AutomationCompletion completion)
{
    // The method starts again from here after each wait below, so this line can appear more than
    // once for one request.
    m_logger.info(QStringLiteral("🚀 Starting LinkedIn automation for %1 URLs").arg(urls.size()));
    const WaitTexts texts{QStringLiteral("⚠️ Python environment not set up yet, setting up now..."),
                          QStringLiteral("✅ Python environment setup was successful, continuing with LinkedIn automation"),
                          QStringLiteral("❌ Python environment setup failed, cannot continue with LinkedIn automation")};
    // The lambda holds copies of the links and the completion, because the caller's arguments may
    // be gone when the set-up ends.
    if (waitForEnvironment(texts, [this, urls, completion] { runLinkedInAutomation(urls, completion); }, completion))
        return;
    if (!m_browserAutomationSetup) {
        // If the service no longer exists when the browser set-up reports back, the completion
        // still gets its failure.
        QPointer<PythonBridgeService> self(this);
        setupBrowserAutomation([self, urls, completion](bool ready) {
            if (ready && self)
                self->runLinkedInAutomation(urls, completion);
            else
                completion(AutomationResult::failure(QStringLiteral("Browser automation setup failed")), nullptr);
        });
        return;
    }
    m_logger.debug(QStringLiteral("URLs to process: %1").arg(urls.join(QStringLiteral(", "))));
    if (m_venvPythonPath.isEmpty()) {
        m_logger.error(QStringLiteral("Virtual environment not initialized"));
        completion(AutomationResult::failure(QStringLiteral("Virtual environment not initialized")), nullptr);
        return;
    }
    const std::optional<QString> script = findScript(ResearchScript);
    if (!script) {
        m_logger.error(QStringLiteral("Could not find linkedin_automation.py script"));
        completion(AutomationResult::failure(QStringLiteral("Could not find automation script")), nullptr);
        return;
    }
    m_logger.info(QStringLiteral("Found automation script at: %1").arg(*script));
    if (!QFileInfo(*script).isReadable()) {
        m_logger.error(QStringLiteral("Script file is not readable: %1").arg(*script));
        completion(AutomationResult::failure(QStringLiteral("Automation script is not readable")), nullptr);
        return;
    }
    m_logger.info(QStringLiteral("Script file exists and is readable"));
    // Created after the checks have passed. From here on the run carries the state that the child
    // and its retries share.
    auto run = std::make_shared<ResearchRun>();
    run->urls = urls;
    run->completion = std::move(completion);
    run->script = *script;
    launchResearch(run);
}

// Waits for the credentials once per request and stores what the children need in the run. Later
// restarts go straight to startResearchChild.
QCoro::Task<> PythonBridgeService::launchResearch(std::shared_ptr<ResearchRun> run)
{
    QPointer<PythonBridgeService> self(this);
    m_logger.info(QStringLiteral("Getting authentication session"));
    const AutomationCredentials credentials = co_await fetchCredentials(credentialsProvider());
    // After the wait the service may be gone; nothing of it may be used before this test.
    if (!self)
        co_return;
    if (!credentials.hasSession() || credentials.userId.isEmpty()) {
        m_logger.error(QStringLiteral("Authentication required: missing token or user ID"));
        m_logger.error(QStringLiteral("Failed to start automation: User must be authenticated"));
        run->completion(AutomationResult::failure(QStringLiteral("User must be authenticated"), 401), nullptr);
        co_return;
    }
    m_logger.info(QStringLiteral("Setting up process environment"));
    run->environment = ScriptEnvironment::forScript(scriptsFolder(), venvFolder(), credentials, ScriptEnvironment::Session::AuthToken,
                                                    credentials.userId, m_config.applicationEnvironment);
    run->account = credentials.account;
    m_logger.info(QStringLiteral("Process environment configured"));
    startResearchChild(run, false);
}

// Starts the first child or a replacement. The retry flag changes just the texts: arguments,
// environment and handlers are set up in the same way.
void PythonBridgeService::startResearchChild(std::shared_ptr<ResearchRun> run, bool retry)
{
    const QStringList arguments = {run->script, researchArgument(run->urls)};
    m_logger.info(retry ? QStringLiteral("Retrying automation process") : QStringLiteral("Starting automation process"));
    AutomationError error;
    AutomationChild *child = launch(arguments, run->environment, run->account, &error);
    if (!child) {
        m_logger.error((retry ? QStringLiteral("Failed to start retry automation: %1") : QStringLiteral("Failed to start automation: %1")).arg(error.description));
        run->completion(AutomationResult::failure(error), nullptr);
        return;
    }
    QProcess *process = child->process();
    // Must name the new child before it can report an error, because a browser restart stops
    // whatever process stands here.
    run->current = process;
    child->onOutput([this](const OutputStreamReader::Read &read) {
        if (!read.text.isEmpty())
            m_logger.info(QStringLiteral("Raw Python output: %1").arg(read.text));
        for (const QString &line : read.lines)
            if (!line.isEmpty())
                handleResearchLine(line);
    });
    child->onError([this, run](const OutputStreamReader::Read &read) {
        if (!read.text.trimmed().isEmpty())
            handleResearchError(run, read.text);
    });
    // The end either continues the run with a new child or closes it with a FINISHED or ERROR
    // phase. Unlike in the outreach runs, the old child's end itself triggers the restart.
    child->onEnd([this, run](int status, bool) {
        if (run->restartPending) {
            // This child was stopped for a browser restart: the next one continues the run.
            run->restartPending = false;
            ++run->restarts;
            // The flag is already cleared while this scaled pause of two seconds runs, and the
            // captured run stays alive for the next child.
            QTimer::singleShot(DelayScale::scaled(2000ms), this, [this, run] { startResearchChild(run, true); });
            return;
        }
        if (status == 0) {
            m_logger.info(QStringLiteral("Automation completed successfully"));
            postProgress({{QStringLiteral("phase"), QStringLiteral("FINISHED")}}, ResearchScript);
        } else {
            m_logger.error(QStringLiteral("Automation failed with status: %1").arg(status));
            postProgress({{QStringLiteral("phase"), QStringLiteral("ERROR")},
                          {QStringLiteral("message"), QStringLiteral("Process failed with status %1").arg(status)}}, ResearchScript);
        }
    });
    const qint64 pid = process->processId();
    m_logger.info(QStringLiteral("Automation process started successfully with PID: %1").arg(pid));
    m_logger.info(QStringLiteral("Command: %1 %2").arg(m_venvPythonPath, arguments.join(QLatin1Char(' '))));
    // Reports that the process has started; its result comes later through progress posts. After a
    // restart the receiver gets the new process here.
    run->completion(AutomationResult::success(retry ? QStringLiteral("Started retry automation")
                                                    : QStringLiteral("Started automation process with PID: %1").arg(pid)),
                    process);
}

// Sends a recognised progress line to the progress listeners and the browser log, and any other
// line to the browser log alone.
void PythonBridgeService::handleResearchLine(const QString &line)
{
    m_logger.debug(QStringLiteral("Processing output line: %1").arg(line));
    log(QStringLiteral("Processing output line: ") + line, QStringLiteral("debug"), QStringLiteral("BrowserAutomation"));
    if (const std::optional<ProgressReport> report = ProgressLineParser::research(line)) {
        // A recognised line without details is dropped here and does not reach the browser log
        // either.
        if (report->info.isEmpty())
            return;
        const QString phase = report->info.value(QStringLiteral("phase")).toString();
        // Gets a notification of its own in addition to the ordinary progress post below.
        if (phase == u"LOGIN_CONFIRMED")
            NotificationCenter::shared().post(LinkedInLoginConfirmed);
        if (phase == u"REDIRECT:INVESTOR_TABLE")
            m_logger.info(QStringLiteral("Received REDIRECT:INVESTOR_TABLE signal - processing will complete immediately"));
        postProgress(report->info, ResearchScript);
        // The research pipeline reads progress lines from the browser log as well.
        postBrowserLog(line, ResearchScript);
        return;
    }
    // The check affects just the log; the line is posted whether or not it is JSON.
    if (isJsonContainer(line))
        m_logger.info(QStringLiteral("Valid JSON output detected"));
    m_logger.debug(QStringLiteral("Posting browser log update: %1").arg(line));
    postBrowserLog(line, ResearchScript);
}

// Works in a fixed order: an expired session first, then the filter for real errors, then the
// browser restart, and last the error post.
void PythonBridgeService::handleResearchError(const std::shared_ptr<ResearchRun> &run, const QString &chunk)
{
    m_logger.error(QStringLiteral("Error output: %1").arg(chunk));
    // Tested before the filter below, so that an expiry message without any of the error words
    // still triggers the refresh.
    if (chunk.contains(QStringLiteral("JWT expired")))
        refreshSessionAfterExpiry();
    // A browser phrase counts just together with one of these words: "connect ECONNREFUSED" alone
    // is merely logged, while "Error: connect ECONNREFUSED" goes on to the restart check.
    if (!containsAny(chunk, {QStringLiteral("Traceback"), QStringLiteral("Error:"), QStringLiteral("Exception")}))
        return;
    // Once the restart limit is reached, the chunk falls through and is posted as an ordinary
    // Python error.
    if (containsAny(chunk, browserRestartTexts) && !run->restartPending && run->restarts < m_config.maxBrowserRestarts) {
        m_logger.error(QStringLiteral("Browser restart required: %1").arg(chunk));
        postBrowserLog(QStringLiteral("BROWSER_CLOSE_WARNING"), ResearchScript);
        // Set before the stop, because the end handler reads it; otherwise the end of the stopped
        // child would be posted as a failure of the run.
        run->restartPending = true;
        stopTracked(run->current);
        return;
    }
    // What the child still writes while it is being stopped belongs to the failure already
    // handled, so it is not posted as a new error.
    if (run->restartPending)
        return;
    // Words on stderr end nothing: the child goes on, and the run ends by its protocol lines or
    // its exit.
    m_logger.error(QStringLiteral("Posting Python error notification: %1").arg(chunk));
    postBrowserLog(QStringLiteral("PYTHON_ERROR:") + chunk, ResearchScript);
}

// message generator

void PythonBridgeService::runMessageGenerator(const QString &profileId, const QString &userId, AutomationCompletion completion)
{
    const WaitTexts texts{QStringLiteral("⚠️ Python environment not set up yet, setting up now for message generator..."),
                          QStringLiteral("✅ Python environment setup was successful, continuing with message generator"),
                          QStringLiteral("❌ Python environment setup failed, cannot continue with message generator")};
    // Once the environment is ready the whole method runs again with the same IDs. In contrast to
    // the research run, no browser set-up is asked for.
    if (waitForEnvironment(texts, [this, profileId, userId, completion] { runMessageGenerator(profileId, userId, completion); }, completion))
        return;
    if (m_venvPythonPath.isEmpty()) {
        completion(AutomationResult::failure(QStringLiteral("Virtual environment not initialized")), nullptr);
        return;
    }
    m_logger.info(QStringLiteral("Starting message generation for profile: %1").arg(profileId));
    const std::optional<QString> script = findScript(generatorScriptName);
    if (!script) {
        m_logger.error(QStringLiteral("Could not find message_generator.py script"));
        completion(AutomationResult::failure(QStringLiteral("Could not find message generator script")), nullptr);
        return;
    }
    // From here the completion belongs to the launch, which calls it with a failure or with the
    // started process.
    launchMessageGenerator(*script, profileId, userId, std::move(completion));
}

// All parameters are taken by value, since they are still needed after the wait for the
// credentials, when the caller's variables may be gone.
QCoro::Task<> PythonBridgeService::launchMessageGenerator(QString script, QString profileId, QString userId,
                                                           AutomationCompletion completion)
{
    QPointer<PythonBridgeService> self(this);
    const AutomationCredentials credentials = co_await fetchCredentials(credentialsProvider());
    if (!self)
        co_return;
    // Just the session is tested: the user ID comes from the caller and not from the credentials.
    if (!credentials.hasSession()) {
        m_logger.error(QStringLiteral("Failed to start message generation: User must be authenticated"));
        completion(AutomationResult::failure(QStringLiteral("User must be authenticated"), 401), nullptr);
        co_return;
    }
    const QProcessEnvironment environment = ScriptEnvironment::forScript(
        scriptsFolder(), venvFolder(), credentials, ScriptEnvironment::Session::AuthToken, userId, m_config.applicationEnvironment);
    m_logger.info(QStringLiteral("Running message generator with command: %1 %2 %3 %4").arg(m_venvPythonPath, script, profileId, userId));
    AutomationError error;
    // The script receives its arguments by position, the profile ID before the user ID.
    AutomationChild *child = launch({script, profileId, userId}, environment, credentials.account, &error);
    if (!child) {
        m_logger.error(QStringLiteral("Failed to start message generation: %1").arg(error.description));
        completion(AutomationResult::failure(error), nullptr);
        co_return;
    }
    child->onOutput([this](const OutputStreamReader::Read &read) {
        if (!read.text.isEmpty())
            m_logger.info(QStringLiteral("Script output: %1").arg(read.text));
        for (const QString &line : read.lines)
            if (!line.isEmpty())
                handleGeneratorLine(line);
    });
    child->onError([this](const OutputStreamReader::Read &read) {
        if (read.text.trimmed().isEmpty())
            return;
        m_logger.error(QStringLiteral("Message generator error: %1").arg(read.text));
        postBrowserLog(read.text, generatorScriptName);
    });
    // Success posts MessageGenerationCompleted. A failure is merely logged here, so a listener
    // that waits for the notification hears nothing of it.
    child->onEnd([this](int status, bool) {
        if (status == 0) {
            m_logger.info(QStringLiteral("Message generation completed successfully"));
            NotificationCenter::shared().post(MessageGenerationCompleted);
        } else {
            m_logger.error(QStringLiteral("Message generation failed with status: %1").arg(status));
        }
    });
    // Says that the generator has started; the finished message is announced by the end handler.
    completion(AutomationResult::success(QStringLiteral("Started message generation")), child->process());
}

// A progress line goes out twice, parsed as progress and raw to the browser log; other lines go to
// the browser log alone.
void PythonBridgeService::handleGeneratorLine(const QString &line)
{
    if (line.contains(ProgressLineParser::Prefix)) {
        m_logger.info(QStringLiteral("Progress update received: %1").arg(line));
        const ProgressReport report = ProgressLineParser::messageGenerator(line);
        // An unknown phase is logged as an error but still passed on.
        if (!report.knownPhase)
            m_logger.error(QStringLiteral("Unknown progress phase: %1").arg(report.info.value(QStringLiteral("phase")).toString()));
        postProgress(report.info, generatorScriptName);
    }
    postBrowserLog(line, generatorScriptName);
}

// login browser

QCoro::Task<> PythonBridgeService::openLinkedInLoginBrowser()
{
    QPointer<PythonBridgeService> self(this);
    m_logger.info(QStringLiteral("Starting LinkedIn login browser"));
    // Comes straight from the scripts source and runs with the system Python, so the login browser
    // does not have to wait for the virtual environment.
    const QString script = m_config.scriptsSource + QStringLiteral("/linkedin_login.py");
    if (!QFileInfo(script).isFile()) {
        m_logger.error(QStringLiteral("Could not find linkedin_login.py script"));
        co_return;
    }
    // A missing session does not stop this start: the environment is built with Session::None, and
    // of the later checks none asks for a session.
    const AutomationCredentials credentials = co_await fetchCredentials(credentialsProvider());
    if (!self)
        co_return;
    // Its output (the founder's name among it) goes to the log like every script's, never to the
    // terminal.
    auto *child = new AutomationChild(this);
    // The handlers are attached before the start here, so they are in place for the first output.
    child->onOutput([this](const OutputStreamReader::Read &read) {
        if (!read.text.trimmed().isEmpty())
            m_logger.info(QStringLiteral("LinkedIn login script: %1").arg(read.text.trimmed()));
    });
    child->onError([this](const OutputStreamReader::Read &read) {
        if (!read.text.trimmed().isEmpty())
            m_logger.error(QStringLiteral("LinkedIn login script error: %1").arg(read.text.trimmed()));
    });
    AutomationError error;
    const QProcessEnvironment environment = ScriptEnvironment::forScript(m_config.scriptsSource, QString(), credentials, ScriptEnvironment::Session::None,
                                                                         credentials.userId, m_config.applicationEnvironment);
    // Starts the child directly instead of through launch, which would use the virtual
    // environment's interpreter.
    if (!child->start(m_config.systemPython, {script}, environment, &error)) {
        m_logger.error(QStringLiteral("Failed to start LinkedIn login script: %1").arg(error.description));
        co_return;
    }
    // The end of the login script is not observed, and a caller learns of a failed start just from
    // the log.
    m_logger.info(QStringLiteral("LinkedIn login script started successfully"));
}
