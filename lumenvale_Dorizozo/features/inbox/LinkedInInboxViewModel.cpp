// LinkedInInboxViewModel: construction, published state, the selection and error bindings,
// the card accessors and teardown.
#include "features/inbox/LinkedInInboxViewModel.h"

#include "services/failure/FailureLog.h"
#include "features/inbox/InboxAgentRun.h"
#include "features/inbox/InboxTypingPlaces.h"

#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/failure/FailureWords.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"

#include <QTimer>

LinkedInInboxViewModel::LinkedInInboxViewModel(QObject *parent)
    : LinkedInInboxViewModel(std::make_unique<AuthInboxAccount>(SessionServices::currentSession()), SessionServices::currentBridge(), parent)
{
}

// The bridge is kept by reference and must outlive the view model. Nothing is loaded here: loading
// and the error binding wait for onAppear.
LinkedInInboxViewModel::LinkedInInboxViewModel(std::shared_ptr<InboxAccount> account, PythonBridgeService &bridge, QObject *parent)
    : QObject(parent)
    , m_logger(QStringLiteral("com.lumenvale.Dorizozo"), QStringLiteral("LinkedInInboxViewModel"))
    , m_account(std::move(account))
    , m_bridge(bridge)
{
    m_logger.info(QStringLiteral("Initializing LinkedInInboxViewModel."));
    RunCenter &runs = SessionServices::currentRuns();
    connect(&runs, &RunCenter::runStarted, this, [this](RunRecord *record) {
        if (record->kind() == RunKind::InboxAgents)
            followRun(qobject_cast<InboxAgentRun *>(record->runner()));
    });
    connect(&runs, &RunCenter::runEnded, this, [this](RunFlow, RunKind kind) { handleRunEnded(kind); });
    // The signals above report later runs; this picks up one that was already going when the
    // screen was made.
    followRun(InboxAgentRun::running());
    followUnsavedWork();
}

LinkedInInboxViewModel::~LinkedInInboxViewModel()
{
    m_logger.info(QStringLiteral("Deinitializing LinkedInInboxViewModel."));
    // An agent run goes on without its screen; the next inbox screen shows it.
    if (m_chatUpdateTimer) {
        delete m_chatUpdateTimer;
        m_chatUpdateTimer = nullptr;
        m_logger.info(QStringLiteral("Stopped chat update timer."));
    }
}

// Stores first and signals second, so listeners read the new value. It does not compare, so
// setting an equal value signals too, and listeners must cope with repeats.
template<typename T, typename Signal>
void LinkedInInboxViewModel::assign(T &member, const T &value, Signal signal)
{
    member = value;
    Q_EMIT(this->*signal)();
}

// Each new list of messages is a chance to reopen a draft whose changes were left unsaved, so this
// may also change the composer's text.
void LinkedInInboxViewModel::setMessages(const QList<LinkedInMessage> &messages)
{
    assign(m_messages, messages, &LinkedInInboxViewModel::messagesChanged);
    resumeHeldDraftChanges();
}

// Whatever sets the composer's text also files it as unsaved work. The draft being edited and the
// selected chat must therefore be up to date before this is called, or the text lands under the
// wrong conversation.
void LinkedInInboxViewModel::setMessageInput(const QString &text)
{
    assign(m_messageInput, text, &LinkedInInboxViewModel::messageInputChanged);
    holdComposerTyping();
}

// Chooses where the composer's text belongs: to the draft being edited if there is one, else to
// the reply of the open conversation.
void LinkedInInboxViewModel::holdComposerTyping()
{
    UnsavedWork &home = SessionServices::currentUnsavedWork();
    if (m_draftMessageBeingEdited) {
        const LinkedInMessage &draft = *m_draftMessageBeingEdited;
        // Text equal to the draft's stored content is no change and is handed over as an empty
        // string. With the content "Hello", typing "Hello Ann" holds that text, and going back to
        // "Hello" hands over the empty one.
        const bool changed = m_messageInput != draft.content;
        home.hold(InboxTypingPlaces::draftChanges(draft.id, partnerNameOf(draft.chatId.value_or(QString()))), changed ? m_messageInput : QString());
        return;
    }
    // Text typed for a task is no reply, and without an open conversation there is no key to file
    // it under.
    if (m_chatIdWithTaskBeingEdited || !m_selectedChatID)
        return;
    home.hold(InboxTypingPlaces::reply(*m_selectedChatID, partnerNameOf(*m_selectedChatID)), m_messageInput);
}

// The reverse of holdComposerTyping: it reads the held text for the current place and puts it in
// the composer. Setting it files the same place again, so both methods must choose the place in
// the same order.
void LinkedInInboxViewModel::showComposerPlace()
{
    const UnsavedWork &home = SessionServices::currentUnsavedWork();
    if (m_draftMessageBeingEdited) {
        // Without held changes the draft's own content is shown.
        const QJsonValue changes = home.held(InboxTypingPlaces::draftChangesKey(m_draftMessageBeingEdited->id));
        setMessageInput(changes.isString() ? changes.toString() : m_draftMessageBeingEdited->content);
        return;
    }
    setMessageInput(m_selectedChatID ? home.heldText(InboxTypingPlaces::replyKey(*m_selectedChatID)) : QString());
}

// Runs after the selection has changed. Task and draft edits that belong to another conversation
// end first, so that the composer then shows the text of the one now open.
void LinkedInInboxViewModel::showOpenConversationTyping()
{
    if (m_chatIdWithTaskBeingEdited && m_chatIdWithTaskBeingEdited != m_selectedChatID)
        setChatIdWithTaskBeingEdited(std::nullopt);
    // Assigned directly because setDraftMessageBeingEdited would also refill the composer; the
    // last step here does that once.
    if (m_draftMessageBeingEdited && m_draftMessageBeingEdited->chatId != m_selectedChatID)
        assign(m_draftMessageBeingEdited, std::optional<LinkedInMessage>(), &LinkedInInboxViewModel::draftMessageBeingEditedChanged);
    if (!m_chatIdWithTaskBeingEdited)
        showComposerPlace();
}

// Reopens the first draft in the open conversation that has held changes. It runs after each
// change of the messages, so the guard keeps it from replacing an edit already under way.
void LinkedInInboxViewModel::resumeHeldDraftChanges()
{
    if (m_draftMessageBeingEdited || m_chatIdWithTaskBeingEdited || !m_selectedChatID)
        return;
    const UnsavedWork &home = SessionServices::currentUnsavedWork();
    for (const LinkedInMessage &line : std::as_const(m_messages)) {
        if (line.status == MessageStatus::Draft && line.chatId == m_selectedChatID && home.holds(InboxTypingPlaces::draftChangesKey(line.id))) {
            setDraftMessageBeingEdited(line);
            return;
        }
    }
}

void LinkedInInboxViewModel::followUnsavedWork()
{
    UnsavedWork &home = SessionServices::currentUnsavedWork();
    connect(&home, &UnsavedWork::dropped, this, &LinkedInInboxViewModel::clearDroppedTyping);
    // Restored work may belong to the place the composer shows, so it is read again, except while
    // the composer serves a task.
    connect(&home, &UnsavedWork::restored, this, [this] {
        if (!m_chatIdWithTaskBeingEdited)
            showComposerPlace();
    });
}

// Clears a field when its held text has been dropped elsewhere. A key that matches none of the
// places now on screen changes nothing.
void LinkedInInboxViewModel::clearDroppedTyping(const QString &key)
{
    if (key == InboxTypingPlaces::profileLink().key) {
        setLinkedInURLInput(QString());
        return;
    }
    // Ending the edit also brings back the held reply of the open conversation, through
    // showComposerPlace.
    if (m_draftMessageBeingEdited && key == InboxTypingPlaces::draftChangesKey(m_draftMessageBeingEdited->id)) {
        setDraftMessageBeingEdited(std::nullopt);
        return;
    }
    // The composer is emptied only while it shows this reply; during a draft or task edit it holds
    // other text, which must stay.
    if (!m_draftMessageBeingEdited && !m_chatIdWithTaskBeingEdited && m_selectedChatID && key == InboxTypingPlaces::replyKey(*m_selectedChatID))
        setMessageInput(QString());
}

void LinkedInInboxViewModel::setStatusMessage(const QString &text)
{
    assign(m_statusMessage, text, &LinkedInInboxViewModel::statusMessageChanged);
}

// Sets the busy state of the screen's own actions and leaves that of the agent run alone. The
// combined state is read before the change so that publishBusy can compare the two.
void LinkedInInboxViewModel::setIsLoading(bool loading)
{
    const bool previous = isLoading();
    m_actionBusy = loading;
    publishBusy(previous);
}

void LinkedInInboxViewModel::setAgentRunBusy(bool busy)
{
    const bool previous = isLoading();
    m_agentRunBusy = busy;
    publishBusy(previous);
}

void LinkedInInboxViewModel::publishBusy(bool previous)
{
    if (previous != isLoading())
        Q_EMIT isLoadingChanged();
    m_logger.info(QStringLiteral("isLoading changed from %1 to %2. Simplified log.").arg(previous).arg(isLoading()));
}

void LinkedInInboxViewModel::setIsReadyForDisplay(bool ready)
{
    assign(m_isReadyForDisplay, ready, &LinkedInInboxViewModel::isReadyForDisplayChanged);
}

// Until setupBindings has run, an error is stored and signalled but does not reach the status;
// setupBindings then mirrors the one it finds.
void LinkedInInboxViewModel::setLastError(const std::optional<QString> &error)
{
    assign(m_lastError, error, &LinkedInInboxViewModel::lastErrorChanged);
    // The text is copied into the queued call because m_lastError may have changed by the time it
    // runs. Qt drops the call if the view model is destroyed first.
    if (m_bindingsReady && error && !error->isEmpty()) {
        // Delivered after the current step, as the subscription of the screen's model is: the
        // status then ends with the error whatever the failing step wrote after it.
        QMetaObject::invokeMethod(this, [this, text = *error] { mirrorError(text); }, Qt::QueuedConnection);
    }
}

QString LinkedInInboxViewModel::signedOutText()
{
    return QStringLiteral("You are signed out. Sign in again to use the inbox.");
}

// An error also ends the actions' busy state, so a failed step cannot leave the screen waiting.
void LinkedInInboxViewModel::mirrorError(const QString &error)
{
    setStatusMessage(error);
    setIsLoading(false);
}

void LinkedInInboxViewModel::reportFailure(const QString &prefix, const QString &status, const Failure &failure)
{
    FailureLog::error(m_logger, prefix, failure);
    // The log prefix doubles as the sentence for the user once its ending is cut: "Failed to load:
    // " becomes "Failed to load".
    setLastError(FailureWords::say({.failed = prefix.endsWith(QLatin1String(": ")) ? prefix.chopped(2) : prefix}, failure));
    setIsLoading(false);
    setStatusMessage(status);
}

void LinkedInInboxViewModel::setChatThreads(const QList<ChatThreadInfo> &threads)
{
    assign(m_chatThreads, threads, &LinkedInInboxViewModel::chatThreadsChanged);
}

// The id is stored before the composer is refilled, because the held text is looked up by it.
// Choosing the open chat again leaves the composer alone but, once the bindings are ready, still
// loads its messages anew.
void LinkedInInboxViewModel::setSelectedChatID(const std::optional<QString> &chatId)
{
    const bool switched = chatId != m_selectedChatID;
    assign(m_selectedChatID, chatId, &LinkedInInboxViewModel::selectedChatIDChanged);
    if (switched)
        showOpenConversationTyping();
    if (m_bindingsReady)
        handleSelectedChatChange(chatId);
}

// Also switches the composer: a draft brings its held changes or its content, and no draft brings
// back the open conversation's reply.
void LinkedInInboxViewModel::setDraftMessageBeingEdited(const std::optional<LinkedInMessage> &draft)
{
    assign(m_draftMessageBeingEdited, draft, &LinkedInInboxViewModel::draftMessageBeingEditedChanged);
    showComposerPlace();
}

void LinkedInInboxViewModel::setShowingBrowserWarning(bool showing)
{
    assign(m_showingBrowserWarning, showing, &LinkedInInboxViewModel::showingBrowserWarningChanged);
}

void LinkedInInboxViewModel::setCurrentAgentType(const std::optional<InboxAgentType> &type)
{
    assign(m_currentAgentType, type, &LinkedInInboxViewModel::currentAgentTypeChanged);
}

void LinkedInInboxViewModel::setIsContactSelectionModeActive(bool active)
{
    assign(m_isContactSelectionModeActive, active, &LinkedInInboxViewModel::isContactSelectionModeActiveChanged);
}

void LinkedInInboxViewModel::setSelectedContactIDs(const QSet<QString> &ids)
{
    assign(m_selectedContactIDs, ids, &LinkedInInboxViewModel::selectedContactIDsChanged);
}

void LinkedInInboxViewModel::setShowingLinkedInURLPopup(bool showing)
{
    assign(m_showingLinkedInURLPopup, showing, &LinkedInInboxViewModel::showingLinkedInURLPopupChanged);
}

// The link is held as unsaved work on each change, including when clearDroppedTyping empties it.
void LinkedInInboxViewModel::setLinkedInURLInput(const QString &text)
{
    assign(m_linkedInURLInput, text, &LinkedInInboxViewModel::linkedInURLInputChanged);
    SessionServices::currentUnsavedWork().hold(InboxTypingPlaces::profileLink(), text);
}

void LinkedInInboxViewModel::setPendingAgentType(const std::optional<InboxAgentType> &type)
{
    assign(m_pendingAgentType, type, &LinkedInInboxViewModel::pendingAgentTypeChanged);
}

void LinkedInInboxViewModel::setIsGeneratingDraftForChatId(const std::optional<QString> &chatId)
{
    assign(m_isGeneratingDraftForChatId, chatId, &LinkedInInboxViewModel::isGeneratingDraftForChatIdChanged);
}

void LinkedInInboxViewModel::setRegeneratingMessageId(const std::optional<QUuid> &id)
{
    assign(m_regeneratingMessageId, id, &LinkedInInboxViewModel::regeneratingMessageIdChanged);
}

void LinkedInInboxViewModel::setChatIdWithTaskBeingEdited(const std::optional<QString> &chatId)
{
    assign(m_chatIdWithTaskBeingEdited, chatId, &LinkedInInboxViewModel::chatIdWithTaskBeingEditedChanged);
}

void LinkedInInboxViewModel::setShouldFocusMessageInputFromTask(bool focus)
{
    assign(m_shouldFocusMessageInputFromTask, focus, &LinkedInInboxViewModel::shouldFocusMessageInputFromTaskChanged);
}

void LinkedInInboxViewModel::setIsStapleViewActive(bool active)
{
    assign(m_isStapleViewActive, active, &LinkedInInboxViewModel::isStapleViewActiveChanged);
}

void LinkedInInboxViewModel::setStapleQueue(const QList<ChatThreadInfo> &queue)
{
    assign(m_stapleQueue, queue, &LinkedInInboxViewModel::stapleQueueChanged);
}

void LinkedInInboxViewModel::setCurrentStapleIndex(int index)
{
    assign(m_currentStapleIndex, index, &LinkedInInboxViewModel::currentStapleIndexChanged);
}

void LinkedInInboxViewModel::setCardActionInProgress(bool inProgress)
{
    assign(m_cardActionInProgress, inProgress, &LinkedInInboxViewModel::cardActionInProgressChanged);
}

std::optional<ChatThreadInfo> LinkedInInboxViewModel::currentStapleChat() const
{
    // The index may run past the end of the queue: with three chats, 0 to 2 give a chat and 3
    // gives none.
    if (!m_isStapleViewActive || m_currentStapleIndex < 0 || m_currentStapleIndex >= m_stapleQueue.size())
        return std::nullopt;
    return m_stapleQueue.at(m_currentStapleIndex);
}

void LinkedInInboxViewModel::onAppear()
{
    m_logger.info(QStringLiteral("ViewModel onAppear."));
    // Comes before any loading, so that an error raised by the load reaches the status.
    setupBindings();
    if (m_followingRun) {
        // The run keeps its busy state and its Stop; the conversations load beside it.
        performManualSync();
        return;
    }
    // A run that ended while no inbox was shown says how it went once the conversations are in.
    m_keptOutcome = SessionServices::currentRuns().takeOutcome(RunFlow::Inbox);
    m_logger.info(QStringLiteral("Calling manualSync() from onAppear()."));
    manualSync();
}

QProcess *LinkedInInboxViewModel::currentPythonProcess() const
{
    return m_run ? m_run->process() : nullptr;
}

// Takes effect once, although onAppear calls it each time the screen is shown.
void LinkedInInboxViewModel::setupBindings()
{
    if (m_bindingsReady) {
        m_logger.info(QStringLiteral("Bindings already set up."));
        return;
    }
    m_logger.info(QStringLiteral("Setting up bindings."));
    // Set before the catch-up below. A chat selected earlier has not had its messages loaded,
    // because setSelectedChatID skips the handler until this flag is true.
    m_bindingsReady = true;
    handleSelectedChatChange(m_selectedChatID);
    if (m_lastError && !m_lastError->isEmpty())
        mirrorError(*m_lastError);
}

// Loads the messages of the chosen conversation, or empties the pane when none is chosen. A task
// edit survives only if it belongs to that conversation.
void LinkedInInboxViewModel::handleSelectedChatChange(const std::optional<QString> &chatId)
{
    if (m_chatIdWithTaskBeingEdited && m_chatIdWithTaskBeingEdited != chatId) {
        m_logger.info(QStringLiteral("Selected chat changed, clearing task editing state."));
        setChatIdWithTaskBeingEdited(std::nullopt);
    }
    if (chatId) {
        fetchMessages(*chatId);
        return;
    }
    // The load in flight, if any, is replaced by nothing: it publishes nothing, and the busy
    // state it raised ends here.
    ++m_messagesGeneration;
    // The busy state is lowered only if the messages load raised it, so clearing the selection
    // does not cut short the one raised by another action.
    if (m_messagesLoadHoldsBusy) {
        m_messagesLoadHoldsBusy = false;
        setIsLoading(false);
    }
    setMessages({});
}

BackendClient *LinkedInInboxViewModel::client() const
{
    return m_account->client();
}

BackendQuery LinkedInInboxViewModel::table(const QString &name) const
{
    return client()->from(name);
}

// Prefers queries built on a copy of the client's account, provided it is valid and belongs to
// this user. Otherwise, as after a switch of user, they are built on the client itself.
InboxQueries LinkedInInboxViewModel::heldQueries(QUuid userId) const
{
    BackendAccount account = client() ? client()->account() : BackendAccount();
    if (account.isValid() && account.userId() == UuidText::lower(userId))
        return InboxQueries(std::move(account), userId);
    return InboxQueries(client(), userId);
}

// Changes the first thread with this id in a copy of the list, then publishes the whole list, so
// listeners hear of it through the usual signal. The change runs before this returns, which lets
// callers capture locals by reference. False means the chat is not in the list and nothing was
// published.
bool LinkedInInboxViewModel::changeThread(const QString &chatId, const std::function<void(ChatThreadInfo &)> &change)
{
    for (qsizetype index = 0; index < m_chatThreads.size(); ++index) {
        if (m_chatThreads.at(index).id == chatId) {
            QList<ChatThreadInfo> threads = m_chatThreads;
            change(threads[index]);
            setChatThreads(threads);
            return true;
        }
    }
    return false;
}

void LinkedInInboxViewModel::setThreadStatus(const QString &chatId, MessageStatus status)
{
    changeThread(chatId, [status](ChatThreadInfo &thread) { thread.status = status; });
}

// The line is found by its old id; when a new id is given, later calls must use that one. An
// unknown id changes nothing.
void LinkedInInboxViewModel::setLineStatus(const QUuid &lineId, MessageStatus status, std::optional<QUuid> newId)
{
    for (qsizetype index = 0; index < m_messages.size(); ++index) {
        if (m_messages.at(index).id == lineId) {
            QList<LinkedInMessage> lines = m_messages;
            lines[index].status = status;
            if (newId)
                lines[index].id = *newId;
            setMessages(lines);
            return;
        }
    }
}

QString LinkedInInboxViewModel::partnerNameOf(const QString &chatId) const
{
    for (const ChatThreadInfo &thread : m_chatThreads) {
        if (thread.id == chatId)
            return thread.partnerName;
    }
    // Also the answer for a chat that is not in the loaded list, so callers get a name to show in
    // either case.
    return QStringLiteral("Unknown Partner");
}

// Marks all the chats or none: if B is already being moved, a call for A and B answers false and
// leaves A unmarked. After true the caller must call endMove with the same ids, or later moves of
// them are refused. After false it must not, since that would release the marks of the move under
// way.
bool LinkedInInboxViewModel::beginMove(const QStringList &chatIds)
{
    for (const QString &chatId : chatIds) {
        if (m_chatsBeingMoved.contains(chatId))
            return false;
    }
    for (const QString &chatId : chatIds)
        m_chatsBeingMoved.insert(chatId);
    return true;
}

void LinkedInInboxViewModel::endMove(const QStringList &chatIds)
{
    for (const QString &chatId : chatIds)
        m_chatsBeingMoved.remove(chatId);
}
