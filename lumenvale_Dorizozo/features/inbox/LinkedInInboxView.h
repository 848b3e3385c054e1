// The LinkedIn inbox screen: the agent controls above a splitter holding the conversation list
// and the open conversation, and the popup that asks for the founder's profile link when an
// agent needs it. The screen owns its view model; each time it is shown the view model syncs
// and checks the founder's inbox set-up: the set-up wizard covers the screen until it is done,
// and a check that failed shows its error with a retry. Ctrl+R starts the selected agent or
// stops the work in progress.
#pragma once

#include <QMargins>
#include <QWidget>

class ConversationListColumn;
class ConversationPane;
class InboxAgentControls;
class LinkedInInboxViewModel;
class LinkedInInboxOnboardingView;
class LinkedInURLInputPopupView;
class OverlayHost;
class QLabel;
class QSplitter;

class LinkedInInboxView : public QWidget
{
    Q_OBJECT
public:
    explicit LinkedInInboxView(QWidget *parent = nullptr);
    // Over a view model of the caller's (tests, the screen gallery); the screen takes it over.
    explicit LinkedInInboxView(LinkedInInboxViewModel *viewModel, QWidget *parent = nullptr);

    LinkedInInboxViewModel *viewModel() const { return m_viewModel; }
    InboxAgentControls *agentControls() const { return m_controls; }
    ConversationListColumn *listColumn() const { return m_list; }
    ConversationPane *pane() const { return m_pane; }
    OverlayHost *linkPopupHost() const { return m_linkOverlay; }
    LinkedInURLInputPopupView *linkPopup() const { return m_linkPopup; }
    OverlayHost *wizardHost() const { return m_wizardOverlay; }
    // The set-up wizard while it is shown, else none.
    LinkedInInboxOnboardingView *wizard() const;
    QWidget *setupCheckFailure() const { return m_setupFailure; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *cardSlot(QWidget *content, const QMargins &margins, int inset);
    void buildLinkPopup();
    void showLinkPopup();
    QWidget *buildSetupFailure();
    void showInboxSetup();

    LinkedInInboxViewModel *m_viewModel;
    InboxAgentControls *m_controls;
    ConversationListColumn *m_list;
    ConversationPane *m_pane;
    QSplitter *m_splitter;
    OverlayHost *m_linkOverlay = nullptr;
    LinkedInURLInputPopupView *m_linkPopup = nullptr;
    OverlayHost *m_wizardOverlay = nullptr;
    QWidget *m_setupFailure = nullptr;
    QLabel *m_setupFailureText = nullptr;
};
