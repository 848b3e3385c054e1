#include "app/LoginViewModel.h"

#include "features/settings/PasswordChangeViewModel.h"
#include "models/CanonicalText.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"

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
    setFieldErrors(QString(), m_passwordError);
}

void LoginViewModel::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
    Q_EMIT formValidityChanged();
    setFieldErrors(m_emailError, QString());
    Q_EMIT fieldErrorsChanged();
}

void LoginViewModel::setConfirmPassword(const QString &confirmPassword)
{
    if (m_confirmPassword == confirmPassword)
        return;
    m_confirmPassword = confirmPassword;
    Q_EMIT confirmPasswordChanged();
    Q_EMIT formValidityChanged();
    Q_EMIT fieldErrorsChanged();
}

void LoginViewModel::setIsRegistering(bool registering)
{
    if (m_isRegistering == registering)
        return;
    m_isRegistering = registering;
    Q_EMIT isRegisteringChanged();
    Q_EMIT formValidityChanged();
    setFieldErrors(QString(), QString());
    Q_EMIT fieldErrorsChanged();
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

QString LoginViewModel::confirmPasswordError() const
{
    if (!m_isRegistering || m_confirmPassword.isEmpty() || CanonicalText::equal(m_password, m_confirmPassword))
        return {};
    // While the confirmation is still the start of the password, the founder is typing it.
    if (m_confirmPassword.size() < m_password.size() && m_password.startsWith(m_confirmPassword))
        return {};
    return QStringLiteral("The passwords do not match.");
}

void LoginViewModel::setFieldErrors(const QString &email, const QString &password)
{
    if (m_emailError == email && m_passwordError == password)
        return;
    m_emailError = email;
    m_passwordError = password;
    Q_EMIT fieldErrorsChanged();
}

bool LoginViewModel::showAtField(const BackendError &refusal)
{
    // The hosted backend's codes and the built-in one's.
    if (refusal.code == QLatin1String("validation_failed") || refusal.code == QLatin1String("email_address_invalid")) {
        setFieldErrors(QStringLiteral("Enter a whole e-mail address, such as name@example.com."), QString());
        return true;
    }
    if (refusal.code == QLatin1String("user_already_exists") || refusal.code == QLatin1String("email_exists")) {
        setFieldErrors(QStringLiteral("This e-mail address has an account already: sign in instead."), QString());
        return true;
    }
    if (refusal.code == QLatin1String("weak_password")) {
        setFieldErrors(QString(), QStringLiteral("This password is too short: choose one of at least %1 characters, then press Sign Up again.")
                                      .arg(PasswordChangeViewModel::minimumPasswordLength));
        return true;
    }
    return false;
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
    std::optional<BackendError> refusal;
    if (registering) {
        const BackendResult<void> result = co_await AuthService::shared().signUp(email, password);
        if (!self)
            co_return;
        if (!result && !showAtField(result.error()))
            refusal = result.error();
    } else {
        const BackendResult<void> result = co_await AuthService::shared().signIn(email, password);
        if (!result)
            refusal = result.error();
    }
    // Success replaces this screen, so the model may be gone by now.
    if (!self)
        co_return;
    if (refusal)
        reportFailure(signInFailure(registering, *refusal));
    setIsLoading(false);
}

QString LoginViewModel::signInFailure(bool registering, const BackendError &refusal)
{
    Failure failure = Failure::fromBackend(refusal);
    // A password grant refused: the hosted backend's code and the built-in one's status.
    if (!registering && (refusal.code == QLatin1String("invalid_grant") || refusal.code == QLatin1String("invalid_credentials")
                         || refusal.kind == BackendError::Kind::Unauthorized))
        failure.cause = Failure::Cause::WrongCredentials;
    return FailureWords::say({.failed = registering ? QStringLiteral("Could not sign up") : QStringLiteral("Could not sign in"),
                              .retry = registering ? QStringLiteral("press Sign Up again") : QStringLiteral("press Sign In again")},
                             failure);
}

void LoginViewModel::reportFailure(const QString &message)
{
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
    setShowError(true);
}
