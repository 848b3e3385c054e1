// The sign-in and registration screen, shown while nobody is signed in: a marketing panel on
// the left and the sign-in card centred on the right. Its form state lives in LoginViewModel.
#pragma once

#include <QWidget>

class AccentButton;
class Spinner;
class LoginTextField;
class LoginViewModel;
class NoticeStrip;
class QLabel;
class QMessageBox;
class QPushButton;

class LoginView : public QWidget
{
    Q_OBJECT
public:
    explicit LoginView(QWidget *parent = nullptr);

    LoginViewModel *viewModel() const { return m_viewModel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildMarketingPanel();
    QWidget *buildCard();
    // The field under its name, with the line below it where a refusal of its entry is said.
    QWidget *buildFieldBlock(const QString &label, LoginTextField *field, QLabel **error);
    void bindFields();
    void refreshMode();
    void refreshAction();
    void refreshErrorAlert();
    void errorAlertClosed();
    void refreshBackendNotice();
    void refreshKeptEditsNotice();
    QWidget *buildSessionEndedNotice(QWidget *card);
    void refreshSessionEndedNotice();
    void refreshFieldErrors();

    LoginViewModel *m_viewModel;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    LoginTextField *m_email = nullptr;
    LoginTextField *m_password = nullptr;
    LoginTextField *m_confirmPassword = nullptr;
    QWidget *m_confirmBlock = nullptr;
    QLabel *m_emailError = nullptr;
    QLabel *m_passwordError = nullptr;
    QLabel *m_confirmPasswordError = nullptr;
    AccentButton *m_submit = nullptr;
    Spinner *m_spinner = nullptr;
    QPushButton *m_modeSwitch = nullptr;
    NoticeStrip *m_backendNotice = nullptr;
    // Says whose unsaved edits are kept for their sign-in, and which kept ones could not be read.
    NoticeStrip *m_keptEditsNotice = nullptr;
    // Says that the server ended the session, and whether the founder's unsaved work waits for the sign-in.
    NoticeStrip *m_sessionEndedNotice = nullptr;
    QMessageBox *m_errorAlert = nullptr;
};
