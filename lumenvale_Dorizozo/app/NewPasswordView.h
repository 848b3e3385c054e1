// The form of the password-recovery flow, shown as a sheet of the main window: two masked
// entries, the outcome message and the submit and cancel buttons.
#pragma once

#include <QWidget>

class Spinner;
class NewPasswordViewModel;
class QLabel;
class QLineEdit;
class QPushButton;

class NewPasswordView : public QWidget
{
    Q_OBJECT
public:
    explicit NewPasswordView(QWidget *parent = nullptr);

    NewPasswordViewModel *viewModel() const { return m_viewModel; }

Q_SIGNALS:
    // Cancel, or the delayed close after a success: the presenting sheet closes.
    void dismissRequested();

private:
    QLineEdit *buildSecureField(const QString &placeholder, const QString &objectName);
    void refreshMessages();
    void refreshSubmit();

    NewPasswordViewModel *m_viewModel;
    QLineEdit *m_newPassword;
    QLineEdit *m_confirmPassword;
    QLabel *m_error;
    QLabel *m_success;
    QPushButton *m_submit;
    Spinner *m_spinner;
};
