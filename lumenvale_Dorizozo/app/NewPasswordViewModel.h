// The new-password form of the recovery flow: checks the two entries, asks the account session
// to store the new password, and reports the outcome; asks its sheet to close after a success.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class NewPasswordViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY entriesChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY entriesChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY messagesChanged)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY messagesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    static constexpr int minimumLength = 6;
    static constexpr int dismissDelayMs = 2000;

    explicit NewPasswordViewModel(QObject *parent = nullptr);

    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &password);
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString &password);
    // Empty while there is no message.
    QString errorMessage() const { return m_errorMessage; }
    QString successMessage() const { return m_successMessage; }
    bool isLoading() const { return m_isLoading; }

    bool entriesMatch() const;
    // The button's look: accented once both entries are filled in alike, whatever the length.
    bool isSubmitAccented() const;
    bool isSubmitEnabled() const;

    void validateAndSubmit();

Q_SIGNALS:
    void entriesChanged();
    void messagesChanged();
    void isLoadingChanged();
    // The sheet closes itself on this, 2 seconds after a successful update.
    void dismissRequested();

private:
    QCoro::Task<> updatePassword(QString password);
    void setMessages(const QString &error, const QString &success);
    void setIsLoading(bool loading);

    QString m_newPassword;
    QString m_confirmPassword;
    QString m_errorMessage;
    QString m_successMessage;
    bool m_isLoading = false;
};
