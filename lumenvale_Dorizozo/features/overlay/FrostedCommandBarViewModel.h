// The state and logic behind the command bar "Ask about your screen": a question travels with
// a screenshot, is classified, answered by the pitch-deck expert or the general chat, shown
// with its sources and recorded; follow-ups continue the conversation until it is cleared.
// A question that a newer one or a clear replaced publishes nothing and leaves the
// conversation alone. A question typed and not asked yet is held by the session's home of
// unsaved work, and comes back when asking opens again.
#pragma once

#include "services/ai/AgentRecords.h"
#include "services/ai/OpenAIService.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class HeldTyping;
class QTimer;

class FrostedCommandBarViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isListening READ isListening WRITE setIsListening NOTIFY isListeningChanged)
    Q_PROPERTY(QString askText READ askText WRITE setAskText NOTIFY askTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY loadingTextChanged)
    Q_PROPERTY(bool showResponse READ showResponse WRITE setShowResponse NOTIFY showResponseChanged)
    Q_PROPERTY(QString responseText READ responseText NOTIFY responseTextChanged)
    Q_PROPERTY(QString currentQuestion READ currentQuestion NOTIFY currentQuestionChanged)
    Q_PROPERTY(bool isHoveringResponse READ isHoveringResponse WRITE setIsHoveringResponse NOTIFY isHoveringResponseChanged)
    Q_PROPERTY(bool showInputInResponse READ showInputInResponse WRITE setShowInputInResponse NOTIFY showInputInResponseChanged)
    Q_PROPERTY(bool isCopied READ isCopied NOTIFY isCopiedChanged)
    Q_PROPERTY(bool shouldFocusInput READ shouldFocusInput WRITE setShouldFocusInput NOTIFY shouldFocusInputChanged)

public:
    // The classifier's verdict on a question, decoded from the function call's arguments.
    struct PitchDeckClassification
    {
        bool isPitchDeckRelated = false;
        double confidence = 0.0;
        QString reasoning;

        // All three keys with the right types, or nothing.
        static std::optional<PitchDeckClassification> decode(const QString &json);
    };

    // What the engine reaches outside itself; every empty member takes the application's own.
    struct Environment
    {
        OpenAIService::Factory openAIService;
        std::function<QCoro::Task<AgentResponse>(QString question, ConversationContext context)> routeToAgents;
        std::function<QCoro::Task<std::optional<QString>>()> captureScreenshot;
        // Brings the command-bar panel to the front; `activate` only for the user's own request.
        std::function<void(bool activate)> showPanel;
        std::function<void(bool shown)> showLiveInsights;
    };

    // Asks the user whether the screen may go to the AI service; true when allowed.
    using ConsentPrompt = std::function<QCoro::Task<bool>(QString question)>;

    static constexpr int visibilityTimerMs = 500;
    static constexpr int copiedResetMs = 2000;

    explicit FrostedCommandBarViewModel(Environment environment = {}, QObject *parent = nullptr);
    ~FrostedCommandBarViewModel() override;

    void setConsentPrompt(ConsentPrompt prompt) { m_consentPrompt = std::move(prompt); }

    bool isListening() const { return m_isListening; }
    void setIsListening(bool value);
    QString askText() const { return m_askText; }
    void setAskText(const QString &value);
    bool isLoading() const { return m_isLoading; }
    QString loadingText() const { return m_loadingText; }
    bool showResponse() const { return m_showResponse; }
    void setShowResponse(bool value);
    QString responseText() const { return m_responseText; }
    QString currentQuestion() const { return m_currentQuestion; }
    bool isHoveringResponse() const { return m_isHoveringResponse; }
    void setIsHoveringResponse(bool value);
    bool showInputInResponse() const { return m_showInputInResponse; }
    void setShowInputInResponse(bool value);
    bool isCopied() const { return m_isCopied; }
    bool shouldFocusInput() const { return m_shouldFocusInput; }
    void setShouldFocusInput(bool value);

    std::optional<QString> currentResponseId() const { return m_currentResponseId; }
    QString sessionId() const { return m_sessionId; }
    QString conversationContext() const { return m_conversationContext; }
    QString conversationStatus() const;

    // Answers the question in askText; ignored when it is blank.
    void submitQuery();
    // Opens the question field for a new or follow-up question, with the suggestions beside it.
    void showAskInput();
    // Empties the answer, starts a new conversation and drops the question under way.
    void clearResponse();
    void copyToClipboard();
    // Answers the prompt straight through the pitch-deck expert.
    void handlePitchDeckPrompt(const QString &prompt);
    // The bar was hidden: the running question stops bringing it back; its answer still lands.
    void stopVisibilityTimer();

    // The answer text as shown: the content, its sources, the agent and the confidence.
    static QString decoratedAnswer(const AgentResponse &response);
    static QString capitalizedWords(const QString &text);
    // The answering agent as the founder reads it, without the internal id's path suffixes.
    static QString agentName(const QString &agentUsed);
    // A knowledge source as the founder reads it, without the path its answer took.
    static QString sourceName(const QString &source);
    // The agents' summary of the latest exchange.
    static QString previousExchange(const QString &question, const QString &answer);
    static QString generalChatPrompt(const QString &question);
    static QString threadContinuation(const QString &question, const AgentResponse &response);

Q_SIGNALS:
    void isListeningChanged();
    void askTextChanged();
    void isLoadingChanged();
    void loadingTextChanged();
    void showResponseChanged();
    void responseTextChanged();
    void currentQuestionChanged();
    void isHoveringResponseChanged();
    void showInputInResponseChanged();
    void isCopiedChanged();
    void shouldFocusInputChanged();

private:
    void setIsLoading(bool value);
    void setLoadingText(const QString &value);
    void setResponseText(const QString &value);
    void setCurrentQuestion(const QString &value);
    void setIsCopied(bool value);

    // A new question (or a clear) replaces whatever was under way.
    int beginGeneration();
    bool isCurrent(int generation) const { return generation == m_generation; }
    void startVisibilityTimer();

    QCoro::Task<> runQuery(QString question);
    QCoro::Task<> runPitchDeckPrompt(QString prompt);
    // The screenshot once sharing is allowed; asks the user the first time.
    QCoro::Task<std::optional<QString>> screenshotWithConsent(int generation, bool *declined);
    QCoro::Task<bool> classifyQuestion(QString question);
    ConversationContext agentsContext(const QString &screenshot) const;
    void applyAgentResponse(const AgentResponse &response, const QString &question);
    void showFailure(const QString &text);

    // Conversation continuity
    void startNewConversation();
    void clearConversationState();
    void updateConversationState(const OpenAIService::ResponsesAPIResponse &response, const QString &question);
    QCoro::Task<> addToConversationHistory(QString question, AgentResponse response, int generation);
    QCoro::Task<AgentResponse> handleGeneralChat(QString question, ConversationContext context, int generation);

    OpenAIService service() const;
    QCoro::Task<AgentResponse> routeToAgents(QString question, ConversationContext context);
    QCoro::Task<std::optional<QString>> captureScreenshot();
    void showPanel(bool activate);
    void showLiveInsights(bool shown);

    Environment m_environment;
    ConsentPrompt m_consentPrompt;

    bool m_isListening = false;
    QString m_askText;
    HeldTyping *m_typedQuestion;
    bool m_isLoading = false;
    QString m_loadingText = QStringLiteral("Thinking...");
    bool m_showResponse = false;
    QString m_responseText;
    QString m_currentQuestion;
    bool m_isHoveringResponse = false;
    bool m_showInputInResponse = false;
    bool m_isCopied = false;
    bool m_shouldFocusInput = false;

    std::optional<QString> m_currentResponseId;
    QString m_sessionId;
    QString m_conversationContext;

    int m_generation = 0;
    QTimer *m_visibilityTimer = nullptr;
};
