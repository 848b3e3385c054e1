// The left-hand half of the inbox: the button that starts or ends the card-by-card review and
// the bulk bar (approve every selected draft, or move the selected scheduled messages back to
// drafts) above the conversation list, which shows pulsing
// placeholder rows while nothing is loaded yet, "No Conversations" once loading found none, and
// why the conversations did not load, with a Retry, when they could not be read.
// A click selects the conversation, or in bulk mode toggles it in the bulk selection.
#pragma once

#include "features/inbox/InboxScreenRules.h"

#include <QWidget>

class ConversationListModel;
class ConversationRowDelegate;
class LinkedInInboxViewModel;
class LoadFailedView;
class QListView;
class QModelIndex;
class QPushButton;
class QStackedWidget;

class ConversationListColumn : public QWidget
{
    Q_OBJECT
public:
    explicit ConversationListColumn(LinkedInInboxViewModel *viewModel, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    ConversationListModel *model() const { return m_model; }
    ConversationRowDelegate *delegate() const { return m_delegate; }
    QPushButton *stapleButton() const { return m_stapleButton; }
    QPushButton *bulkButton() const { return m_bulkButton; }
    // Which of the three states shows: "placeholders", "empty" or "rows".
    QString displayState() const;
    void clickRow(const QModelIndex &index);

private:
    QWidget *buildStapleButton();
    QWidget *buildBulkBar();
    QWidget *buildEmptyState();
    QWidget *buildPlaceholderRows();
    void showThreads();
    void showState();
    void fitStapleButton();
    void fitBulkButton();
    static QString bulkButtonStyle(const InboxScreenRules::BulkButtonLook &look);
    void showStapleButton();
    void showBulkBar();
    void showSelection();
    void followCurrentRow(const QModelIndex &current);

    LinkedInInboxViewModel *m_viewModel;
    ConversationListModel *m_model;
    ConversationRowDelegate *m_delegate;
    QListView *m_list;
    QStackedWidget *m_states;
    LoadFailedView *m_loadFailed = nullptr;
    QPushButton *m_stapleButton = nullptr;
    QPushButton *m_bulkButton = nullptr;
    QPushButton *m_exitBulk = nullptr;
};
