// The right-hand half of the inbox: the open conversation's header (partner name, a link to
// the profile when there is one, the reminder bell, the draft-editing banner and its cancel
// button), its lines as bubbles, the AI response button and the composer. Without a selection
// it prompts for one, or shows pulsing bubbles while there are no conversations at all. Lines
// are rebuilt only where they changed; a new last line scrolls the list to the bottom. In
// staple mode the pane is the card-by-card review instead.
#pragma once

#include "features/inbox/InboxRecords.h"

#include <QHash>
#include <QUrl>
#include <QWidget>

#include <functional>

class LinkedInInboxViewModel;
class MessageBubbleView;
class MessageComposer;
class QLabel;
class ReminderButton;
class StapleView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class ConversationPane : public QWidget
{
    Q_OBJECT
public:
    using LinkOpener = std::function<bool(const QUrl &)>;

    explicit ConversationPane(LinkedInInboxViewModel *viewModel, QWidget *parent = nullptr);

    // How profile links open; the desktop's browser unless a test injects another.
    void setLinkOpener(LinkOpener opener) { m_openLink = std::move(opener); }
    MessageComposer *composer() const { return m_composer; }
    ReminderButton *reminderButton() const { return m_reminder; }
    // The card-by-card review while staple mode is on, else none.
    StapleView *stapleView() const { return m_staple; }
    QList<MessageBubbleView *> bubbles() const;
    // The edit hook of a draft's pencil: the draft goes into the composer for editing.
    void startEditingDraft(const LinkedInMessage &line);
    void cancelDraftEditing();
    void openProfileLink();

private:
    QWidget *buildHeader();
    QWidget *buildMessageArea();
    QWidget *buildPlaceholderBubbles(QWidget *parent);
    QWidget *buildNoMessages(QWidget *parent);
    void showMode();
    void refreshHeader();
    void refreshRegion();
    void refreshLines();
    void refreshAiButton();
    void scrollToBottom(int delayMs);
    std::optional<ChatThreadInfo> openThread() const;

    LinkedInInboxViewModel *m_viewModel;
    LinkOpener m_openLink;
    QStackedWidget *m_modes = nullptr;
    StapleView *m_staple = nullptr;
    QWidget *m_headerItems = nullptr;
    QLabel *m_editingIcon = nullptr;
    QLabel *m_editingText = nullptr;
    QPushButton *m_nameLink = nullptr;
    QLabel *m_nameText = nullptr;
    ReminderButton *m_reminder = nullptr;
    QPushButton *m_cancelEditing = nullptr;
    QStackedWidget *m_region = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QWidget *m_loadingBubbles = nullptr;
    QWidget *m_noMessages = nullptr;
    QWidget *m_newDraftPlaceholder = nullptr;
    QHash<QUuid, MessageBubbleView *> m_rows;
    QWidget *m_aiRow = nullptr;
    QPushButton *m_aiButton = nullptr;
    MessageComposer *m_composer = nullptr;
    std::optional<QUuid> m_lastLineId;
};
