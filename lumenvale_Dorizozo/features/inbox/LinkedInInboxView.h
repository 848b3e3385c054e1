// The LinkedIn inbox screen: the agent controls above a splitter holding the conversation list
// and the open conversation, and the popup that asks for the founder's profile link when an
// agent needs it. The screen owns its view model; each time it is shown the view model syncs.
// Ctrl+R starts the selected agent or stops the work in progress.
#pragma once

#include <QMargins>
#include <QWidget>

class ConversationListColumn;
class ConversationPane;
class InboxAgentControls;
class LinkedInInboxViewModel;
class LinkedInURLInputPopupView;
class OverlayHost;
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *cardSlot(QWidget *content, const QMargins &margins, int inset);
    void buildLinkPopup();
    void showLinkPopup();

    LinkedInInboxViewModel *m_viewModel;
    InboxAgentControls *m_controls;
    ConversationListColumn *m_list;
    ConversationPane *m_pane;
    QSplitter *m_splitter;
    OverlayHost *m_linkOverlay = nullptr;
    LinkedInURLInputPopupView *m_linkPopup = nullptr;
};
