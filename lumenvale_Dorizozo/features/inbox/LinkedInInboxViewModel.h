// The view model behind the LinkedIn inbox: the conversation list and the open conversation's
// lines as the inbox scripts leave them in the backend, drafts moving through edit, approve
// (schedule) and unschedule, reminders, the card-by-card review, bulk actions and the runs of
// the inbox agents. Everything runs on the main thread; a load that a newer one replaced
// publishes nothing. Implemented in LinkedInInboxViewModel.cpp (state, bindings, teardown),
// LinkedInInboxLoading.cpp (conversations, lines, new messages), LinkedInInboxDrafts.cpp (send
// button, approve, unschedule), LinkedInInboxBulk.cpp, LinkedInInboxAgents.cpp (agent runs,
// AI drafts, sync), LinkedInInboxReminders.cpp, LinkedInInboxCards.cpp (card review) and
// LinkedInInboxSetupCheck.cpp (whether the founder has finished the inbox set-up wizard).
#pragma once

#include "features/inbox/InboxAccount.h"
#include "features/inbox/InboxBulkRun.h"
#include "features/inbox/InboxRecords.h"
#include "features/inbox/InboxRows.h"
#include "platform/SystemLog.h"
#include "platform/backend/BackendError.h"
#include "services/automation/AutomationResult.h"
#include "services/failure/Failure.h"
#include "services/failure/FailureWords.h"
#include "services/runs/RunKind.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class BackendQuery;
class InboxAgentRun;
class InboxQueries;
class PythonBridgeService;
class QTimer;

class LinkedInInboxViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<LinkedInMessage> messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(QString messageInput READ messageInput WRITE setMessageInput NOTIFY messageInputChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isReadyForDisplay READ isReadyForDisplay NOTIFY isReadyForDisplayChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QList<ChatThreadInfo> chatThreads READ chatThreads NOTIFY chatThreadsChanged)
    Q_PROPERTY(std::optional<QString> selectedChatID READ selectedChatID WRITE setSelectedChatID NOTIFY selectedChatIDChanged)
    Q_PROPERTY(std::optional<LinkedInMessage> draftMessageBeingEdited READ draftMessageBeingEdited WRITE setDraftMessageBeingEdited NOTIFY draftMessageBeingEditedChanged)
    Q_PROPERTY(bool showingBrowserWarning READ showingBrowserWarning NOTIFY showingBrowserWarningChanged)
    Q_PROPERTY(std::optional<InboxAgentType> currentAgentType READ currentAgentType NOTIFY currentAgentTypeChanged)
    Q_PROPERTY(bool isContactSelectionModeActive READ isContactSelectionModeActive WRITE setIsContactSelectionModeActive NOTIFY isContactSelectionModeActiveChanged)
    Q_PROPERTY(QSet<QString> selectedContactIDs READ selectedContactIDs WRITE setSelectedContactIDs NOTIFY selectedContactIDsChanged)
    Q_PROPERTY(bool showingLinkedInURLPopup READ showingLinkedInURLPopup NOTIFY showingLinkedInURLPopupChanged)
    Q_PROPERTY(QString linkedInURLInput READ linkedInURLInput WRITE setLinkedInURLInput NOTIFY linkedInURLInputChanged)
    Q_PROPERTY(std::optional<InboxAgentType> pendingAgentType READ pendingAgentType NOTIFY pendingAgentTypeChanged)
    Q_PROPERTY(std::optional<QString> isGeneratingDraftForChatId READ isGeneratingDraftForChatId NOTIFY isGeneratingDraftForChatIdChanged)
    Q_PROPERTY(std::optional<QUuid> regeneratingMessageId READ regeneratingMessageId NOTIFY regeneratingMessageIdChanged)
    Q_PROPERTY(std::optional<QString> chatIdWithTaskBeingEdited READ chatIdWithTaskBeingEdited NOTIFY chatIdWithTaskBeingEditedChanged)
    Q_PROPERTY(bool shouldFocusMessageInputFromTask READ shouldFocusMessageInputFromTask WRITE setShouldFocusMessageInputFromTask NOTIFY shouldFocusMessageInputFromTaskChanged)
    Q_PROPERTY(bool isStapleViewActive READ isStapleViewActive NOTIFY isStapleViewActiveChanged)
    Q_PROPERTY(QList<ChatThreadInfo> stapleQueue READ stapleQueue NOTIFY stapleQueueChanged)
    Q_PROPERTY(int currentStapleIndex READ currentStapleIndex NOTIFY currentStapleIndexChanged)
    Q_PROPERTY(bool cardActionInProgress READ cardActionInProgress NOTIFY cardActionInProgressChanged)
    Q_PROPERTY(InboxSetupState inboxSetupState READ inboxSetupState NOTIFY inboxSetupStateChanged)
    Q_PROPERTY(QString inboxSetupError READ inboxSetupError NOTIFY inboxSetupStateChanged)

public:
    // Whether the founder finished the inbox set-up: unknown until checked (or while nobody is
    // signed in), pending for a missing row or a flag that is not true, failed when the
    // request failed (then the screen offers a retry rather than the wizard).
    enum class InboxSetupState { Unknown, Completed, Pending, CheckFailed };
    Q_ENUM(InboxSetupState)

    static constexpr int pollIntervalMs = 10000;
    // Ids per membership filter, and newest-message queries in flight during a full load.
    static constexpr int idsPerRequest = 100;
    static constexpr int messageTimeQueriesInFlight = 8;
    // What the status line says when an action finds no signed-in founder.
    static QString signedOutText();

    // Over the application's account session and automation bridge.
    explicit LinkedInInboxViewModel(QObject *parent = nullptr);
    LinkedInInboxViewModel(std::shared_ptr<InboxAccount> account, PythonBridgeService &bridge, QObject *parent = nullptr);
    ~LinkedInInboxViewModel() override;

    // --- Published state ---
    const QList<LinkedInMessage> &messages() const { return m_messages; }
    // The composer's text, held by the session's home of unsaved work as it is typed: per
    // conversation for a reply, per draft for a draft's changes. Another conversation shows its own.
    QString messageInput() const { return m_messageInput; }
    void setMessageInput(const QString &text);
    QString statusMessage() const { return m_statusMessage; }
    // Busy while an agent run is under way or a short action (a load, a save, an approval) works;
    // a short action ending never ends the run's part.
    bool isLoading() const { return m_agentRunBusy || m_actionBusy; }
    // From the start of an agent run until its process ended, it failed to start or was stopped.
    bool isAgentRunBusy() const { return m_agentRunBusy; }
    bool isReadyForDisplay() const { return m_isReadyForDisplay; }
    std::optional<QString> lastError() const { return m_lastError; }
    // Why the conversations did not load, until a load of them succeeds.
    const std::optional<FailureSentence> &threadsLoadFailure() const { return m_threadsLoadFailure; }
    const QList<ChatThreadInfo> &chatThreads() const { return m_chatThreads; }
    std::optional<QString> selectedChatID() const { return m_selectedChatID; }
    // Every assignment, the same id included, loads that conversation's lines.
    void setSelectedChatID(const std::optional<QString> &chatId);
    std::optional<LinkedInMessage> draftMessageBeingEdited() const { return m_draftMessageBeingEdited; }
    // Editing a draft puts its held changes (or its text) into the composer; an end of editing
    // puts the open conversation's held reply there.
    void setDraftMessageBeingEdited(const std::optional<LinkedInMessage> &draft);
    bool showingBrowserWarning() const { return m_showingBrowserWarning; }
    std::optional<InboxAgentType> currentAgentType() const { return m_currentAgentType; }
    bool isContactSelectionModeActive() const { return m_isContactSelectionModeActive; }
    void setIsContactSelectionModeActive(bool active);
    QSet<QString> selectedContactIDs() const { return m_selectedContactIDs; }
    void setSelectedContactIDs(const QSet<QString> &ids);
    bool showingLinkedInURLPopup() const { return m_showingLinkedInURLPopup; }
    QString linkedInURLInput() const { return m_linkedInURLInput; }
    void setLinkedInURLInput(const QString &text);
    std::optional<InboxAgentType> pendingAgentType() const { return m_pendingAgentType; }
    std::optional<QString> isGeneratingDraftForChatId() const { return m_isGeneratingDraftForChatId; }
    std::optional<QUuid> regeneratingMessageId() const { return m_regeneratingMessageId; }
    std::optional<QString> chatIdWithTaskBeingEdited() const { return m_chatIdWithTaskBeingEdited; }
    bool shouldFocusMessageInputFromTask() const { return m_shouldFocusMessageInputFromTask; }
    void setShouldFocusMessageInputFromTask(bool focus);
    bool isStapleViewActive() const { return m_isStapleViewActive; }
    const QList<ChatThreadInfo> &stapleQueue() const { return m_stapleQueue; }
    int currentStapleIndex() const { return m_currentStapleIndex; }
    bool cardActionInProgress() const { return m_cardActionInProgress; }
    std::optional<ChatThreadInfo> currentStapleChat() const;
    InboxSetupState inboxSetupState() const { return m_inboxSetupState; }
    QString inboxSetupError() const { return m_inboxSetupError; }
    // The Retry of a screen that did not load: the set-up check again when it failed, and the
    // conversations.
    QCoro::Task<> retryLoad();

    // Plain state the screen does not observe.
    std::optional<QDateTime> lastKnownChatThreadTimestamp() const { return m_lastKnownChatThreadTimestamp; }
    std::optional<QDateTime> lastMessageCheckTimestamp() const { return m_lastMessageCheckTimestamp; }
    // The poll's lower bound; a draft run sets it when its poll starts.
    void setLastMessageCheckTimestamp(const std::optional<QDateTime> &since) { m_lastMessageCheckTimestamp = since; }
    bool isPolling() const { return m_chatUpdateTimer != nullptr; }
    // The script of the agent run this screen shows, while it runs.
    QProcess *currentPythonProcess() const;

    // --- Appearance and loading ---
    void onAppear();
    // The full load of the conversation list; a newer load makes this one publish nothing.
    QCoro::Task<> fetchChatThreads();
    // The lines of one conversation; published only while it is the selected one.
    QCoro::Task<> fetchMessages(QString chatId);
    // Conversations created since the newest one known, added without a reload.
    QCoro::Task<> fetchNewlyAddedChatThreads();
    // The poll of a draft run: new messages since the last check.
    QCoro::Task<> checkForNewMessages();
    void manualSync();

    // --- Send button, drafts, approve and unschedule ---
    void sendOrUpdateMessage();
    // Saves the conversation's draft; true when it was saved.
    QCoro::Task<bool> updateDraft(QString chatId, QString text);
    void toggleScheduleStatus(const LinkedInMessage &line);
    // Approves a draft line into scheduled_messages; true when it was scheduled.
    QCoro::Task<bool> scheduleSingleMessage(LinkedInMessage line);
    // Takes the scheduled row of this line back into the conversation's draft.
    QCoro::Task<bool> unscheduleSingleMessage(LinkedInMessage line);
    void prepareTaskForEditing(const QString &chatId, const QString &task);

    // --- Bulk selection ---
    QSet<QString> draftChatIDs() const;
    QSet<QString> scheduledChatIDs() const;
    bool hasActionableChats() const;
    void toggleBulkSelectionMode();
    void performBulkAction();

    // --- Agent runs, AI drafts ---
    QCoro::Task<> runAgent(InboxAgentType type, std::optional<bool> collectMessages = std::nullopt);
    QCoro::Task<> executeAgentRun(InboxAgentType type, std::optional<bool> collectMessages = std::nullopt);
    void proceedWithAgentRun();
    void cancelAgentRun();
    void saveLinkedInURLAndRunAgent();
    void cancelLinkedInURLInput();
    // Asks the run to stop; it ends, and says "Agent stopped.", once its script has ended.
    void stopAgent();
    void generateDraft();

    // --- Reminders; true when the backend took the write ---
    QCoro::Task<bool> setReminder(QString chatId, int days, bool repeat, std::optional<QString> task);
    QCoro::Task<bool> clearReminder(QString chatId);

    // --- Card-by-card review ---
    void activateStapleView();
    void deactivateStapleView();
    void advanceStapleCard();
    void approveStapleCard();
    void archiveStapleCard();
    QCoro::Task<> regenerateStapleDraft(std::optional<QUuid> existingDraftId);
    QCoro::Task<QList<LinkedInMessage>> fetchAllMessagesForStaple(QString chatId);
    QCoro::Task<std::optional<LinkedInMessage>> fetchDraftForStaple(QString chatId);
    QCoro::Task<bool> archiveChat(QString chatId);

    // --- Inbox set-up ---
    // Reads linkedin_onboarding_completed of the founder's profile row.
    QCoro::Task<> checkLinkedInOnboardingStatus();
    // The wizard finished: the set-up counts as done and the first pull, a draft run, starts.
    void handleLinkedInOnboardingComplete();
    // The account and bridge the set-up wizard works with.
    const std::shared_ptr<InboxAccount> &account() const { return m_account; }
    PythonBridgeService &bridge() const { return m_bridge; }

Q_SIGNALS:
    void messagesChanged();
    void messageInputChanged();
    void statusMessageChanged();
    void isLoadingChanged();
    void isReadyForDisplayChanged();
    void lastErrorChanged();
    void threadsLoadFailureChanged();
    void chatThreadsChanged();
    void selectedChatIDChanged();
    void draftMessageBeingEditedChanged();
    void showingBrowserWarningChanged();
    void currentAgentTypeChanged();
    void isContactSelectionModeActiveChanged();
    void selectedContactIDsChanged();
    void showingLinkedInURLPopupChanged();
    void linkedInURLInputChanged();
    void pendingAgentTypeChanged();
    void isGeneratingDraftForChatIdChanged();
    void regeneratingMessageIdChanged();
    void chatIdWithTaskBeingEditedChanged();
    void shouldFocusMessageInputFromTaskChanged();
    void isStapleViewActiveChanged();
    void stapleQueueChanged();
    void currentStapleIndexChanged();
    void cardActionInProgressChanged();
    void inboxSetupStateChanged();

private:
    // The outcome of moving one message between message_drafts and scheduled_messages.
    enum class MoveOutcome { Moved, SourceGone, Failed };

    // State (LinkedInInboxViewModel.cpp).
    // The composer's text goes to the session's home of unsaved work as it is typed: the changes
    // to the draft being edited, or else the open conversation's reply (a reminder's task being
    // edited is the reminder's, and is not held).
    void holdComposerTyping();
    // The composer shows what its place holds: the held changes (or the stored text) of the draft
    // being edited, or else the open conversation's held reply.
    void showComposerPlace();
    // Another conversation is open: a draft or task of the one before stops being edited (its
    // typing stays held) and the composer shows the new one's reply.
    void showOpenConversationTyping();
    // The open conversation's lines came: a draft whose changes are held is edited again.
    void resumeHeldDraftChanges();
    void followUnsavedWork();
    void clearDroppedTyping(const QString &key);
    template<typename T, typename Signal>
    void assign(T &member, const T &value, Signal signal);
    void setMessages(const QList<LinkedInMessage> &messages);
    void setStatusMessage(const QString &text);
    // The short actions' busy state.
    void setIsLoading(bool loading);
    // The agent run's own busy state.
    void setAgentRunBusy(bool busy);
    void publishBusy(bool previous);
    void setIsReadyForDisplay(bool ready);
    void setLastError(const std::optional<QString> &error);
    void setChatThreads(const QList<ChatThreadInfo> &threads);
    void setShowingBrowserWarning(bool showing);
    void setCurrentAgentType(const std::optional<InboxAgentType> &type);
    void setShowingLinkedInURLPopup(bool showing);
    void setPendingAgentType(const std::optional<InboxAgentType> &type);
    void setIsGeneratingDraftForChatId(const std::optional<QString> &chatId);
    void setRegeneratingMessageId(const std::optional<QUuid> &id);
    void setChatIdWithTaskBeingEdited(const std::optional<QString> &chatId);
    void setIsStapleViewActive(bool active);
    void setStapleQueue(const QList<ChatThreadInfo> &queue);
    void setCurrentStapleIndex(int index);
    void setCardActionInProgress(bool inProgress);
    void setupBindings();
    void handleSelectedChatChange(const std::optional<QString> &chatId);
    void mirrorError(const QString &error);
    // A failed operation: "<prefix><detail>" logged, lastError in the founder's words (after
    // "<prefix>"), this status, busy state ended.
    void reportFailure(const QString &prefix, const QString &status, const Failure &failure);
    // Coroutines keep no lambdas across their suspensions: the steps they share are members.
    void failThreadsLoad(const BackendError &error);
    MoveOutcome failMove(const QString &prefix, const QString &status, const BackendError &error);
    QList<LinkedInMessage> failStapleFetch(const QString &chatId, const BackendError &error);
    void clearDraftMarkers(const QString &chatId);
    BackendClient *client() const;
    BackendQuery table(const QString &name) const;
    // The queries of a write that goes on for the founder it began for (a draft's save, a bulk
    // move): with that founder's session, whoever signs in before it has ended.
    InboxQueries heldQueries(QUuid userId) const;
    // Changes one listed conversation (the first with this id); false when none is listed.
    bool changeThread(const QString &chatId, const std::function<void(ChatThreadInfo &)> &change);
    void setThreadStatus(const QString &chatId, MessageStatus status);
    void setLineStatus(const QUuid &lineId, MessageStatus status, std::optional<QUuid> newId = std::nullopt);
    QString partnerNameOf(const QString &chatId) const;

    // Loading (LinkedInInboxLoading.cpp).
    QCoro::Task<> readNewestMessageTimes(InboxQueries queries, QList<ChatThreadInfo> *threads);
    void publishChatThreads(QList<ChatThreadInfo> threads, const QList<FetchedChatThread> &rows);
    void endMessagesLoading(const QString &status);
    void updateTimesFromPoll(const QList<NewMessage> &rows);
    void rememberPolledMessages(const QList<NewMessage> &rows);

    // Moves (LinkedInInboxViewModel drafts and bulk).
    struct LineMoveTexts
    {
        QString verb;
        QString gerund;
        QString incompleteLine;
        QString incompleteError;
    };
    // What moving one line needs: the signed-in user, the line's chat (and lineComplete), and no
    // other change of that chat under way. Claims the chat and gives the user, or reports the miss.
    std::optional<QUuid> claimLineMove(const LinkedInMessage &line, bool lineComplete, const LineMoveTexts &texts);
    bool beginMove(const QStringList &chatIds);
    void endMove(const QStringList &chatIds);
    QCoro::Task<> scheduleTaskAsMessage(QString chatId, QString text, QUuid userId);
    QCoro::Task<> saveEditedDraft(QString chatId, QUuid draftId);
    QCoro::Task<> scheduleNewMessage(QString chatId, QString text, QUuid userId);
    QCoro::Task<MoveOutcome> moveDraftToSchedule(QUuid userId, LinkedInMessage line, QUuid scheduledId, QString createdBy);
    QCoro::Task<MoveOutcome> moveScheduledToDraft(QUuid userId, LinkedInMessage line);
    // The second half of a move: deletes the source row (remove returns the rows it deleted);
    // when it was gone already, takeBack removes the row just written, so nothing stands twice.
    QCoro::Task<MoveOutcome> removeMoveSource(BackendQuery remove, BackendQuery takeBack, QString prefix, QString status);
    void showSourceGone();
    // A bulk move runs as an InboxBulkRun, which outlives this screen.
    void startBulkRun(InboxBulkRun::Action action, const QStringList &chatIds, QUuid userId);
    void showBulkEnd(InboxBulkRun::Action action, const QStringList &chatIds, const InboxBulkResult &result);
    void markSelectedDraftScheduled(const QString &chatId, const QUuid &scheduledId);
    void failBulk(const QString &prefix, const QString &status, const BackendError &error);
    void finishBulk(const QString &status);

    // Agent runs (LinkedInInboxAgents.cpp).
    // Shows the session's agent run: busy, its Stop, its status line and, for a draft run, the poll.
    void followRun(InboxAgentRun *run);
    void showRunProgress();
    void handleRunEnded(RunKind kind);
    // Finished (with the sync after a run this screen saw end), stopped or failed, in words.
    void showRunOutcome(const RunOutcome &outcome, bool syncAfterFinish);
    // A kept outcome is said once the screen's loads have ended, so that their words follow it.
    void showKeptOutcomeWhenSettled();
    // The status words of a conversation's lines loading; they give way to a run's end on the
    // line, which stays until other words (the founder's next action) replace it.
    void setMessagesLoadStatus(const QString &text);
    void preUpdateRepeatingReminders();
    void startPolling();
    void stopPolling();
    void chatUpdateTimerFired();
    QCoro::Task<> saveLinkedInURL(QString link, QUuid userId, InboxAgentType pending);
    // The draft creator runs as an InboxDraftRun, which outlives this screen.
    void startDraftCreator(const QString &chatId, QUuid userId, bool forceRegenerate, bool forCard);
    void handleDraftCreatorLaunch(const QString &chatId, bool forCard, const AutomationResult &result);
    QCoro::Task<> handleDraftCreatorEnded(QString chatId, int status, bool forCard);
    QCoro::Task<> performManualSync();
    QList<ChatThreadInfo> cardQueueFrom(const QList<ChatThreadInfo> &threads) const;

    // Card review (LinkedInInboxCards.cpp).
    QCoro::Task<> completeStapleApproval(ChatThreadInfo card);
    QCoro::Task<> completeStapleArchive(ChatThreadInfo card);
    void removeArchivedChat(const QString &chatId);

    // Inbox set-up (LinkedInInboxSetupCheck.cpp).
    void setInboxSetupState(InboxSetupState state, const QString &error = {});

    Logger m_logger;
    std::shared_ptr<InboxAccount> m_account;
    PythonBridgeService &m_bridge;

    QList<LinkedInMessage> m_messages;
    QString m_messageInput;
    QString m_statusMessage = QStringLiteral("Ready");
    bool m_actionBusy = false;
    bool m_agentRunBusy = false;
    bool m_isReadyForDisplay = true;
    std::optional<QString> m_lastError;
    std::optional<FailureSentence> m_threadsLoadFailure;
    QList<ChatThreadInfo> m_chatThreads;
    std::optional<QString> m_selectedChatID;
    std::optional<LinkedInMessage> m_draftMessageBeingEdited;
    bool m_showingBrowserWarning = false;
    std::optional<InboxAgentType> m_currentAgentType;
    bool m_isContactSelectionModeActive = false;
    QSet<QString> m_selectedContactIDs;
    bool m_showingLinkedInURLPopup = false;
    QString m_linkedInURLInput;
    std::optional<InboxAgentType> m_pendingAgentType;
    std::optional<QString> m_isGeneratingDraftForChatId;
    std::optional<QUuid> m_regeneratingMessageId;
    std::optional<QString> m_chatIdWithTaskBeingEdited;
    bool m_shouldFocusMessageInputFromTask = false;
    bool m_isStapleViewActive = false;
    QList<ChatThreadInfo> m_stapleQueue;
    int m_currentStapleIndex = 0;
    bool m_cardActionInProgress = false;
    InboxSetupState m_inboxSetupState = InboxSetupState::Unknown;
    QString m_inboxSetupError;
    quint64 m_setupCheckGeneration = 0;

    std::optional<QDateTime> m_lastKnownChatThreadTimestamp;
    std::optional<QDateTime> m_lastMessageCheckTimestamp;
    bool m_bindingsReady = false;
    quint64 m_threadsGeneration = 0;
    quint64 m_messagesGeneration = 0;
    bool m_messagesLoadHoldsBusy = false;
    bool m_pollRunning = false;
    // Message ids read at the poll's bound, which the next poll (asking gte) reads again.
    QHash<qint64, QDateTime> m_polledMessages;
    QSet<QString> m_chatsBeingMoved;
    bool m_sendInFlight = false;

    QTimer *m_chatUpdateTimer = nullptr;
    QPointer<InboxAgentRun> m_run;
    bool m_followingRun = false;
    // How a run ended while no inbox was shown (or during a sync), said once the loads have ended.
    std::optional<RunOutcome> m_keptOutcome;
    // The words of the last run end shown on the status line.
    std::optional<QString> m_shownRunEnd;
    bool m_syncing = false;
};
