#include "app/LoginViewModel.h"

#include "models/CanonicalText.h"
#include "services/auth/AuthService.h"

#include <QPointer>

LoginViewModel::LoginViewModel(QObject *parent)
    : QObject(parent)
    , m_backendProblem(AuthService::shared().embeddedBackendProblem())
{
}

void LoginViewModel::setBackendProblem(const QString &problem)
{
    if (m_backendProblem == problem)
        return;
    m_backendProblem = problem;
    Q_EMIT backendProblemChanged();
}

void LoginViewModel::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
    Q_EMIT formValidityChanged();
}

void LoginViewModel::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
    Q_EMIT formValidityChanged();
}

void LoginViewModel::setConfirmPassword(const QString &confirmPassword)
{
    if (m_confirmPassword == confirmPassword)
        return;
    m_confirmPassword = confirmPassword;
    Q_EMIT confirmPasswordChanged();
    Q_EMIT formValidityChanged();
}

void LoginViewModel::setIsRegistering(bool registering)
{
    if (m_isRegistering == registering)
        return;
    m_isRegistering = registering;
    Q_EMIT isRegisteringChanged();
    Q_EMIT formValidityChanged();
}

void LoginViewModel::setShowError(bool show)
{
    if (m_showError == show)
        return;
    m_showError = show;
    Q_EMIT showErrorChanged();
}

void LoginViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

bool LoginViewModel::isFormValid() const
{
    if (m_email.isEmpty() || m_password.isEmpty())
        return false;
    if (!m_isRegistering)
        return true;
    return !m_confirmPassword.isEmpty() && CanonicalText::equal(m_password, m_confirmPassword);
}

void LoginViewModel::prepareForDisplay()
{
    setIsRegistering(AuthService::shared().isFirstTimeUser());
}

void LoginViewModel::toggleMode()
{
    setIsRegistering(!m_isRegistering);
}

void LoginViewModel::submitFromField()
{
    if (isFormValid() && !m_isLoading)
        submit();
}

void LoginViewModel::submit()
{
    if (m_isRegistering && !CanonicalText::equal(m_password, m_confirmPassword)) {
        reportFailure(QStringLiteral("Passwords do not match"));
        return;
    }
    // Without a backend every request would only say that it could not be reached.
    if (!m_backendProblem.isEmpty()) {
        reportFailure(m_backendProblem);
        return;
    }
    setIsLoading(true);
    sendRequest(m_isRegistering, m_email, m_password);
}

QCoro::Task<> LoginViewModel::sendRequest(bool registering, QString email, QString password)
{
    QPointer<LoginViewModel> self(this);
    QString failure;
    if (registering) {
        const BackendResult<void> result = co_await AuthService::shared().signUp(email, password);
        if (!result)
            failure = result.error().description();
    } else {
        const BackendResult<void> result = co_await AuthService::shared().signIn(email, password);
        if (!result)
            failure = result.error().description();
    }
    // Success replaces this screen, so the model may be gone by now.
    if (!self)
        co_return;
    if (!failure.isEmpty())
        reportFailure(failure);
    setIsLoading(false);
}

void LoginViewModel::reportFailure(const QString &message)
{
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
    setShowError(true);
}
