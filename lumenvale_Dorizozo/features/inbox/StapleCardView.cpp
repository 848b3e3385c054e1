/*
 * Shows one conversation as a card: a partner header, the message history, and a bottom area that
 * switches between the archive, regenerate and approve buttons and an editor for a draft.
 * loadStapleMessages starts a load, fetchMessages takes the answer, and showHistory rebuilds the
 * bubbles from m_stapleMessages. Loads are numbered through m_loadGeneration, so an answer
 * overtaken by a newer load is ignored. Editing starts from a bubble or from typing held in the
 * session's unsaved work, and m_editingMessageId marks it as open. A save updates the bubble
 * first, then writes through the view model and reloads.
 */
#include "features/inbox/StapleCardView.h"

#include "features/inbox/InboxScreenRules.h"
#include "features/inbox/InboxTypingPlaces.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "features/inbox/MessageBubbleView.h"
#include "models/Palette.h"
#include "platform/ConsoleOutput.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "ui/AsyncImage.h"
#include "ui/ButtonText.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"
#include "ui/ThinScrollBarStyle.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The values double as page indexes of the two stacked widgets, so pages must be inserted in this
// order: insertWidget appends when the index is out of range, and StapleLinesPage, 2, lands right
// only after the other two.
enum StapleHistoryPage { StapleLoadingPage, StapleEmptyPage, StapleLinesPage };
enum StapleBottomPage { StapleActionsPage, StapleEditorPage };

QString stapleMessageIdText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// The order is binding: the opacity effect must exist before loadStapleMessages, whose showHistory
// uses graphicsEffect() unchecked, and the bottom pages before showRegenerateButton, which touches
// the button made by buildActions.
StapleCardView::StapleCardView(const ChatThreadInfo &chatInfo, LinkedInInboxViewModel *viewModel, LinkOpener openLink, QWidget *parent)
    : QWidget(parent)
    , m_chatInfo(chatInfo)
    , m_viewModel(viewModel)
    , m_openLink(std::move(openLink))
{
    setObjectName(QStringLiteral("stapleCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildHistory(), 1);
    m_bottom = new QStackedWidget(this);
    m_bottom->insertWidget(StapleActionsPage, buildActions());
    m_bottom->insertWidget(StapleEditorPage, buildEditor());
    showBottomPage(StapleActionsPage);
    layout->addWidget(m_bottom);
    setGraphicsEffect(new QGraphicsOpacityEffect(this));

    connect(m_viewModel, &LinkedInInboxViewModel::isGeneratingDraftForChatIdChanged, this, &StapleCardView::followGeneration);
    connect(m_viewModel, &LinkedInInboxViewModel::regeneratingMessageIdChanged, this, [this] {
        for (MessageBubbleView *row : std::as_const(m_rows))
            row->showRegeneration();
    });
    connect(&SessionServices::currentUnsavedWork(), &UnsavedWork::dropped, this, &StapleCardView::clearDroppedTyping);
    loadStapleMessages();
    // Seeded with the current value so that a card built while its chat is already generating
    // still notices the end and reloads.
    m_previousGeneratingChatId = m_viewModel->isGeneratingDraftForChatId();
    showRegenerateButton();
}

QWidget *StapleCardView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    auto *avatar = new AsyncImage(header, 36, true);
    avatar->setObjectName(QStringLiteral("stapleAvatar"));
    avatar->setPlaceholderIcon(QStringLiteral("person.circle.fill"));
    if (m_chatInfo.partnerImageUrl)
        avatar->setUrl(*m_chatInfo.partnerImageUrl);
    layout->addWidget(avatar);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    const bool linked = m_chatInfo.partnerProfileLink && !m_chatInfo.partnerProfileLink->isEmpty();
    if (linked) {
        auto *name = new QPushButton(ButtonText::literal(m_chatInfo.partnerName), header);
        name->setObjectName(QStringLiteral("stapleNameLink"));
        QFont font = TextStyle::font(16, QFont::DemiBold);
        font.setUnderline(true);
        name->setFont(font);
        name->setCursor(Qt::PointingHandCursor);
        name->setFlat(true);
        name->setStyleSheet(QStringLiteral("QPushButton { color: #111827; border: none; background: transparent; padding: 0; text-align: left; }"));
        connect(name, &QPushButton::clicked, this, &StapleCardView::openProfileLink);
        column->addWidget(name, 0, Qt::AlignLeft);
    } else {
        QLabel *name = TextStyle::label(m_chatInfo.partnerName, 16, QFont::DemiBold, Palette::inkBlack(), header);
        name->setObjectName(QStringLiteral("stapleName"));
        column->addWidget(name);
    }
    if (m_chatInfo.status != MessageStatus::None) {
        // Any status besides None and Scheduled is labelled AI Draft, and so would be one added to
        // the enum later.
        const bool scheduled = m_chatInfo.status == MessageStatus::Scheduled;
        QLabel *chip = TextStyle::label(scheduled ? QStringLiteral("Scheduled") : QStringLiteral("AI Draft"), 11, QFont::Medium, Palette::accentOrange(), header);
        chip->setObjectName(QStringLiteral("stapleStatusChip"));
        chip->setStyleSheet(QStringLiteral("QLabel { background: rgba(228,134,94,0.15); padding: 2px 6px; }"));
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    layout->addLayout(column);
    layout->addStretch(1);
    return header;
}

QWidget *StapleCardView::buildHistory()
{
    m_history = new QStackedWidget(this);
    m_history->setMinimumHeight(200);

    auto *loading = new QWidget(m_history);
    loading->setObjectName(QStringLiteral("stapleLoadingMessages"));
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->setContentsMargins(40, 40, 40, 40);
    loadingLayout->setSpacing(12);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new Spinner(loading, 20, Palette::steelGray()), 0, Qt::AlignHCenter);
    loadingLayout->addWidget(TextStyle::label(QStringLiteral("Loading messages..."), 14, QFont::Normal, Palette::steelGray(), loading), 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_history->insertWidget(StapleLoadingPage, loading);

    auto *empty = new QWidget(m_history);
    empty->setObjectName(QStringLiteral("stapleNoMessages"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(40, 40, 40, 40);
    emptyLayout->setSpacing(12);
    emptyLayout->addStretch(1);
    auto *glyph = new QLabel(empty);
    glyph->setPixmap(Icons::pixmap(QStringLiteral("bubble.left.and.bubble.right"), {32, 32}, Palette::steelGray(), devicePixelRatioF()));
    emptyLayout->addWidget(glyph, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(TextStyle::label(QStringLiteral("No messages in this conversation."), 14, QFont::Normal, Palette::steelGray(), empty), 0,
                           Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_history->insertWidget(StapleEmptyPage, empty);

    m_scroll = new QScrollArea(m_history);
    m_scroll->setObjectName(QStringLiteral("stapleHistory"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(ThinScrollBarStyle::clearScrollAreaStyleSheet());
    auto *content = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(content);
    m_rowsLayout->setContentsMargins(6, 12, 6, 12);
    m_rowsLayout->setSpacing(8);
    // This stretch stays the last item and pushes the rows to the top; showHistory inserts in
    // front of it.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(content);
    m_history->insertWidget(StapleLinesPage, m_scroll);
    return m_history;
}

QPushButton *StapleCardView::circleButton(const QString &name, const QString &icon, const QColor &tint, QWidget *parent)
{
    auto *button = new QPushButton(Icons::named(icon, tint), QString(), parent);
    button->setObjectName(name);
    button->setIconSize({16, 16});
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #E5E5E5; border: none; border-radius: 18px; }"));
    return button;
}

QWidget *StapleCardView::buildActions()
{
    auto *row = new QWidget(m_bottom);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    QPushButton *archive = circleButton(QStringLiteral("stapleArchiveButton"), QStringLiteral("archivebox"), Palette::steelGray(), row);
    connect(archive, &QPushButton::clicked, m_viewModel, &LinkedInInboxViewModel::archiveStapleCard);
    m_regenerate = circleButton(QStringLiteral("stapleRegenerateButton"), QStringLiteral("sparkles"), Palette::accentOrange(), row);
    m_regenerateSpinner = new Spinner(m_regenerate, 24, Palette::accentOrange());
    // Placed by hand because the button has no layout: (36 - 24) / 2 = 6 centres the spinner.
    m_regenerateSpinner->setGeometry(6, 6, 24, 24);
    // The draft id is looked up at the press, since the messages are not loaded when the button is
    // built and can change with a reload.
    connect(m_regenerate, &QPushButton::clicked, this, [this] { m_viewModel->regenerateStapleDraft(firstDraftId()); });
    auto *approve = new QPushButton(Icons::named(QStringLiteral("checkmark"), Palette::inkBlack()), QStringLiteral("Approve"), row);
    approve->setObjectName(QStringLiteral("stapleApproveButton"));
    approve->setFont(TextStyle::font(14, QFont::DemiBold));
    approve->setFixedHeight(36);
    approve->setCursor(Qt::PointingHandCursor);
    approve->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The card's one forward step, in the accent: the grey of the card's own face hid it.
    approve->setStyleSheet(QStringLiteral("QPushButton { color: #111827; border: none; border-radius: 10px;"
                                          " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #E4865E, stop:1 #D97550); }"
                                          "QPushButton:disabled { color: rgba(17,24,39,0.5); }"));
    connect(approve, &QPushButton::clicked, m_viewModel, &LinkedInInboxViewModel::approveStapleCard);
    layout->addWidget(archive);
    layout->addWidget(m_regenerate);
    layout->addWidget(approve, 1);
    return row;
}

QWidget *StapleCardView::buildEditor()
{
    auto *area = new QWidget(m_bottom);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    m_editor = new QPlainTextEdit(area);
    m_editor->setObjectName(QStringLiteral("stapleDraftEditor"));
    m_editor->setFont(TextStyle::font(14));
    // The 24 matches the 12 px of style sheet padding above and below, leaving roughly 80 to 120
    // px for the text inside total limits of 104 and 144.
    m_editor->setMinimumHeight(80 + 24);
    m_editor->setMaximumHeight(120 + 24);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #111827; background: #F4F4F4; border: 1px solid #DADADA; border-radius: 10px; padding: 12px; }"));
    connect(m_editor, &QPlainTextEdit::textChanged, this, &StapleCardView::showSaveButton);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &StapleCardView::holdEditorTyping);
    layout->addWidget(m_editor);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new QPushButton(Icons::named(QStringLiteral("xmark"), Palette::steelGray()), QString(), area);
    cancel->setObjectName(QStringLiteral("stapleCancelEditButton"));
    cancel->setIconSize({16, 16});
    cancel->setFixedSize(40, 40);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: #E5E5E5; border: none; border-radius: 20px; }"));
    connect(cancel, &QPushButton::clicked, this, &StapleCardView::exitEditMode);
    m_save = new QPushButton(Icons::named(QStringLiteral("checkmark"), Palette::inkBlack()), QStringLiteral("Save"), area);
    m_save->setObjectName(QStringLiteral("stapleSaveEditButton"));
    m_save->setFont(TextStyle::font(14, QFont::DemiBold));
    m_save->setFixedHeight(40);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton { color: #111827; background: #D1D5DB; border: none; border-radius: 20px; padding: 0 20px; }"
                                         "QPushButton:disabled { color: rgba(17,24,39,0.5); background: rgba(209,213,219,0.5); }"));
    connect(m_save, &QPushButton::clicked, this, &StapleCardView::saveEditing);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    return area;
}

// Clears the list first, so the card shows the loading page and firstDraftId finds nothing until
// the answer arrives. The task is not kept: a QCoro task starts running when called and goes on
// after its handle is gone.
void StapleCardView::loadStapleMessages()
{
    const quint64 load = ++m_loadGeneration;
    m_isLoadingMessages = true;
    m_stapleMessages.clear();
    showHistory();
    fetchMessages(load);
}

QCoro::Task<> StapleCardView::fetchMessages(quint64 load)
{
    // The card may be deleted during the await, so self is tested before a member is read. The
    // number test handles overlapping loads: if load 1 answers after load 2 has begun, 1 != 2 and
    // it leaves, and load 2 ends the loading state.
    QPointer<StapleCardView> self(this);
    const QList<LinkedInMessage> lines = co_await m_viewModel->fetchAllMessagesForStaple(m_chatInfo.id);
    if (!self || load != m_loadGeneration)
        co_return;
    m_stapleMessages = lines;
    m_isLoadingMessages = false;
    showHistory();
    scrollToBottom(200);
    // Needs the new list and comes before the signal, so listeners of messagesLoaded find a
    // resumed editor already open.
    resumeHeldChanges();
    Q_EMIT messagesLoaded();
}

// Rebuilds the history from m_isLoadingMessages and m_stapleMessages, so both must be set before
// the call. While loading, the whole card is disabled and dimmed to 0.7 opacity.
void StapleCardView::showHistory()
{
    setEnabled(!m_isLoadingMessages);
    static_cast<QGraphicsOpacityEffect *>(graphicsEffect())->setOpacity(m_isLoadingMessages ? 0.7 : 1.0);
    // deleteLater leaves the old bubbles alive until the event loop runs again; clearing m_rows
    // right away keeps showRegeneration and scrollToBottom from reaching them.
    for (MessageBubbleView *row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    if (m_isLoadingMessages) {
        m_history->setCurrentIndex(StapleLoadingPage);
        return;
    }
    if (m_stapleMessages.isEmpty()) {
        m_history->setCurrentIndex(StapleEmptyPage);
        return;
    }
    for (const LinkedInMessage &line : std::as_const(m_stapleMessages)) {
        auto *row = new MessageBubbleView(line, m_viewModel, [this](const LinkedInMessage &draft) { startEditing(draft); }, m_scroll->widget());
        // count() - 1 is the place just before the trailing stretch: with nothing but the stretch
        // the first row goes to 0 and the next to 1, which keeps the list's order.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        m_rows.append(row);
    }
    m_history->setCurrentIndex(StapleLinesPage);
}

// Waits so the new bubbles can be laid out. Another load may replace them within the delay; once
// the old bubble is deleted, last is null and the scroll is skipped.
void StapleCardView::scrollToBottom(int delayMs)
{
    if (m_rows.isEmpty())
        return;
    QPointer<MessageBubbleView> last(m_rows.last());
    QPointer<StapleCardView> self(this);
    QTimer::singleShot(delayMs, this, [self, last] {
        if (!self || !last)
            return;
        self->m_rowsLayout->activate();
        self->m_scroll->ensureWidgetVisible(last, 0, 0);
    });
}

void StapleCardView::followGeneration()
{
    const std::optional<QString> generating = m_viewModel->isGeneratingDraftForChatId();
    // Reloads just when generation for this chat ends. Going from this chat to none or to another
    // one reloads; a start, or a change between two other chats, does not. An empty optional
    // compares unequal to a chat id.
    if (m_previousGeneratingChatId == m_chatInfo.id && generating != m_chatInfo.id)
        loadStapleMessages();
    m_previousGeneratingChatId = generating;
    showRegenerateButton();
}

void StapleCardView::showRegenerateButton()
{
    const bool busy = m_viewModel->isGeneratingDraftForChatId() == m_chatInfo.id;
    m_regenerate->setEnabled(!busy);
    m_regenerate->setIcon(busy ? QIcon() : Icons::named(QStringLiteral("sparkles"), Palette::accentOrange()));
    m_regenerate->setStyleSheet(busy ? QStringLiteral("QPushButton { background: rgba(228,134,94,0.15); border: none; border-radius: 18px; }")
                                     : QStringLiteral("QPushButton { background: #E5E5E5; border: none; border-radius: 18px; }"));
    m_regenerateSpinner->setVisible(busy);
}

// List order decides when there are several drafts. Without a draft, or while loading, the result
// is empty and the view model gets no id.
std::optional<QUuid> StapleCardView::firstDraftId() const
{
    for (const LinkedInMessage &line : m_stapleMessages) {
        if (line.status == MessageStatus::Draft)
            return line.id;
    }
    return std::nullopt;
}

void StapleCardView::startEditing(const LinkedInMessage &line)
{
    // Read before the editor is filled, because setPlainText runs holdEditorTyping and that writes
    // to the same key.
    const QJsonValue changes = SessionServices::currentUnsavedWork().held(InboxTypingPlaces::draftChangesKey(line.id));
    // The id and the stored text are set before the editor's content: holdEditorTyping uses both,
    // and with the old id it would file this text under the draft edited before.
    m_editingMessageId = line.id;
    m_editingStoredText = line.content;
    m_editor->setPlainText(changes.isString() ? changes.toString() : line.content);
    showBottomPage(StapleEditorPage);
    showSaveButton();
    m_editor->setFocus();
}

void StapleCardView::exitEditMode()
{
    if (m_editingMessageId)
        SessionServices::currentUnsavedWork().release(InboxTypingPlaces::draftChangesKey(*m_editingMessageId));
    // Reset after the release, which needs the id for its key, and before clear(), whose
    // textChanged runs holdEditorTyping; with the id still set, that would call hold again for the
    // key just released.
    m_editingMessageId.reset();
    m_editor->clear();
    m_editor->clearFocus();
    showBottomPage(StapleActionsPage);
}

// Text equal to the stored one is passed as an empty string. With Hi stored, typing Hi! holds Hi!,
// and deleting the mark again passes an empty text instead of Hi.
void StapleCardView::holdEditorTyping()
{
    if (!m_editingMessageId)
        return;
    const QString typed = m_editor->toPlainText();
    SessionServices::currentUnsavedWork().hold(InboxTypingPlaces::draftChanges(*m_editingMessageId, m_chatInfo.partnerName),
                                               typed == m_editingStoredText ? QString() : typed);
}

// An open edit wins, so a reload does not replace the text in the editor. Otherwise the first
// draft in list order with held typing is opened, and startEditing fetches the text itself; typing
// held for further drafts stays where it is.
void StapleCardView::resumeHeldChanges()
{
    if (m_editingMessageId)
        return;
    const UnsavedWork &home = SessionServices::currentUnsavedWork();
    for (const LinkedInMessage &line : std::as_const(m_stapleMessages)) {
        if (line.status == MessageStatus::Draft && home.holds(InboxTypingPlaces::draftChangesKey(line.id))) {
            startEditing(line);
            return;
        }
    }
}

void StapleCardView::clearDroppedTyping(const QString &key)
{
    if (m_editingMessageId && key == InboxTypingPlaces::draftChangesKey(*m_editingMessageId))
        exitEditMode();
}

// The bottom area is as tall as the page it shows, not as its tallest page.
void StapleCardView::showBottomPage(int page)
{
    // A stacked widget's size hint covers its tallest page, but a page with an Ignored vertical
    // policy counts as zero high, so each switch resets the policy of all pages.
    for (int index = 0; index < m_bottom->count(); ++index)
        m_bottom->widget(index)->setSizePolicy(QSizePolicy::Preferred, index == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_bottom->setCurrentIndex(page);
    m_bottom->adjustSize();
}

// Text of nothing but whitespace cannot be saved; trimming is just for this test, and saveEditing
// passes the text as typed.
void StapleCardView::showSaveButton()
{
    m_save->setEnabled(!m_editor->toPlainText().trimmed().isEmpty());
}

void StapleCardView::saveEditing()
{
    if (!m_editingMessageId)
        return;
    saveEditedMessage(*m_editingMessageId, m_editor->toPlainText());
}

// messageId and text are taken by value because the coroutine outlives the caller's temporaries
// across the await. The id serves to find the line and to log; the write itself goes by chat id.
QCoro::Task<> StapleCardView::saveEditedMessage(QUuid messageId, QString text)
{
    qsizetype index = -1;
    for (qsizetype position = 0; position < m_stapleMessages.size(); ++position) {
        if (m_stapleMessages.at(position).id == messageId) {
            index = position;
            break;
        }
    }
    if (index < 0 || !m_stapleMessages.at(index).chatId) {
        ConsoleOutput::printLine(QStringLiteral("Could not find message with ID ") + stapleMessageIdText(messageId) + QStringLiteral(" or chat ID is missing"));
        exitEditMode();
        Q_EMIT saveFinished(false);
        co_return;
    }
    const QString chatId = *m_stapleMessages.at(index).chatId;
    // The bubble shows the new text before the write is confirmed; after a failure the reload
    // below replaces it.
    m_stapleMessages[index].content = text;
    showHistory();
    QPointer<StapleCardView> self(this);
    // After the await neither index nor the old list is used, since a reload may have replaced the
    // messages meanwhile.
    const bool saved = co_await m_viewModel->updateDraft(chatId, text);
    if (!self)
        co_return;
    // This path leaves m_editingMessageId alone, so with the edit still open resumeHeldChanges
    // returns early after the reload and does not refill the editor.
    if (!saved) {
        const QString error = m_viewModel->lastError().value_or(QStringLiteral("Unknown error"));
        ConsoleOutput::printLine(QStringLiteral("Failed to update message ") + stapleMessageIdText(messageId) + QStringLiteral(" in database: ") + error);
        // The bubble shows the stored text again; the editor keeps what the founder typed.
        loadStapleMessages();
        Q_EMIT saveFinished(false);
        co_return;
    }
    ConsoleOutput::printLine(QStringLiteral("Successfully updated message ") + stapleMessageIdText(messageId) + QStringLiteral(" with new content in database"));
    ConsoleOutput::printLine(QStringLiteral("Reloading staple messages after successful update"));
    // Ends the edit before the reload, so that resumeHeldChanges meets a draft whose held typing
    // is already released.
    exitEditMode();
    loadStapleMessages();
    Q_EMIT saveFinished(true);
}

void StapleCardView::openProfileLink()
{
    if (!m_chatInfo.partnerProfileLink)
        return;
    // A link that yields no URL makes the press do nothing.
    if (const std::optional<QUrl> url = InboxScreenRules::profileLinkUrl(*m_chatInfo.partnerProfileLink))
        m_openLink(*url);
}
