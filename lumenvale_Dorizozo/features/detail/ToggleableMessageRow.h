// One editable outreach message that exists on LinkedIn and by e-mail, with a tab per channel.
// The channel is fixed when editing starts: the save writes that channel's column whichever
// tab is shown by then. An unsaved edit held from an earlier showing comes back on its channel.
#pragma once

#include "features/detail/MessageColumn.h"
#include "services/session/UnsavedWork.h"

#include <QWidget>

class InvestorDetailViewModel;
class MessageEditorBox;
class QPushButton;

class ToggleableMessageRow : public QWidget
{
    Q_OBJECT
public:
    ToggleableMessageRow(const QString &title, InvestorDetailViewModel *viewModel, QWidget *parent = nullptr);

    MessageToggle toggle() const { return m_toggle; }
    void setToggle(MessageToggle toggle);

private:
    MessageColumn shownColumn() const;
    UnsavedWork::Place placeOf(MessageToggle channel) const;
    // Shows the channel whose edit the session's home holds, and goes on with it.
    void resumeHeldEdit();
    void refreshTabs();

    QString m_title;
    InvestorDetailViewModel *m_viewModel;
    MessageToggle m_toggle = MessageToggle::linkedin;
    MessageToggle m_editChannel = MessageToggle::linkedin;
    MessageEditorBox *m_box;
    QPushButton *m_linkedInTab;
    QPushButton *m_emailTab;
};
