// The sheet in which the signed-in founder changes the password: current, new and repeated
// new password, the failure or success line, Cancel and Change Password.
#pragma once

#include <QWidget>

class PasswordChangeViewModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class Spinner;

class PasswordChangeView : public QWidget
{
    Q_OBJECT
public:
    explicit PasswordChangeView(QWidget *parent = nullptr);

    PasswordChangeViewModel *viewModel() const { return m_viewModel; }

private:
    void refresh();
    void dismiss();

    PasswordChangeViewModel *m_viewModel;
    QLineEdit *m_currentField = nullptr;
    QLineEdit *m_newField = nullptr;
    QLineEdit *m_confirmField = nullptr;
    QLabel *m_error;
    QWidget *m_success;
    QPushButton *m_change;
    Spinner *m_spinner;
};
