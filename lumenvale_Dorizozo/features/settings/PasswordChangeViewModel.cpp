#include "features/settings/PasswordChangeViewModel.h"

#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/session/SessionServices.h"

#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace {

int perceivedCharacterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The account service names its own refusals with the code "AuthError": 401 for a current
// password that did not sign in, 400 for nobody signed in.
QString passwordNotChanged(const BackendError &error)
{
    const QString retry = QStringLiteral("press Change Password");
    if (error.code == QLatin1String("AuthError") && error.httpStatus == 401)
        return FailureWords::say({.failed = QStringLiteral("Current password is incorrect."), .retry = retry},
                                 Failure::because(Failure::Cause::WrongCurrentPassword, error.description()));
    if (error.code == QLatin1String("AuthError"))
        return FailureWords::say({.failed = QStringLiteral("No user is currently logged in."), .retry = retry},
                                 Failure::because(Failure::Cause::SessionEnded, error.description()));
    return FailureWords::say({.failed = QStringLiteral("Your password was not changed"), .retry = retry}, Failure::fromBackend(error));
}

} // namespace

PasswordChangeViewModel::PasswordChangeViewModel(QObject *parent)
    : QObject(parent)
{
}

void PasswordChangeViewModel::setCurrentPassword(const QString &text)
{
    m_currentPassword = text;
    Q_EMIT stateChanged();
}

void PasswordChangeViewModel::setNewPassword(const QString &text)
{
    m_newPassword = text;
    Q_EMIT stateChanged();
}

void PasswordChangeViewModel::setConfirmPassword(const QString &text)
{
    m_confirmPassword = text;
    Q_EMIT stateChanged();
}

bool PasswordChangeViewModel::isFormValid() const
{
    return !m_currentPassword.isEmpty() && !m_newPassword.isEmpty() && !m_confirmPassword.isEmpty()
           && m_newPassword.normalized(QString::NormalizationForm_C) == m_confirmPassword.normalized(QString::NormalizationForm_C)
           && perceivedCharacterCount(m_newPassword) >= minimumPasswordLength;
}

bool PasswordChangeViewModel::canChange() const
{
    return isFormValid() && !m_isLoading && !m_showSuccess;
}

QCoro::Task<> PasswordChangeViewModel::changePassword()
{
    if (!canChange())
        co_return;
    QPointer<PasswordChangeViewModel> self(this);
    m_isLoading = true;
    m_errorMessage.reset();
    Q_EMIT stateChanged();
    const BackendResult<void> changed = co_await SessionServices::currentSession().changePassword(m_currentPassword, m_newPassword);
    if (!self)
        co_return;
    m_isLoading = false;
    if (changed) {
        m_showSuccess = true;
        QTimer::singleShot(DelayScale::scaledMs(closeDelayMs), this, &PasswordChangeViewModel::dismissRequested);
    } else {
        m_errorMessage = passwordNotChanged(changed.error());
    }
    Q_EMIT stateChanged();
}
