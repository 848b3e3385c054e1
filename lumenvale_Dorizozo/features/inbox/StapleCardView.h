// One conversation of the card-by-card review: the partner's picture, name (a link to the
// profile when one is known) and status, the whole conversation as bubbles in the card's own
// copy, and the archive, regenerate and approve buttons, or the draft editor while the founder
// edits the draft. The card reloads its copy when its conversation's AI draft is done and after
// each save; a save that fails keeps the editor open with the typed text. The editor's changes are
// held by the session's home of unsaved work per draft: a card of the conversation shown again
// edits them again.
#pragma once

#include "features/inbox/InboxRecords.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class LinkedInInboxViewModel;
class MessageBubbleView;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class Spinner;

class StapleCardView : public QWidget
{
    Q_OBJECT
public:
    using LinkOpener = std::function<bool(const QUrl &)>;

    StapleCardView(const ChatThreadInfo &chatInfo, LinkedInInboxViewModel *viewModel, LinkOpener openLink, QWidget *parent = nullptr);

    const ChatThreadInfo &chatInfo() const { return m_chatInfo; }
    const QList<LinkedInMessage> &stapleMessages() const { return m_stapleMessages; }
    bool isLoadingMessages() const { return m_isLoadingMessages; }
    bool isEditingMessage() const { return m_editingMessageId.has_value(); }
    QPlainTextEdit *editor() const { return m_editor; }
    QList<MessageBubbleView *> bubbles() const { return m_rows; }

    // Empties the card's copy and reads the conversation again; only the newest load shows.
    void loadStapleMessages();
    // The edit hook of a draft's pencil: the draft's held changes, or its text, go into the
    // card's editor.
    void startEditing(const LinkedInMessage &line);
    void exitEditMode();
    // Saves the editor's text as the draft of the edited line.
    void saveEditing();
    QCoro::Task<> saveEditedMessage(QUuid messageId, QString text);
    void openProfileLink();

Q_SIGNALS:
    void messagesLoaded();
    void saveFinished(bool saved);

private:
    QWidget *buildHeader();
    QWidget *buildHistory();
    QWidget *buildActions();
    QWidget *buildEditor();
    QPushButton *circleButton(const QString &name, const QString &icon, const QColor &tint, QWidget *parent);
    QCoro::Task<> fetchMessages(quint64 load);
    void showHistory();
    void showRegenerateButton();
    void followGeneration();
    void showSaveButton();
    void showBottomPage(int page);
    void scrollToBottom(int delayMs);
    std::optional<QUuid> firstDraftId() const;
    void holdEditorTyping();
    void resumeHeldChanges();
    void clearDroppedTyping(const QString &key);

    ChatThreadInfo m_chatInfo;
    LinkedInInboxViewModel *m_viewModel;
    LinkOpener m_openLink;
    QList<LinkedInMessage> m_stapleMessages;
    bool m_isLoadingMessages = true;
    quint64 m_loadGeneration = 0;
    std::optional<QString> m_previousGeneratingChatId;
    std::optional<QUuid> m_editingMessageId;
    // The stored text of the draft being edited: what the editor holds beyond it is a change.
    QString m_editingStoredText;

    QStackedWidget *m_history = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<MessageBubbleView *> m_rows;
    QStackedWidget *m_bottom = nullptr;
    QPushButton *m_regenerate = nullptr;
    Spinner *m_regenerateSpinner = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QPushButton *m_save = nullptr;
};
