// The inbox's header: the two agent tabs ("Draft Responses", "Send Drafts"), and the panel with
// the start/stop button, the warning not to touch the browser while busy, and the view model's
// status line (every failure reaches the founder there). The selected tab only chooses what the
// button starts; switching it starts or stops nothing.
#pragma once

#include "features/inbox/InboxRecords.h"

#include <QWidget>

class LinkedInInboxViewModel;
class QLabel;
class QPushButton;

class InboxAgentControls : public QWidget
{
    Q_OBJECT
public:
    explicit InboxAgentControls(LinkedInInboxViewModel *viewModel, QWidget *parent = nullptr);

    InboxAgentType selectedAgentType() const { return m_selected; }
    void selectAgentType(InboxAgentType type);
    QPushButton *runButton() const { return m_runButton; }
    // The band sweeping over the button while busy.
    QWidget *shimmer() const { return m_shimmer; }
    // Starts the selected agent, or stops the work in progress.
    void pressRunButton();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *buildTab(InboxAgentType type);
    void refresh();

    LinkedInInboxViewModel *m_viewModel;
    InboxAgentType m_selected = InboxAgentType::Draft;
    QPushButton *m_draftTab;
    QPushButton *m_sendTab;
    QWidget *m_panel;
    QPushButton *m_runButton;
    QWidget *m_shimmer = nullptr;
    QLabel *m_warning;
    QLabel *m_status;
};
