// The settings window's system-log sheet: the log viewer once the access code was typed, the
// code form before. The code, its state and the sheet's flag belong to the window.
#pragma once

#include <QWidget>

class ProfileWindowViewModel;
class QLineEdit;
class QStackedWidget;

class SystemLogsPopupView : public QWidget
{
    Q_OBJECT
public:
    explicit SystemLogsPopupView(ProfileWindowViewModel *window, QWidget *parent = nullptr);

    static QString notSetUpText();

private:
    QWidget *buildLockedForm();
    void showBody();

    ProfileWindowViewModel *m_window;
    QStackedWidget *m_body;
    QLineEdit *m_code = nullptr;
};
