/*
 * Shows the open conversation under a header and above the AI button and composer, or the staple
 * deck in place of them all. View model signals run the refresh methods, which read its state
 * anew; the pane itself remembers little more than its bubble rows by message id and the id of the
 * last line. Editing a draft makes a round trip: a bubble's callback sets the draft on the view
 * model, whose signal then updates the header. Scrolling is put off by a timer, so the rows can be
 * laid out first.
 */
#include "features/inbox/ConversationPane.h"

#include "features/inbox/InboxPlaceholders.h"
#include "features/inbox/InboxScreenRules.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "features/inbox/MessageBubbleView.h"
#include "features/inbox/MessageComposer.h"
#include "features/inbox/ReminderButton.h"
#include "features/inbox/StapleView.h"
#include "models/Palette.h"
#include "services/infra/ConsoleLine.h"
#include "ui/ButtonText.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Page numbers of m_region. buildMessageArea inserts the pages in this order, which is what makes
// the numbers hold.
enum RegionPage { PlaceholderPage, PromptPage, LinesPage };

// A line whose row can stay: the same text, side, status and task flag.
bool sameBubble(const LinkedInMessage &a, const LinkedInMessage &b)
{
    // Anything else a bubble shows has to be compared here or be refreshed separately, or
    // refreshLines keeps the old row. Of onDoTask only its presence counts: two lines that both
    // have one are the same in this respect.
    return a.id == b.id && a.content == b.content && a.isIncoming == b.isIncoming && a.status == b.status && a.isReminderTask == b.isReminderTask
           && bool(a.onDoTask) == bool(b.onDoTask);
}

} // namespace

ConversationPane::ConversationPane(LinkedInInboxViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_openLink([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("conversationPane"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_modes = new QStackedWidget(this);
    outer->addWidget(m_modes);
    auto *conversation = new QWidget(m_modes);
    m_modes->addWidget(conversation);
    auto *layout = new QVBoxLayout(conversation);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildMessageArea(), 1);

    // The button sits in a row widget of its own, so that refreshRegion can hide it together with
    // its margins.
    m_aiRow = new QWidget(this);
    auto *aiLayout = new QHBoxLayout(m_aiRow);
    aiLayout->setContentsMargins(16, 10, 16, 10);
    m_aiButton = new QPushButton(Icons::named(QStringLiteral("sparkles"), Palette::inkBlack()), QString(), m_aiRow);
    m_aiButton->setObjectName(QStringLiteral("aiResponseButton"));
    m_aiButton->setFont(TextStyle::font(14, QFont::Medium));
    m_aiButton->setCursor(Qt::PointingHandCursor);
    m_aiButton->setStyleSheet(QStringLiteral("QPushButton { color: #111827; background: #D1D5DB; border: none; border-radius: 8px; padding: 10px 16px; }"
                                             "QPushButton:disabled { color: rgba(17,24,39,0.6); background: rgba(209,213,219,0.6); }"));
    connect(m_aiButton, &QPushButton::clicked, m_viewModel, &LinkedInInboxViewModel::generateDraft);
    aiLayout->addStretch(1);
    aiLayout->addWidget(m_aiButton);
    aiLayout->addStretch(1);
    layout->addWidget(m_aiRow);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #DADADA;"));
    layout->addWidget(divider);
    m_composer = new MessageComposer(m_viewModel, this);
    layout->addWidget(m_composer);

    // The bubbles are not rebuilt here; refreshLines follows the signals for messages, loading and
    // readiness.
    connect(m_viewModel, &LinkedInInboxViewModel::selectedChatIDChanged, this, [this] {
        refreshHeader();
        refreshRegion();
        refreshAiButton();
    });
    // A changed list can bring a new name, link or reminder for the header, and with nothing
    // selected it decides between the placeholders and the prompt.
    connect(m_viewModel, &LinkedInInboxViewModel::chatThreadsChanged, this, [this] {
        refreshHeader();
        refreshRegion();
    });
    connect(m_viewModel, &LinkedInInboxViewModel::draftMessageBeingEditedChanged, this, &ConversationPane::refreshHeader);
    connect(m_viewModel, &LinkedInInboxViewModel::messagesChanged, this, &ConversationPane::refreshLines);
    connect(m_viewModel, &LinkedInInboxViewModel::isLoadingChanged, this, &ConversationPane::refreshLines);
    connect(m_viewModel, &LinkedInInboxViewModel::isReadyForDisplayChanged, this, &ConversationPane::refreshLines);
    // Both the button's enabled state and the placeholder for a new draft depend on which
    // conversation a draft is being generated for.
    connect(m_viewModel, &LinkedInInboxViewModel::isGeneratingDraftForChatIdChanged, this, [this] {
        refreshAiButton();
        refreshLines();
    });
    // The rows are told directly because sameBubble does not look at regeneration: refreshLines
    // would keep them as they are. The scroll comes last, as the change can alter the height of
    // the rows.
    connect(m_viewModel, &LinkedInInboxViewModel::regeneratingMessageIdChanged, this, [this] {
        for (MessageBubbleView *row : std::as_const(m_rows))
            row->showRegeneration();
        refreshLines();
        scrollToBottom(100);
    });
    connect(m_viewModel, &LinkedInInboxViewModel::isStapleViewActiveChanged, this, &ConversationPane::showMode);
    // The first fill waits until every widget exists, because the refresh methods reach into the
    // header, the message area and the AI row alike.
    refreshHeader();
    refreshRegion();
    refreshLines();
    refreshAiButton();
    showMode();
}

// Staple mode shows the review deck and nothing else; leaving it drops the deck.
void ConversationPane::showMode()
{
    const bool staple = m_viewModel->isStapleViewActive();
    // The test of m_staple makes a repeated signal harmless: a deck that is already there is kept,
    // and no second one is built.
    if (staple && !m_staple) {
        // The lambda looks m_openLink up at each use instead of copying it, so the deck and the
        // header's name link open links through the same function.
        m_staple = new StapleView(m_viewModel, [this](const QUrl &url) { return m_openLink(url); }, m_modes);
        m_modes->addWidget(m_staple);
    } else if (!staple && m_staple) {
        // removeWidget only takes the page out of the stack, so the deck has to be deleted as
        // well. deleteLater lets a click inside the deck that ended the mode finish first, and
        // clearing the pointer makes the next entry build a new deck.
        m_modes->removeWidget(m_staple);
        m_staple->deleteLater();
        m_staple = nullptr;
    }
    // The conversation was added first and is page 0; the deck is the only other page, so it is
    // page 1.
    m_modes->setCurrentIndex(staple ? 1 : 0);
}

// Builds both forms of the partner's name, a link button and a plain label; refreshHeader shows
// one of them, depending on whether the thread has a profile link.
QWidget *ConversationPane::buildHeader()
{
    auto *band = new QWidget(this);
    // The band keeps its height while its contents are hidden, so the messages below do not jump
    // when a conversation opens.
    band->setFixedHeight(50);
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(16, 0, 8, 0);
    m_headerItems = new QWidget(band);
    auto *items = new QHBoxLayout(m_headerItems);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(6);
    m_editingIcon = new QLabel(m_headerItems);
    m_editingIcon->setPixmap(Icons::pixmap(QStringLiteral("pencil.circle.fill"), {18, 18}, Palette::systemOrange(), devicePixelRatioF()));
    m_editingText = TextStyle::label(QStringLiteral("Editing Draft for: "), 13, QFont::Normal, Palette::systemOrange(), m_headerItems);
    m_editingText->setObjectName(QStringLiteral("editingBanner"));
    m_nameLink = new QPushButton(m_headerItems);
    m_nameLink->setObjectName(QStringLiteral("partnerNameLink"));
    m_nameLink->setCursor(Qt::PointingHandCursor);
    m_nameLink->setFlat(true);
    QFont linkFont = TextStyle::font(15, QFont::DemiBold);
    linkFont.setUnderline(true);
    m_nameLink->setFont(linkFont);
    m_nameLink->setStyleSheet(QStringLiteral("QPushButton { color: #111827; border: none; background: transparent; padding: 0; text-align: left; }"));
    connect(m_nameLink, &QPushButton::clicked, this, &ConversationPane::openProfileLink);
    m_nameText = TextStyle::label(QString(), 15, QFont::DemiBold, Palette::inkBlack(), m_headerItems);
    m_nameText->setObjectName(QStringLiteral("partnerName"));
    m_cancelEditing = new QPushButton(Icons::named(QStringLiteral("xmark.circle.fill"), Palette::systemRed()), QString(), m_headerItems);
    m_cancelEditing->setObjectName(QStringLiteral("cancelEditingButton"));
    m_cancelEditing->setFlat(true);
    m_cancelEditing->setCursor(Qt::PointingHandCursor);
    m_cancelEditing->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_cancelEditing, &QPushButton::clicked, this, &ConversationPane::cancelDraftEditing);
    items->addWidget(m_editingIcon);
    items->addWidget(m_editingText);
    items->addWidget(m_nameLink);
    items->addWidget(m_nameText);
    items->addStretch(1);
    m_reminder = new ReminderButton(m_viewModel, m_headerItems);
    items->addWidget(m_reminder);
    items->addSpacing(8);
    items->addWidget(m_cancelEditing);
    layout->addWidget(m_headerItems);
    return band;
}

QWidget *ConversationPane::buildMessageArea()
{
    m_region = new QStackedWidget(this);
    m_region->setObjectName(QStringLiteral("messageRegion"));
    auto *placeholders = new QScrollArea(m_region);
    placeholders->setObjectName(QStringLiteral("panePlaceholders"));
    placeholders->setWidgetResizable(true);
    placeholders->setFrameShape(QFrame::NoFrame);
    placeholders->setWidget(buildPlaceholderBubbles(placeholders));
    m_region->insertWidget(PlaceholderPage, placeholders);
    auto *prompt = TextStyle::label(QStringLiteral("Select a conversation"), 20, QFont::Normal, Palette::steelGray(), m_region);
    prompt->setObjectName(QStringLiteral("selectConversationPrompt"));
    prompt->setAlignment(Qt::AlignCenter);
    m_region->insertWidget(PromptPage, prompt);

    m_scroll = new QScrollArea(m_region);
    m_scroll->setObjectName(QStringLiteral("messageList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_linesLayout = new QVBoxLayout(content);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(0);
    m_loadingBubbles = buildPlaceholderBubbles(content);
    m_loadingBubbles->setObjectName(QStringLiteral("loadingBubbles"));
    m_noMessages = buildNoMessages(content);
    m_newDraftPlaceholder = InboxPlaceholders::skeletonNewDraft(content);
    m_newDraftPlaceholder->setObjectName(QStringLiteral("skeleton-new-draft"));
    // refreshLines counts on this order. The loading bubbles and the empty notice hold positions 0
    // and 1, the message rows go in from position 2, and the new-draft placeholder and the stretch
    // are pushed down behind them. Another widget above the rows would mean changing that 2.
    m_linesLayout->addWidget(m_loadingBubbles);
    m_linesLayout->addWidget(m_noMessages, 1);
    m_linesLayout->addWidget(m_newDraftPlaceholder);
    // Takes the height left over, so the bubbles of a short conversation stay at the top.
    m_linesLayout->addStretch(1);
    m_scroll->setWidget(content);
    m_region->insertWidget(LinesPage, m_scroll);
    return m_region;
}

// Used twice: as a page of its own while there is neither a selection nor a conversation, and
// inside the message list while the messages of an open one load.
QWidget *ConversationPane::buildPlaceholderBubbles(QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The flag is true for index 0 and 3 and false for the other four, which mixes the two kinds
    // of bubble.
    for (int index = 0; index < 6; ++index)
        layout->addWidget(InboxPlaceholders::skeletonBubble(index % 3 == 0, column));
    layout->addStretch(1);
    return column;
}

QWidget *ConversationPane::buildNoMessages(QWidget *parent)
{
    QWidget *box = InboxPlaceholders::iconMessage(QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("No Messages Yet"),
                                                  QStringLiteral("Start a conversation or generate an AI response"), QMargins(40, 40, 40, 40), parent);
    box->setObjectName(QStringLiteral("noMessagesView"));
    return box;
}

// Looks the thread up afresh on each call, so the caller gets its present name and link. The
// result is empty when nothing is selected and also when the selected id is not in the list;
// refreshRegion goes by the selection alone, so in the second case the message area shows without
// header contents.
std::optional<ChatThreadInfo> ConversationPane::openThread() const
{
    const std::optional<QString> selected = m_viewModel->selectedChatID();
    if (!selected)
        return std::nullopt;
    for (const ChatThreadInfo &thread : m_viewModel->chatThreads()) {
        if (thread.id == *selected)
            return thread;
    }
    return std::nullopt;
}

void ConversationPane::refreshHeader()
{
    const std::optional<ChatThreadInfo> thread = openThread();
    m_headerItems->setVisible(thread.has_value());
    if (!thread)
        return;
    const bool editing = m_viewModel->draftMessageBeingEdited().has_value();
    m_editingIcon->setVisible(editing);
    m_editingText->setVisible(editing);
    m_cancelEditing->setVisible(editing);
    // An empty link counts as none, and the name is then plain text that cannot be clicked.
    const bool linked = thread->partnerProfileLink && !thread->partnerProfileLink->isEmpty();
    m_nameLink->setVisible(linked);
    m_nameText->setVisible(!linked);
    // A push button takes "&" in its text for a shortcut mark, a label without a buddy does not,
    // so only the button's text passes through ButtonText::literal.
    m_nameLink->setText(ButtonText::literal(thread->partnerName));
    m_nameText->setText(thread->partnerName);
    m_reminder->setChat(*thread);
}

void ConversationPane::refreshRegion()
{
    const std::optional<QString> selected = m_viewModel->selectedChatID();
    // An empty id still opens the message page below, but gets no AI row.
    const bool showsAiRow = selected && !selected->isEmpty();
    m_aiRow->setVisible(showsAiRow);
    if (selected) {
        // Scrolls only when the message page replaces another one. On a switch between two
        // conversations the page is already there, and refreshLines scrolls once the last line is
        // a different one.
        const bool appearing = m_region->currentIndex() != LinesPage;
        m_region->setCurrentIndex(LinesPage);
        if (appearing)
            scrollToBottom(100);
    } else {
        m_region->setCurrentIndex(m_viewModel->chatThreads().isEmpty() ? PlaceholderPage : PromptPage);
    }
}

// Brings the rows in line with the messages while reusing those that did not change. With rows A,
// B and C and new lines A, a changed B and D, A is kept, B is replaced, D is created and C is
// deleted.
void ConversationPane::refreshLines()
{
    const QList<LinkedInMessage> &lines = m_viewModel->messages();
    const bool busyOrNotReady = m_viewModel->isLoading() || !m_viewModel->isReadyForDisplay();
    // With no lines, loading or not being ready shows the loading bubbles; otherwise an open
    // conversation shows the empty notice, and without a selection both stay hidden.
    m_loadingBubbles->setVisible(lines.isEmpty() && busyOrNotReady);
    m_noMessages->setVisible(lines.isEmpty() && !busyOrNotReady && m_viewModel->selectedChatID());

    // Only takes the rows out of the layout, it does not delete them. With all of them out, the
    // insert positions below can be counted from 2 in the order of the messages.
    for (MessageBubbleView *row : std::as_const(m_rows))
        m_linesLayout->removeWidget(row);
    QHash<QUuid, MessageBubbleView *> kept;
    for (int position = 0; position < lines.size(); ++position) {
        const LinkedInMessage &line = lines.at(position);
        // take() also removes the row from m_rows, so what is left there after the loop belongs to
        // messages that are gone.
        MessageBubbleView *row = m_rows.take(line.id);
        if (row && !sameBubble(row->line(), line)) {
            row->deleteLater();
            row = nullptr;
        }
        if (!row)
            row = new MessageBubbleView(line, m_viewModel, [this](const LinkedInMessage &draft) { startEditingDraft(draft); }, m_scroll->widget());
        m_linesLayout->insertWidget(2 + position, row);
        kept.insert(line.id, row);
    }
    for (MessageBubbleView *gone : std::as_const(m_rows))
        gone->deleteLater();
    m_rows = kept;
    m_newDraftPlaceholder->setVisible(InboxScreenRules::showsNewDraftPlaceholder(lines, m_viewModel->selectedChatID(),
                                                                                 m_viewModel->isGeneratingDraftForChatId(),
                                                                                 m_viewModel->regeneratingMessageId()));
    refreshAiButton();
    const std::optional<QUuid> lastId = lines.isEmpty() ? std::nullopt : std::optional<QUuid>(lines.last().id);
    // Scrolls only when a different line has become the last. A new status or text on an existing
    // line leaves the reader where they were.
    if (lastId != m_lastLineId) {
        m_lastLineId = lastId;
        scrollToBottom(0);
    }
}

// The title depends on the messages, so refreshLines calls this too. Without a selection it leaves
// the button alone, as refreshRegion hides its row.
void ConversationPane::refreshAiButton()
{
    const std::optional<QString> selected = m_viewModel->selectedChatID();
    if (!selected)
        return;
    m_aiButton->setText(InboxScreenRules::aiResponseTitle(m_viewModel->messages(), *selected));
    // Disabled only while a draft is being generated for this very conversation; one under way for
    // another leaves the button usable.
    m_aiButton->setEnabled(m_viewModel->isGeneratingDraftForChatId() != selected);
}

// Goes through the messages because m_rows is a hash and has no order of its own.
QList<MessageBubbleView *> ConversationPane::bubbles() const
{
    QList<MessageBubbleView *> rows;
    for (const LinkedInMessage &line : m_viewModel->messages()) {
        if (MessageBubbleView *row = m_rows.value(line.id))
            rows.append(row);
    }
    return rows;
}

void ConversationPane::scrollToBottom(int delayMs)
{
    if (m_viewModel->messages().isEmpty())
        return;
    // Remembers the line's id and not its row, since refreshLines may replace or delete the row
    // before the timer fires. If the line is gone by then, nothing scrolls.
    const QUuid target = m_viewModel->messages().last().id;
    QPointer<ConversationPane> self(this);
    QTimer::singleShot(delayMs, this, [self, target] {
        if (!self)
            return;
        if (MessageBubbleView *row = self->m_rows.value(target)) {
            // Carries out any pending layout now, so the row has its final position when the
            // scroll area is asked to show it.
            self->m_linesLayout->activate();
            self->m_scroll->ensureWidgetVisible(row, 0, 0);
        }
    });
}

// Each bubble gets this as its edit callback. It touches no header widget: the banner and the
// cancel button appear when the view model signals the draft.
void ConversationPane::startEditingDraft(const LinkedInMessage &line)
{
    printConsoleLine(QStringLiteral("[onEdit] Edit button tapped for draft ID: %1, Content: '%2'").arg(line.id.toString(QUuid::WithoutBraces), line.content));
    m_viewModel->setDraftMessageBeingEdited(line);
    m_composer->focusField();
}

// Empties the input as well as ending the edit, as the draft's text would otherwise stay in the
// composer as a new message. The draft itself is not changed here.
void ConversationPane::cancelDraftEditing()
{
    m_viewModel->setMessageInput(QString());
    m_viewModel->setDraftMessageBeingEdited(std::nullopt);
    m_composer->field()->clearFocus();
}

void ConversationPane::openProfileLink()
{
    // The thread is looked up at the click, so the link is that of the conversation open now. If
    // profileLinkUrl gives no URL for it, the click does nothing.
    const std::optional<ChatThreadInfo> thread = openThread();
    if (!thread || !thread->partnerProfileLink)
        return;
    if (const std::optional<QUrl> url = InboxScreenRules::profileLinkUrl(*thread->partnerProfileLink))
        m_openLink(*url);
}
