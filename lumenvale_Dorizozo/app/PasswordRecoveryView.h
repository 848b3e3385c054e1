// The sign-in card's "Forgot password?": a link-styled button under the password field that asks
// for a password-recovery link for the e-mail typed, and the notice below it that says where the
// link arrives or why none was asked for. Shown in sign-in mode only.
#pragma once

#include <QWidget>

class LoginViewModel;
class NoticeStrip;
class PasswordRecoveryViewModel;
class QPushButton;

class PasswordRecoveryView : public QWidget
{
    Q_OBJECT
public:
    // width: the card's room for its content, which the notice's wrapped lines are measured in.
    PasswordRecoveryView(LoginViewModel *form, int width, QWidget *parent = nullptr);

    PasswordRecoveryViewModel *viewModel() const { return m_viewModel; }

private:
    void refresh();
    void refreshMode();

    LoginViewModel *m_form;
    PasswordRecoveryViewModel *m_viewModel;
    int m_width;
    QPushButton *m_button;
    NoticeStrip *m_notice;
};
