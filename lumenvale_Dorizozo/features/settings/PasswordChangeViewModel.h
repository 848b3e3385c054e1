// The password sheet's logic: the three entries, the form check, the change through the
// account service, its failure text or success, and the close two seconds after a success. The
// entries are held by the session's home of unsaved work as a secret (in memory only, never on
// this machine, dropped with the session) until the change is made or the founder cancels it.
#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class HeldTyping;

class PasswordChangeViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int minimumPasswordLength = 6;
    static constexpr int closeDelayMs = 2000;

    explicit PasswordChangeViewModel(QObject *parent = nullptr);

    QString currentPassword() const { return m_currentPassword; }
    void setCurrentPassword(const QString &text);
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &text);
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString &text);

    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    bool showSuccess() const { return m_showSuccess; }

    // All three entered, the new one typed twice alike and at least six characters long.
    bool isFormValid() const;
    // The button works while the form is valid, no change runs and none has succeeded.
    bool canChange() const;
    // The entries as typed go to the account service; the outcome becomes state.
    QCoro::Task<> changePassword();
    // The founder gives the change up: the entries are held no more.
    void cancel();

Q_SIGNALS:
    void stateChanged();
    // The sheet closes itself after a success.
    void dismissRequested();

private:
    void holdEntries();
    void setEntries(const QString &current, const QString &replacement, const QString &confirmation);

    HeldTyping *m_typing;
    QString m_currentPassword;
    QString m_newPassword;
    QString m_confirmPassword;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    bool m_showSuccess = false;
};
