#include "app/NewPasswordViewModel.h"

#include "models/CanonicalText.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"

#include <QPointer>
#include <QTimer>

NewPasswordViewModel::NewPasswordViewModel(QObject *parent)
    : QObject(parent)
{
}

void NewPasswordViewModel::setNewPassword(const QString &password)
{
    if (m_newPassword == password)
        return;
    m_newPassword = password;
    Q_EMIT entriesChanged();
}

void NewPasswordViewModel::setConfirmPassword(const QString &password)
{
    if (m_confirmPassword == password)
        return;
    m_confirmPassword = password;
    Q_EMIT entriesChanged();
}

void NewPasswordViewModel::setMessages(const QString &error, const QString &success)
{
    if (m_errorMessage == error && m_successMessage == success)
        return;
    m_errorMessage = error;
    m_successMessage = success;
    Q_EMIT messagesChanged();
}

void NewPasswordViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

bool NewPasswordViewModel::entriesMatch() const
{
    return CanonicalText::equal(m_newPassword, m_confirmPassword);
}

bool NewPasswordViewModel::isSubmitAccented() const
{
    return !m_newPassword.isEmpty() && entriesMatch();
}

bool NewPasswordViewModel::isSubmitEnabled() const
{
    return !m_isLoading && isSubmitAccented();
}

void NewPasswordViewModel::validateAndSubmit()
{
    if (!entriesMatch()) {
        setMessages(QStringLiteral("Passwords do not match."), {});
        return;
    }
    if (m_newPassword.isEmpty()) {
        setMessages(QStringLiteral("Password cannot be empty."), {});
        return;
    }
    if (CanonicalText::characterCount(m_newPassword) < minimumLength) {
        setMessages(QStringLiteral("Password must be at least 6 characters long."), {});
        return;
    }
    setIsLoading(true);
    setMessages({}, {});
    updatePassword(m_newPassword);
}

QCoro::Task<> NewPasswordViewModel::updatePassword(QString password)
{
    QPointer<NewPasswordViewModel> self(this);
    const bool updated = co_await SessionServices::currentSession().updatePassword(password);
    if (!self)
        co_return;
    setIsLoading(false);
    if (!updated) {
        setMessages(QStringLiteral("Failed to update password. Please try again or request a new reset link if this one has expired."), {});
        co_return;
    }
    setMessages({}, QStringLiteral("Password updated successfully! You can now log in with your new password."));
    QTimer::singleShot(DelayScale::scaledMs(dismissDelayMs), this, &NewPasswordViewModel::dismissRequested);
}
