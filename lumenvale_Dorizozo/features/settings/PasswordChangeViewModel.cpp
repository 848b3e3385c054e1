/*
 * Keeps three password entries, checks them and runs the change as a coroutine, announcing each
 * new state through stateChanged. Typed entries are also handed to HeldTyping as a JSON object,
 * from which the constructor can refill the fields. changePassword goes from loading either to an
 * error text, after which another attempt is possible, or to success, which blocks further
 * attempts and schedules dismissRequested.
 */
#include "features/settings/PasswordChangeViewModel.h"

#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/session/HeldTyping.h"
#include "services/session/SessionServices.h"

#include <QJsonObject>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace {

// Counts what a reader sees as characters, not UTF-16 units. For "e" followed by a combining
// accent, size() is 2, but the first boundary is at 2 and the next call returns -1, so the count
// is 1. Empty text gives 0.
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
    // This narrower test has to come before the next one, which takes every other status with the
    // same code.
    if (error.code == QLatin1String("AuthError") && error.httpStatus == 401)
        return FailureWords::say({.failed = QStringLiteral("Current password is incorrect."), .retry = retry},
                                 Failure::because(Failure::Cause::WrongCurrentPassword, error.description()));
    if (error.code == QLatin1String("AuthError"))
        return FailureWords::say({.failed = QStringLiteral("No user is currently logged in."), .retry = retry},
                                 Failure::because(Failure::Cause::SessionEnded, error.description()));
    return FailureWords::say({.failed = QStringLiteral("Your password was not changed"), .retry = retry}, Failure::fromBackend(error));
}

// holdEntries writes with these keys and the constructor's callback reads with them, so both sides
// must use the same ones.
const QString currentKey = QStringLiteral("current");
const QString newKey = QStringLiteral("new");
const QString confirmKey = QStringLiteral("confirm");

} // namespace

PasswordChangeViewModel::PasswordChangeViewModel(QObject *parent)
    : QObject(parent)
    , m_typing(new HeldTyping({.key = QStringLiteral("settings/password-change"), .caption = QStringLiteral("your password change in Settings, not made yet"), .secret = true},
                              [this](const QJsonValue &typed) {
                                  const QJsonObject entries = typed.toObject();
                                  setEntries(entries.value(currentKey).toString(), entries.value(newKey).toString(), entries.value(confirmKey).toString());
                              },
                              [this] { setEntries({}, {}, {}); }, this))
{
    // Called in the body because m_typing is initialised before the three strings; by now they
    // exist and setEntries can fill them.
    m_typing->bringBack();
}

// Replaces all three entries with a single signal. It does not call holdEntries, so emptying the
// form does not hand anything back to be held.
void PasswordChangeViewModel::setEntries(const QString &current, const QString &replacement, const QString &confirmation)
{
    m_currentPassword = current;
    m_newPassword = replacement;
    m_confirmPassword = confirmation;
    Q_EMIT stateChanged();
}

void PasswordChangeViewModel::holdEntries()
{
    QJsonObject entries;
    const auto add = [&entries](const QString &key, const QString &text) {
        // An empty entry is left out of the object. When read back, the missing key gives an empty
        // string, so nothing is lost.
        if (!text.isEmpty())
            entries.insert(key, text);
    };
    add(currentKey, m_currentPassword);
    add(newKey, m_newPassword);
    add(confirmKey, m_confirmPassword);
    m_typing->hold(entries);
}

void PasswordChangeViewModel::setCurrentPassword(const QString &text)
{
    m_currentPassword = text;
    holdEntries();
    Q_EMIT stateChanged();
}

void PasswordChangeViewModel::setNewPassword(const QString &text)
{
    m_newPassword = text;
    holdEntries();
    Q_EMIT stateChanged();
}

void PasswordChangeViewModel::setConfirmPassword(const QString &text)
{
    m_confirmPassword = text;
    holdEntries();
    Q_EMIT stateChanged();
}

void PasswordChangeViewModel::cancel()
{
    m_typing->release();
}

bool PasswordChangeViewModel::isFormValid() const
{
    // Normalising lets an accented letter typed as one code point match the same letter typed as
    // base plus accent. Of two matching entries, "abcde" fails with 5 characters and "abcdef"
    // passes with 6.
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
    // m_isLoading is set before the first wait, so a second call during a running change ends
    // here.
    if (!canChange())
        co_return;
    // The sheet may be destroyed while the request is running. The pointer is then null, and the
    // coroutine ends without touching any member.
    QPointer<PasswordChangeViewModel> self(this);
    m_isLoading = true;
    m_errorMessage.reset();
    Q_EMIT stateChanged();
    const BackendResult<void> changed = co_await SessionServices::currentSession().changePassword(m_currentPassword, m_newPassword);
    if (!self)
        co_return;
    m_isLoading = false;
    if (changed) {
        // Only a success releases the held entries; after a failure they stay, ready for another
        // attempt.
        m_typing->release();
        m_showSuccess = true;
        // With this object as the receiver, the timer's call is dropped if the object is gone
        // before the delay ends.
        QTimer::singleShot(DelayScale::scaledMs(closeDelayMs), this, &PasswordChangeViewModel::dismissRequested);
    } else {
        m_errorMessage = passwordNotChanged(changed.error());
    }
    Q_EMIT stateChanged();
}
