// The sign-in and registration form: the entries, the mode, the form check and the request to
// the account session, with its progress and error state for the sign-in screen to draw.
#pragma once

#include "platform/backend/BackendError.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class LoginViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)
    Q_PROPERTY(bool isRegistering READ isRegistering WRITE setIsRegistering NOTIFY isRegisteringChanged)
    Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY showErrorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isFormValid READ isFormValid NOTIFY formValidityChanged)
    Q_PROPERTY(QString backendProblem READ backendProblem WRITE setBackendProblem NOTIFY backendProblemChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString confirmPasswordError READ confirmPasswordError NOTIFY fieldErrorsChanged)
public:
    explicit LoginViewModel(QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString &confirmPassword);
    bool isRegistering() const { return m_isRegistering; }
    void setIsRegistering(bool registering);
    bool showError() const { return m_showError; }
    void setShowError(bool show);
    QString errorMessage() const { return m_errorMessage; }
    bool isLoading() const { return m_isLoading; }
    // Why no account request can succeed (the built-in backend did not start); empty when
    // requests can be sent. Starts as the account session reports it.
    QString backendProblem() const { return m_backendProblem; }
    void setBackendProblem(const QString &problem);

    bool isFormValid() const;

    // What a registration refusal says at its field (the backend's refusal of the address or the
    // password), until the founder edits that field; empty when there is nothing to say.
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    // Why Sign Up waits: the confirmation differs from the password, once typing on cannot make
    // it match.
    QString confirmPasswordError() const;

    // Each time the screen is shown it opens in registration mode until a registration has
    // succeeded on this machine.
    void prepareForDisplay();
    void toggleMode();
    // Return in a field: submits only a valid form that is not already being sent.
    void submitFromField();
    void submit();

Q_SIGNALS:
    void emailChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    void isRegisteringChanged();
    void showErrorChanged();
    void errorMessageChanged();
    void isLoadingChanged();
    void formValidityChanged();
    void backendProblemChanged();
    void fieldErrorsChanged();

private:
    QCoro::Task<> sendRequest(bool registering, QString email, QString password);
    void setIsLoading(bool loading);
    void reportFailure(const QString &message);
    // A registration refusal that belongs to a field goes there; true when it did.
    bool showAtField(const BackendError &refusal);
    // The alert's words for a refused sign-in or sign-up.
    static QString signInFailure(bool registering, const BackendError &refusal);
    void setFieldErrors(const QString &email, const QString &password);

    QString m_email;
    QString m_password;
    QString m_confirmPassword;
    bool m_isRegistering = false;
    bool m_showError = false;
    QString m_errorMessage;
    bool m_isLoading = false;
    QString m_backendProblem;
    QString m_emailError;
    QString m_passwordError;
};
