// The inbox agent runs of PythonBridgeService and the named-script output handling they use.
#include "services/automation/PythonBridgeService.h"

#include "platform/NotificationCenter.h"
#include "services/automation/AutomationChild.h"
#include "services/automation/ProgressLineParser.h"
#include "services/automation/ScriptEnvironment.h"

#include <QFileInfo>

namespace {

// The texts that differ between the kinds of inbox run; runInbox picks one set by the request's
// kind.
struct InboxTexts
{
    // The script's name without ".py", as findScript takes it.
    QString script;
    QString label;       // "Inbox Draft Agent", used in the log lines
    QString streamName;  // standard output's name; the error stream's adds "Error"
    QString missingError;
};

} // namespace

void PythonBridgeService::runInboxDraftAgent(const QString &userId, bool collectMessages, AutomationCompletion completion)
{
    // The request has one flag for all kinds: here it means collecting messages, for the draft
    // creator it means regenerating, and the send agent leaves it false.
    runInbox({InboxKind::DraftAgent, userId, QString(), collectMessages}, std::move(completion));
}

void PythonBridgeService::runInboxSendAgent(AutomationCompletion completion)
{
    // No user is named here; launchInbox takes the id from the session it fetches.
    runInbox({InboxKind::SendAgent, QString(), QString(), false}, std::move(completion));
}

void PythonBridgeService::runInboxDraftCreator(const QString &chatId, const QString &userId, bool forceRegenerate,
                                               AutomationCompletion completion)
{
    // The request takes the user before the chat, the reverse of this method's parameters. Both
    // are strings, so a swap would still compile.
    runInbox({InboxKind::DraftCreator, userId, chatId, forceRegenerate}, std::move(completion));
}

// Checks what can be checked before the session is needed: the environment, the interpreter's path
// and the script. Each failure found here goes to completion with a null process; otherwise
// launchInbox takes over the completion.
void PythonBridgeService::runInbox(const InboxRequest &request, AutomationCompletion completion)
{
    static const InboxTexts draftAgent{QStringLiteral("inbox_draft_agent"), QStringLiteral("Inbox Draft Agent"),
                                       QStringLiteral("InboxDraftAgent"), QStringLiteral("Could not find Inbox Draft Agent script")};
    static const InboxTexts sendAgent{QStringLiteral("inbox_send_agent"), QStringLiteral("Inbox Send Agent"),
                                      QStringLiteral("InboxSendAgent"), QStringLiteral("Could not find Inbox Send Agent script")};
    static const InboxTexts draftCreator{QStringLiteral("inbox_draft_message_creator"), QStringLiteral("Inbox Draft Creator (specific chat)"),
                                         QStringLiteral("InboxDraftCreatorSpecific"), QStringLiteral("Could not find Inbox Draft Creator script")};
    const InboxTexts &texts = request.kind == InboxKind::DraftAgent ? draftAgent
                              : request.kind == InboxKind::SendAgent ? sendAgent
                                                                     : draftCreator;
    if (request.kind == InboxKind::DraftAgent)
        m_logger.info(QStringLiteral("Starting Inbox Draft Agent"));
    else if (request.kind == InboxKind::DraftCreator)
        m_logger.info(QStringLiteral("Starting Inbox Draft Creator for chat ID: %1").arg(request.chatId));

    const WaitTexts wait{QStringLiteral("⚠️ Python environment not set up yet, setting up now for %1...").arg(texts.label),
                         QStringLiteral("✅ Python env setup complete, continuing with %1.").arg(texts.label),
                         QStringLiteral("❌ Python env setup failed, cannot run %1.").arg(texts.label)};
    // When the environment has to be awaited, this call ends and the whole method runs again
    // later. The lambda copies the request and the completion, because the caller's request may be
    // gone by then.
    if (waitForEnvironment(wait, [this, request, completion] { runInbox(request, completion); }, completion))
        return;
    if (m_venvPythonPath.isEmpty()) {
        completion(AutomationResult::failure(QStringLiteral("Virtual environment not initialized")), nullptr);
        return;
    }
    m_logger.info(QStringLiteral("Starting %1 script").arg(texts.label));
    const std::optional<QString> script = findScript(texts.script);
    if (!script) {
        m_logger.error(QStringLiteral("Could not find %1.py script").arg(texts.script));
        completion(AutomationResult::failure(texts.missingError), nullptr);
        return;
    }
    launchInbox(request, *script, std::move(completion));
}

// Fetches the session, builds the arguments and environment, launches the child and wires up its
// output and end. The parameters are taken by value because the coroutine is suspended while the
// session is fetched, and references to the caller's objects could dangle after that.
QCoro::Task<> PythonBridgeService::launchInbox(InboxRequest request, QString script, AutomationCompletion completion)
{
    QPointer<PythonBridgeService> self(this);
    const bool sendAgent = request.kind == InboxKind::SendAgent;
    const bool draftCreator = request.kind == InboxKind::DraftCreator;
    const QString label = sendAgent ? QStringLiteral("Inbox Send Agent")
                          : draftCreator ? QStringLiteral("Inbox Draft Creator (specific chat: %1)").arg(request.chatId)
                                         : QStringLiteral("Inbox Draft Agent");
    if (!sendAgent)
        m_logger.info(QStringLiteral("Attempting to get Supabase session for user: %1").arg(request.userId));
    // The bridge may be destroyed during this wait. Nothing of it may be touched before the check
    // of self, and in that case completion is not called.
    const AutomationCredentials credentials = co_await fetchCredentials(credentialsProvider());
    if (!self)
        co_return;

    // The send agent reports its failures in one form, with code 401 whether the session, the user
    // id or the launch was the cause. The references captured here stay valid because the lambda
    // is called only within this coroutine.
    auto sendAgentFailure = [&](const AutomationError &cause) {
        m_logger.error(QStringLiteral("Failed to get current Supabase session or run Inbox Send Agent: %1").arg(cause.description));
        completion(AutomationResult::failure(QStringLiteral("Authentication session fetch failed or process run failed: ") + cause.description, 401),
                   nullptr);
    };
    if (!credentials.hasSession()) {
        if (sendAgent) {
            sendAgentFailure(credentials.sessionError);
        } else {
            m_logger.error(QStringLiteral("Failed to get Supabase session. Cannot run %1.").arg(label));
            completion(AutomationResult::failure(QStringLiteral("Auth session missing or invalid. Please log in again."), 401,
                                                 QStringLiteral("PythonBridgeService")),
                       nullptr);
        }
        co_return;
    }
    // The send agent works for the user of the fetched session, the draft runs for the user their
    // caller named.
    const QString userId = sendAgent ? credentials.userId : request.userId;
    // A session can exist without a user id, and the id is a required argument of the script.
    if (sendAgent && userId.isEmpty()) {
        sendAgentFailure(AutomationError{{}, -1, QStringLiteral("User ID was unexpectedly nil when preparing send agent arguments")});
        co_return;
    }
    // The order matters to the script: user, then chat, then the option. A forced draft for chat
    // c1 gets the script's path, the user id, "c1" and "--force-regenerate".
    QStringList arguments = {script, userId};
    if (draftCreator)
        arguments << request.chatId;
    // The shared flag is read together with the kind, so the send agent gets no option whatever
    // its flag says.
    if (request.flag && request.kind == InboxKind::DraftAgent)
        arguments << QStringLiteral("--collect-messages");
    if (request.flag && draftCreator)
        arguments << QStringLiteral("--force-regenerate");
    if (!sendAgent)
        m_logger.info(QStringLiteral("Running %1 with command: %2 %3").arg(label, m_venvPythonPath, arguments.join(QLatin1Char(' '))));

    const QProcessEnvironment environment = ScriptEnvironment::forScript(
        scriptsFolder(), venvFolder(), credentials, ScriptEnvironment::Session::Agent, userId, m_config.applicationEnvironment);
    AutomationError error;
    AutomationChild *child = launch(arguments, environment, credentials.account, &error);
    // No child means that nothing was started; launch has left the reason in error.
    if (!child) {
        if (sendAgent) {
            sendAgentFailure(error);
        } else {
            m_logger.error(QStringLiteral("Error during process setup for %1: %2").arg(label, error.description));
            const QString prefix = draftCreator ? QStringLiteral("Failed to prepare draft creator: ") : QStringLiteral("Failed to prepare draft agent: ");
            completion(AutomationResult::failure(prefix + error.description, -1, QStringLiteral("PythonBridgeService")), nullptr);
        }
        co_return;
    }
    const QString streamName = sendAgent ? QStringLiteral("InboxSendAgent")
                               : draftCreator ? QStringLiteral("InboxDraftCreatorSpecific")
                                              : QStringLiteral("InboxDraftAgent");
    // The file name without folder and extension, such as "inbox_send_agent", marks the log text
    // and progress posted for this child.
    const QString scriptName = QFileInfo(script).completeBaseName();
    setupOutputHandling(child, false, streamName, scriptName);
    setupOutputHandling(child, true, streamName + QStringLiteral("Error"), scriptName);
    QProcess *process = child->process();
    // Only the draft and send agents take the slot of the current process. A draft for a single
    // chat neither replaces an agent held there nor clears it when it ends.
    const bool tracked = !draftCreator;
    // The process pointer serves only as a key here and is not dereferenced, so the handler does
    // not depend on the object's state at the end.
    child->onEnd([this, label, process, tracked](int status, bool) {
        // Taking the entry out also keeps a later process at the same address from being taken for
        // a stopped one.
        const bool stopped = m_inboxStopsRequested.remove(process);
        // Status 0 is tested first: an agent that finished properly despite a stop request is
        // logged as completed. Only a nonzero status without such a request is an error.
        if (status == 0)
            m_logger.info(QStringLiteral("%1 completed successfully.").arg(label));
        else if (stopped)
            m_logger.info(QStringLiteral("%1 ended after a stop request (status %2).").arg(label).arg(status));
        else
            m_logger.error(QStringLiteral("%1 failed with status: %2").arg(label).arg(status));
        // A newer agent may hold the slot by now; only this agent's own entry is cleared.
        if (tracked && m_currentPythonProcess == process)
            setCurrentPythonProcess(nullptr);
    });
    if (tracked) {
        // The slot is filled before completion is called, so a caller that reacts at once already
        // finds the agent there.
        setCurrentPythonProcess(process);
        m_logger.info(QStringLiteral("Stored PID %1 for %2 termination.").arg(process->processId()).arg(sendAgent ? QStringLiteral("Send Agent") : QStringLiteral("Draft Agent")));
    }
    const QString success = sendAgent ? QStringLiteral("Started Inbox Send Agent script")
                            : draftCreator ? QStringLiteral("Started Inbox Draft Creator script for chat ") + request.chatId
                                           : QStringLiteral("Started Inbox Draft Agent script");
    // Success here means that the script was started. How it ended is seen only by the end handler
    // above, which logs it and does not call completion again.
    completion(AutomationResult::success(success), process);
}

// Connects one of the child's two streams; launchInbox calls it once for each, so progress lines
// are understood on the error stream as well.
void PythonBridgeService::setupOutputHandling(AutomationChild *child, bool errorStream, const QString &name, const QString &script)
{
    m_logger.info(QStringLiteral("Setting up output handling for %1").arg(name));
    // Name and script are captured by value because the reader outlives this call.
    auto reader = [this, name, script](const OutputStreamReader::Read &read) {
        // The raw text goes out at once, even in the middle of a line, while the parser waits for
        // whole lines. The text can be empty when a read brought only part of a character.
        if (!read.text.isEmpty())
            postBrowserLog(read.text, script);
        for (const QString &line : read.lines)
            handleOutputLine(line, name, script);
    };
    if (errorStream)
        child->onError(reader);
    else
        child->onOutput(reader);
}

void PythonBridgeService::handleOutputLine(const QString &rawLine, const QString &name, const QString &script)
{
    // Trimming comes before parsing because namedScript wants the prefix at the very start; an
    // indented progress line is thus still recognised.
    const QString line = rawLine.trimmed();
    if (line.isEmpty())
        return;
    m_logger.debug(QStringLiteral("Raw Python Output Line (%1): %2").arg(name, line));
    // The signal must be the whole line. It is only logged: the end of the run is taken from the
    // process, not from this line.
    if (line == FinalSignal) {
        m_logger.info(QStringLiteral("✅ Detected Final Signal: %1 from %2").arg(line, name));
        return;
    }
    const std::optional<ProgressReport> report = ProgressLineParser::namedScript(line);
    // Ordinary output is no error; the debug entry above is all that this method does with it.
    if (!report)
        return;
    // A phase the parser does not know is logged with its full line and is not posted.
    if (!report->knownPhase) {
        m_logger.error(QStringLiteral("Unhandled PROGRESS message format from %1: %2").arg(name, line));
        return;
    }
    postProgress(report->info, script);
}
