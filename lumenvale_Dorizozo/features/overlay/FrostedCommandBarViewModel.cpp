/*
 * Keeps the command bar's state as properties that announce their changes, and numbers its
 * questions so that late results can be told from current ones. The public actions set several
 * properties in turn, so a directly connected view sees each state in between. A repeating timer
 * asks for the panel until a new generation or stopVisibilityTimer() ends it. Screen capture,
 * agents and panels are reached through the Environment, with the application's own used for
 * functions left empty.
 */
#include "features/overlay/FrostedCommandBarViewModel.h"

#include "features/overlay/ChatOverlayWindow.h"
#include "features/overlay/LiveInsightsManager.h"
#include "features/overlay/ScreenshotService.h"
#include "platform/DelayScale.h"
#include "services/ai/AgentRouter.h"
#include "services/ai/AiConsole.h"
#include "services/session/HeldTyping.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace {

void printBarLine(const QString &line)
{
    AiConsole::printLine(line);
}

// Reports whether the value really changed, so setters emit only then. That also ends loops
// between two bound sides: a value written back unchanged goes no further.
template<typename T>
bool assignChanged(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

// HeldTyping gets two callbacks, one that puts a text into the field and one that empties it. Both
// use setAskText(), so listeners hear of a restored question as they do of a typed one.
FrostedCommandBarViewModel::FrostedCommandBarViewModel(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_typedQuestion(new HeldTyping({.key = QStringLiteral("assistant/question"), .caption = QStringLiteral("your question in the assistant's command bar")},
                                     [this](const QJsonValue &typed) { setAskText(typed.toString()); }, [this] { setAskText(QString()); }, this))
{
    // Settled once here, because service() calls the factory without the check for emptiness that
    // the other Environment functions get at each use.
    m_environment.openAIService = OpenAIService::orFromSettings(m_environment.openAIService);
    m_visibilityTimer = new QTimer(this);
    // Only the interval is set; nothing runs until startVisibilityTimer(). A QTimer repeats by
    // default, so it then ticks every 500 ms, scaled, and asks for the panel without activating
    // it.
    m_visibilityTimer->setInterval(DelayScale::scaledMs(visibilityTimerMs));
    connect(m_visibilityTimer, &QTimer::timeout, this, [this] {
        printBarLine(QStringLiteral("⏰ FrostedCommandBar: Timer tick - checking visibility"));
        showPanel(false);
    });
    startNewConversation();
}

FrostedCommandBarViewModel::~FrostedCommandBarViewModel() = default;

void FrostedCommandBarViewModel::setIsListening(bool value)
{
    if (assignChanged(m_isListening, value))
        Q_EMIT isListeningChanged();
}

void FrostedCommandBarViewModel::setIsLoading(bool value)
{
    if (assignChanged(m_isLoading, value))
        Q_EMIT isLoadingChanged();
}

void FrostedCommandBarViewModel::setShowResponse(bool value)
{
    if (assignChanged(m_showResponse, value))
        Q_EMIT showResponseChanged();
}

void FrostedCommandBarViewModel::setIsHoveringResponse(bool value)
{
    if (assignChanged(m_isHoveringResponse, value))
        Q_EMIT isHoveringResponseChanged();
}

void FrostedCommandBarViewModel::setShowInputInResponse(bool value)
{
    if (assignChanged(m_showInputInResponse, value))
        Q_EMIT showInputInResponseChanged();
}

void FrostedCommandBarViewModel::setIsCopied(bool value)
{
    if (assignChanged(m_isCopied, value))
        Q_EMIT isCopiedChanged();
}

void FrostedCommandBarViewModel::setAskText(const QString &value)
{
    if (!assignChanged(m_askText, value))
        return;
    // Each real change is passed on, clearing included, so the held text follows the field. It
    // happens before the signal, so listeners run with both already in agreement.
    m_typedQuestion->hold(value);
    Q_EMIT askTextChanged();
}

void FrostedCommandBarViewModel::setLoadingText(const QString &value)
{
    if (assignChanged(m_loadingText, value))
        Q_EMIT loadingTextChanged();
}

void FrostedCommandBarViewModel::setResponseText(const QString &value)
{
    if (assignChanged(m_responseText, value))
        Q_EMIT responseTextChanged();
}

void FrostedCommandBarViewModel::setCurrentQuestion(const QString &value)
{
    if (assignChanged(m_currentQuestion, value))
        Q_EMIT currentQuestionChanged();
}

// A request to focus the field counts every time, so it is announced even when already set.
void FrostedCommandBarViewModel::setShouldFocusInput(bool value)
{
    m_shouldFocusInput = value;
    Q_EMIT shouldFocusInputChanged();
}

OpenAIService FrostedCommandBarViewModel::service() const
{
    // The factory is asked on every call and no client is kept, so a request uses whatever the
    // factory gives at that moment.
    return m_environment.openAIService();
}

QCoro::Task<AgentResponse> FrostedCommandBarViewModel::routeToAgents(QString question, ConversationContext context)
{
    // This is a plain function that hands on the callee's task, not a coroutine, so the arguments
    // can be moved straight through.
    if (m_environment.routeToAgents)
        return m_environment.routeToAgents(std::move(question), std::move(context));
    return AgentRouter::shared().routeQuery(std::move(question), std::move(context));
}

QCoro::Task<std::optional<QString>> FrostedCommandBarViewModel::captureScreenshot()
{
    if (m_environment.captureScreenshot)
        return m_environment.captureScreenshot();
    return ScreenshotService().captureScreenshot();
}

void FrostedCommandBarViewModel::showPanel(bool activate)
{
    if (m_environment.showPanel)
        m_environment.showPanel(activate);
    else
        ChatOverlayWindow::shared().show(activate);
}

void FrostedCommandBarViewModel::showLiveInsights(bool shown)
{
    if (m_environment.showLiveInsights)
        m_environment.showLiveInsights(shown);
    else if (shown)
        LiveInsightsManager::shared().showLiveInsights();
    else
        LiveInsightsManager::shared().hideLiveInsights();
}

// Running coroutines are not cancelled; they have to compare their number after each wait. A
// question begun as 4 finds 5 after a clear, so isCurrent(4) is false and its result is dropped.
// The timer stops too, or the replaced question would keep raising the panel.
int FrostedCommandBarViewModel::beginGeneration()
{
    m_visibilityTimer->stop();
    return ++m_generation;
}

void FrostedCommandBarViewModel::startVisibilityTimer()
{
    m_visibilityTimer->start();
}

void FrostedCommandBarViewModel::stopVisibilityTimer()
{
    // The check only keeps the log quiet; stopping an idle timer does nothing.
    if (m_visibilityTimer->isActive())
        printBarLine(QStringLiteral("⏰ FrostedCommandBar: Stopping visibility timer"));
    m_visibilityTimer->stop();
}

void FrostedCommandBarViewModel::showAskInput()
{
    showPanel(true);
    showLiveInsights(true);
    printBarLine(QStringLiteral("🎯 FrostedCommandBar: Live Insights overlay shown alongside chat"));
    // Only chooses the log line. The response id is kept in either case, so a question asked now
    // still continues the thread, even if the earlier answer is hidden.
    const bool answerShown = m_showResponse && !m_responseText.isEmpty();
    if (answerShown && m_currentResponseId)
        printBarLine(QStringLiteral("📝 FrostedCommandBar: Preserving conversation continuity with response ID: ") + *m_currentResponseId);
    else if (!answerShown)
        printBarLine(QStringLiteral("📝 FrostedCommandBar: No previous conversation to continue"));
    // A question typed before the bar went away is asked on; otherwise the field starts empty.
    if (!m_typedQuestion->bringBack())
        setAskText(QString());
    setShowInputInResponse(true);
    setShowResponse(true);
    // Comes last because a directly connected handler runs inside this call and needs the field to
    // be shown already by the two flags above.
    setShouldFocusInput(true);
}

void FrostedCommandBarViewModel::clearResponse()
{
    printBarLine(QStringLiteral("🧹 FrostedCommandBar: clearResponse() called"));
    // Done first, so that any handler run by the signals below already finds the old question
    // replaced.
    beginGeneration();
    setShowResponse(false);
    setResponseText(QString());
    setCurrentQuestion(QString());
    setIsHoveringResponse(false);
    setShowInputInResponse(false);
    // Going through the setter also overwrites the held question, so the clear reaches typed text
    // that was never asked.
    setAskText(QString());
    // The dropped question will not answer, so nothing is loading any more.
    setIsLoading(false);
    clearConversationState();
    showLiveInsights(false);
    printBarLine(QStringLiteral("🧹 FrostedCommandBar: clearResponse() completed - all states reset and Live Insights hidden"));
}

void FrostedCommandBarViewModel::copyToClipboard()
{
    if (m_responseText.isEmpty()) {
        printBarLine(QStringLiteral("❌ FrostedCommandBar: Cannot copy - responseText is empty"));
        return;
    }
    printBarLine(QStringLiteral("📋 FrostedCommandBar: Attempting to copy text: '%1...' (length: %2)")
                     .arg(m_responseText.left(50))
                     .arg(m_responseText.size()));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(m_responseText);
    // QClipboard::setText() returns nothing, so reading the text back is how a failed copy is
    // noticed. Only an exact match sets isCopied.
    const QString readBack = clipboard->text();
    if (readBack != m_responseText) {
        printBarLine(QStringLiteral("❌ FrostedCommandBar: Failed to copy to clipboard"));
        return;
    }
    printBarLine(QStringLiteral("✅ FrostedCommandBar: Successfully copied to clipboard"));
    setIsCopied(true);
    printBarLine(QStringLiteral("✅ FrostedCommandBar: Verified clipboard contains: '%1...'").arg(readBack.left(50)));
    // With this as context object, Qt drops the call if the view model is destroyed before the
    // delay ends.
    QTimer::singleShot(DelayScale::scaledMs(copiedResetMs), this, [this] { setIsCopied(false); });
}
