// The follow-up reminder editor of one conversation, shown under its bell: the current
// reminder (with a trash button), "Remind me in N days", repeat, an optional note, and the
// set and clear buttons. It closes once the view model reports the write done; a failed write
// keeps it open with the failure in its banner. The days and the note typed and not set yet are
// held by the session's home of unsaved work for the conversation, and the next editor of it
// shows them again.
#pragma once

#include "features/inbox/InboxRecords.h"

#include <QWidget>

class LinkedInInboxViewModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ToggleSwitch;

class ReminderSettingsPopover : public QWidget
{
    Q_OBJECT
public:
    ReminderSettingsPopover(LinkedInInboxViewModel *viewModel, const ChatThreadInfo &chat, QWidget *parent = nullptr);

    QLineEdit *daysField() const { return m_days; }
    QPushButton *setButton() const { return m_set; }
    QString validationMessage() const;
    void submitReminder();
    void clearCurrentReminder();

Q_SIGNALS:
    void closeRequested();

private:
    QWidget *buildHeader();
    QWidget *buildCurrentReminder();
    void showValidation(const QString &message);
    void setBusy(bool busy);
    void finish(bool succeeded);
    QString storedNote() const;
    void holdTyping();
    void showHeldTyping();
    void clearDroppedTyping(const QString &key);

    LinkedInInboxViewModel *m_viewModel;
    ChatThreadInfo m_chat;
    QLineEdit *m_days;
    ToggleSwitch *m_repeat;
    QPlainTextEdit *m_note;
    QLabel *m_validation;
    QPushButton *m_clear = nullptr;
    QPushButton *m_set;
    bool m_busy = false;
};
