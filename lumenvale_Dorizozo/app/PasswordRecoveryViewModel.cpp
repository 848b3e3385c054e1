#include "app/PasswordRecoveryViewModel.h"

#include "app/LoginViewModel.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"

#include <QDir>
#include <QPointer>

namespace {

const FailureText recoveryFailure{.failed = QStringLiteral("Could not ask for a password reset link"),
                                  .retry = QStringLiteral("press Forgot password? again")};

} // namespace

PasswordRecoveryViewModel::PasswordRecoveryViewModel(LoginViewModel *form, QObject *parent)
    : QObject(parent)
    , m_form(form)
{
    connect(form, &LoginViewModel::emailChanged, this, [this] { setOutcome(QString(), false); });
}

void PasswordRecoveryViewModel::request()
{
    if (m_sending)
        return;
    const QString email = m_form->email().trimmed();
    if (email.isEmpty()) {
        setOutcome(FailureWords::say(recoveryFailure,
                                     Failure::worded("no e-mail address is typed. Type the e-mail address of your account in "
                                                     "the Email field, then press Forgot password? again.")),
                   true);
        return;
    }
    // Without a backend the request could only say that it was not reached.
    if (!m_form->backendProblem().isEmpty()) {
        setOutcome(m_form->backendProblem(), true);
        return;
    }
    send(email);
}

QCoro::Task<> PasswordRecoveryViewModel::send(QString email)
{
    QPointer<PasswordRecoveryViewModel> self(this);
    m_sending = true;
    m_message.clear();
    m_refused = false;
    Q_EMIT changed();
    const BackendResult<void> sent = co_await AuthService::shared().requestPasswordRecovery(email);
    if (!self)
        co_return;
    m_sending = false;
    Q_EMIT changed();
    if (sent)
        setOutcome(arrivalWords(email, AuthService::shared().recoveryOutbox()), false);
    else
        setOutcome(refusalWords(sent.error()), true);
}

QString PasswordRecoveryViewModel::arrivalWords(const QString &email, const QString &outbox)
{
    if (outbox.isEmpty())
        return QStringLiteral("If %1 belongs to an account, a password reset e-mail is on its way to that inbox. Open the link in it on "
                              "this computer to choose a new password.")
            .arg(email);
    return QStringLiteral("If %1 belongs to an account, its password reset e-mail is now a file in this folder:\n%2\nOpen the newest "
                          "file there and follow its link to choose a new password.")
        .arg(email, QDir::toNativeSeparators(outbox));
}

QString PasswordRecoveryViewModel::refusalWords(const BackendError &error)
{
    // The hosted backend's codes and the built-in one's, for an address not whole and for a
    // second request too soon after the first (paced alike for every address).
    if (error.code == QLatin1String("validation_failed") || error.code == QLatin1String("email_address_invalid"))
        return FailureWords::say(recoveryFailure, Failure::worded("the e-mail address is not whole. Type it whole, such as "
                                                                  "name@example.com, then press Forgot password? again."));
    if (error.httpStatus == 429 || error.code == QLatin1String("over_email_send_rate_limit"))
        return FailureWords::say(recoveryFailure, Failure::worded("a link for this address was asked for less than a minute "
                                                                  "ago. Wait a minute, then press Forgot password? again."));
    return FailureWords::say(recoveryFailure, Failure::fromBackend(error));
}

void PasswordRecoveryViewModel::setOutcome(const QString &message, bool refused)
{
    if (m_message == message && m_refused == refused)
        return;
    m_message = message;
    m_refused = refused;
    Q_EMIT changed();
}
