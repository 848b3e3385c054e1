// The settings page of the inbox automation: the founder's own LinkedIn link with the login
// browser, the days of inbox history, the outreach message sequence with its delays, and the
// extra context for AI drafts. The stored sequence is read again on every showing, under the
// founder's edits.
#pragma once

#include <QUuid>
#include <QWidget>

class KeyedCardColumn;
class ProfileWindowViewModel;
class QTextEdit;

class InboxSettingsPlaceholderView : public QWidget
{
    Q_OBJECT
public:
    InboxSettingsPlaceholderView(ProfileWindowViewModel *window, const QString &linkedinHelpText, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildSequence();
    QWidget *buildContext();
    QWidget *makeStepRow(const QUuid &id);
    void showSteps();
    void showContext();

    ProfileWindowViewModel *m_window;
    KeyedCardColumn *m_steps = nullptr;
    QTextEdit *m_context = nullptr;
};
