/*
 * Builds a column with a row of buttons above a scroll area and keeps both in step with a view
 * model that holds the state. Clicks and posted notifications call into the view model; its change
 * signals come back to the refresh methods, which read the current state afresh. Changes to the
 * answer's text or to what is shown end in fitAnswerArea(), which settles the layout at once. The
 * constructor creates the widgets before it connects the signals and runs the first refreshes,
 * because those methods use the widget pointers unchecked.
 */
#include "features/overlay/FrostedCommandBar.h"

#include "features/overlay/CommandBarAnswerPanel.h"
#include "features/overlay/FrostedCommandBarViewModel.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/ai/AiConsole.h"
#include "ui/OverlayButton.h"
#include "ui/OverlayCard.h"
#include "ui/ThinScrollBarStyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void printCommandBarLine(const QString &line)
{
    AiConsole::printLine(line);
}

// Opacity is a fraction from 0 to 1: 0.1 gives a tenth-opaque white, 0.7 a mostly solid one.
QColor barWhiteAt(double opacity)
{
    QColor color(255, 255, 255);
    color.setAlphaF(opacity);
    return color;
}

} // namespace

FrostedCommandBar::FrostedCommandBar(FrostedCommandBarViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel ? viewModel : new FrostedCommandBarViewModel)
{
    // A view model made in the initialiser list has no parent yet, so it is adopted here too. One
    // that already has a parent stays with it and must outlive the bar, whose handlers use the raw
    // pointer unchecked.
    if (!m_viewModel->parent())
        m_viewModel->setParent(this);
    setObjectName(QStringLiteral("frostedCommandBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildInputBar(), 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addSpacing(8);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("answerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // fitAnswerArea() depends on this: only a resizable content widget is given a new size when
    // the scroll area handles a layout request.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(ThinScrollBarStyle::clearScrollAreaStyleSheet());
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    m_answerPanel = new CommandBarAnswerPanel(m_viewModel, content);
    contentColumn->addWidget(m_answerPanel);
    // Stands in for the answer panel: refreshAnswerArea() shows exactly one of the two, so the
    // content still fills 200 pixels when there is nothing to answer.
    m_emptyArea = new QWidget(content);
    m_emptyArea->setFixedHeight(emptyAreaHeight);
    contentColumn->addWidget(m_emptyArea);
    contentColumn->addStretch();
    // The scroll area takes ownership of content, which was created without a parent. Qt expects
    // the layout to be in place before this call.
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    // The three flags decide together whether the card is shown, so each signal leads to the same
    // recomputation from all of them.
    for (const auto change : {&FrostedCommandBarViewModel::showResponseChanged, &FrostedCommandBarViewModel::showInputInResponseChanged,
                              &FrostedCommandBarViewModel::isLoadingChanged})
        connect(m_viewModel, change, this, &FrostedCommandBar::refreshAnswerArea);
    // After the card has taken the new answer (it connected first).
    connect(m_viewModel, &FrostedCommandBarViewModel::responseTextChanged, this, &FrostedCommandBar::fitAnswerArea);
    connect(m_viewModel, &FrostedCommandBarViewModel::isLoadingChanged, this, &FrostedCommandBar::refreshAskButton);
    connect(m_viewModel, &FrostedCommandBarViewModel::isListeningChanged, this, &FrostedCommandBar::refreshListenButton);
    connect(m_viewModel, &FrostedCommandBarViewModel::shouldFocusInputChanged, this, [this] {
        if (!m_viewModel->shouldFocusInput())
            return;
        // Lowering the flag emits shouldFocusInputChanged again, since the setter announces
        // unchanged values too. The nested call finds false and returns at the guard above, so the
        // recursion ends after one level and the focus is set once.
        m_viewModel->setShouldFocusInput(false);
        m_answerPanel->focusQuestionField();
    });
    // Gives the field focus when it appears without a focus request, as in populateChatInput().
    connect(m_viewModel, &FrostedCommandBarViewModel::showInputInResponseChanged, this, [this] {
        if (m_viewModel->showInputInResponse())
            m_answerPanel->focusQuestionField();
    });
    observeNotifications();
    // Signals report only later changes, and a view model passed in may already be loading or
    // showing an answer, so the first state is read here.
    refreshAnswerArea();
    refreshAskButton();
}

QWidget *FrostedCommandBar::buildInputBar()
{
    m_inputBar = new OverlayCard(OverlayCard::commandBarLook(20), this);
    m_inputBar->setObjectName(QStringLiteral("inputBar"));
    auto *row = new QHBoxLayout(m_inputBar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);

    // Starts with an empty look because icon and colour depend on isListening;
    // refreshListenButton() supplies them before this method returns.
    m_listen = new OverlayButton({}, m_inputBar);
    m_listen->setObjectName(QStringLiteral("listenButton"));
    // Only the view model is changed here; the button's look follows through isListeningChanged,
    // so it also stays right when other code switches listening.
    connect(m_listen, &QAbstractButton::clicked, this, [this] { m_viewModel->setIsListening(!m_viewModel->isListening()); });
    row->addWidget(m_listen);

    m_ask = new OverlayButton({}, m_inputBar);
    m_ask->setObjectName(QStringLiteral("askButton"));
    connect(m_ask, &QAbstractButton::clicked, m_viewModel, &FrostedCommandBarViewModel::showAskInput);
    row->addWidget(m_ask);

    // No key hides the panel: the button shows no key hint.
    auto *hide = new OverlayButton(OverlayButton::Look{QString(), 12, QStringLiteral("Hide"), 13, QString(), false, Qt::white,
                                                       Qt::transparent, Qt::transparent, 0, QMargins(12, 8, 12, 8), 4},
                                   m_inputBar);
    hide->setObjectName(QStringLiteral("hideButton"));
    connect(hide, &QAbstractButton::clicked, this, &FrostedCommandBar::hideOverlay);
    row->addWidget(hide);

    auto *chevron = new OverlayButton(OverlayButton::Look{QStringLiteral("chevron.down"), 10, QString(), 13, QString(), false,
                                                          barWhiteAt(0.7), Qt::transparent, Qt::transparent, 0, QMargins(8, 8, 8, 8), 0},
                                      m_inputBar);
    chevron->setObjectName(QStringLiteral("chevronButton"));
    row->addWidget(chevron);
    refreshListenButton();
    return m_inputBar;
}

void FrostedCommandBar::refreshListenButton()
{
    const bool listening = m_viewModel->isListening();
    // Icon and background alone carry the state: pause on orange at 0.8 while listening, a
    // waveform on faint white otherwise, under the same label.
    m_listen->setLook(OverlayButton::Look{listening ? QStringLiteral("pause.fill") : QStringLiteral("waveform"), 12, QStringLiteral("Listen"),
                                          13, QString(), false, Qt::white,
                                          listening ? Palette::withOpacity(Palette::accentOrange(), 0.8) : barWhiteAt(0.1),
                                          Qt::transparent, -1, QMargins(14, 8, 14, 8), 6});
}

void FrostedCommandBar::setAskKeyHint(const QString &hint)
{
    // Kept as well as applied, because the loading look has no hint: one set while a question is
    // running appears when loading ends.
    m_askKeyHint = hint;
    refreshAskButton();
}

void FrostedCommandBar::refreshAskButton()
{
    // While loading, the answer card's loading row says what is happening; the button only pulses.
    const bool loading = m_viewModel->isLoading();
    if (loading) {
        m_ask->setLook(OverlayButton::Look{QStringLiteral("circle.fill"), 6, QStringLiteral("Ask"), 13, QString(), false,
                                           barWhiteAt(0.8), barWhiteAt(0.1), Qt::transparent, -1, QMargins(14, 8, 14, 8), 8,
                                           Palette::accentOrange()});
    } else {
        m_ask->setLook(OverlayButton::Look{QStringLiteral("text.cursor"), 12, QStringLiteral("Ask"), 13, m_askKeyHint, false,
                                           Qt::white, barWhiteAt(0.1), Qt::transparent, -1, QMargins(14, 8, 14, 8), 6});
    }
    // A disabled button emits no clicked signal, so showAskInput() cannot be reached from here
    // while a question is running.
    m_ask->setEnabled(!loading);
}

void FrostedCommandBar::refreshAnswerArea()
{
    // One true flag is enough. When clearResponse() drops a running question, showResponse falls
    // first but isLoading still holds the card up; the empty area returns only when the last flag
    // falls.
    const bool shown = m_viewModel->showResponse() || m_viewModel->showInputInResponse() || m_viewModel->isLoading();
    // isVisibleTo() ignores whether the bar itself is on screen, so the line marks a real change
    // of the panel even while the bar is hidden, when isVisible() would be false every time.
    if (shown && !m_answerPanel->isVisibleTo(this))
        printCommandBarLine(QStringLiteral("📱 FrostedCommandBar: Response bar appeared - STABLE"));
    m_answerPanel->setVisible(shown);
    m_emptyArea->setVisible(!shown);
    // Must follow both setVisible() calls: layouts leave hidden widgets out, so fitting earlier
    // would measure the previous choice.
    fitAnswerArea();
}

// The scroll area sizes its content on a layout request that climbs the nested widgets one turn
// of the event loop at a time, and never while the panel is hidden: the card would be painted at
// the height of its previous content. The content's layouts are brought up to date here, inner
// ones first, and the area sizes the content at once, so the card is always as tall as the
// answer wrapped to its width.
void FrostedCommandBar::fitAnswerArea()
{
    QWidget *content = m_scroll->widget();
    const QList<QWidget *> nested = content->findChildren<QWidget *>();
    // findChildren() lists a widget before its own descendants, so walking backwards reaches the
    // inner layouts first. The list leaves out content itself, which is why its layout is
    // activated after the loop.
    for (auto widget = nested.crbegin(); widget != nested.crend(); ++widget) {
        if ((*widget)->layout())
            (*widget)->layout()->activate();
    }
    content->layout()->activate();
    // sendEvent() delivers before it returns and does not take ownership, so the event can live on
    // the stack. A posted event would need the heap and arrive later.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
}

void FrostedCommandBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitAnswerArea();
}

void FrostedCommandBar::hideOverlay()
{
    // Stopped before the request goes out, because a tick calls showPanel(false) and would bring
    // the panel back. The hiding itself is left to whoever handles hideRequested().
    m_viewModel->stopVisibilityTimer();
    Q_EMIT hideRequested();
    printCommandBarLine(QStringLiteral("🙈 FrostedCommandBar: hideOverlay() - both chat and live insights hidden"));
}

void FrostedCommandBar::observeNotifications()
{
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(QStringLiteral("ClearAIResponse"), this, [this](const QVariantMap &) { m_viewModel->clearResponse(); });
    center.observe(QStringLiteral("SendPitchDeckPrompt"), this, [this](const QVariantMap &info) {
        printCommandBarLine(QStringLiteral("🎯 FrostedCommandBar: Received SendPitchDeckPrompt notification"));
        const QVariant prompt = info.value(QStringLiteral("prompt"));
        // The exact type is tested because toString() would also turn a number into text, making
        // 42 the prompt "42". A missing key yields an invalid QVariant and fails the same test; an
        // empty string passes.
        if (prompt.typeId() != QMetaType::QString) {
            printCommandBarLine(QStringLiteral("🚨 FrostedCommandBar: Failed to extract prompt from notification"));
            return;
        }
        printCommandBarLine(QStringLiteral("🎯 FrostedCommandBar: Extracted prompt: ") + prompt.toString());
        m_viewModel->handlePitchDeckPrompt(prompt.toString());
    });
    center.observe(QStringLiteral("PopulateChatInput"), this, [this](const QVariantMap &info) {
        printCommandBarLine(QStringLiteral("🎯 FrostedCommandBar: Received PopulateChatInput notification"));
        const QVariant text = info.value(QStringLiteral("text"));
        if (text.typeId() != QMetaType::QString) {
            printCommandBarLine(QStringLiteral("🚨 FrostedCommandBar: Failed to extract text from PopulateChatInput notification"));
            return;
        }
        populateChatInput(text.toString());
    });
}

void FrostedCommandBar::populateChatInput(const QString &text)
{
    printCommandBarLine(QStringLiteral("🎯 FrostedCommandBar: Populating chat input with: ") + text);
    // Set before the field opens, since the handler of showInputInResponseChanged moves the focus
    // there at once and the text should already be in place.
    m_viewModel->setAskText(text);
    m_viewModel->setShowInputInResponse(true);
    m_viewModel->setShowResponse(true);
    // Only text whose last character is a question mark is submitted: "What is churn?" goes out
    // after the delay, while "Summarise this", or a question followed by a space, waits for the
    // user.
    if (!text.endsWith(QLatin1Char('?')))
        return;
    // Destroying the bar cancels the timer, as it is the context object; the QPointer covers a
    // view model with another parent that goes first. The text is not captured: submitQuery()
    // works from askText, so edits made during the delay count.
    QPointer<FrostedCommandBarViewModel> viewModel(m_viewModel);
    QTimer::singleShot(DelayScale::scaledMs(populatedSubmitDelayMs), this, [viewModel] {
        if (viewModel)
            viewModel->submitQuery();
    });
}
