// The composer under the open conversation: a text field that grows with its text from 30 to
// 150 points and then scrolls, and a round send button (an arrow, a checkmark while a draft is
// edited). Return sends, Shift+Return adds a line. The text is the view model's messageInput;
// pressing send calls sendOrUpdateMessage once.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

class LinkedInInboxViewModel;
class QPushButton;

// The text field: Return asks to send, Shift+Return breaks the line.
class ComposerTextField : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ComposerTextField(QWidget *parent = nullptr);
    QSize sizeHint() const override;

Q_SIGNALS:
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitHeight();
};

class MessageComposer : public QWidget
{
    Q_OBJECT
public:
    explicit MessageComposer(LinkedInInboxViewModel *viewModel, QWidget *parent = nullptr);

    ComposerTextField *field() const { return m_field; }
    QPushButton *sendButton() const { return m_send; }
    void focusField();

private:
    void showInput();
    void refreshButton();
    void send();

    LinkedInInboxViewModel *m_viewModel;
    ComposerTextField *m_field;
    QPushButton *m_send;
};
