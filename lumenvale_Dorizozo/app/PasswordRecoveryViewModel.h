// The sign-in screen's request for a password-recovery link: asks the backend to send one to the
// e-mail typed in the form and says where it arrives (the built-in backend's outbox folder, or the
// founder's inbox with a hosted backend), or why none was asked for. The words are the same for
// every address, so they never tell whether an account has it.
#pragma once

#include "platform/backend/BackendError.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class LoginViewModel;

class PasswordRecoveryViewModel : public QObject
{
    Q_OBJECT
public:
    // The form whose e-mail the request uses; an edit of the e-mail clears the last outcome.
    explicit PasswordRecoveryViewModel(LoginViewModel *form, QObject *parent = nullptr);

    bool isSending() const { return m_sending; }
    // What the last request came to, in words; empty before the first and after the e-mail changed.
    QString message() const { return m_message; }
    // The message says why no link was asked for.
    bool isRefused() const { return m_refused; }

    void request();

    // Where the link arrives, for any address typed.
    static QString arrivalWords(const QString &email, const QString &outbox);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> send(QString email);
    void setOutcome(const QString &message, bool refused);
    static QString refusalWords(const BackendError &error);

    LoginViewModel *m_form;
    bool m_sending = false;
    QString m_message;
    bool m_refused = false;
};
