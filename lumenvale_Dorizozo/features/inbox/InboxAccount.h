// What the inbox needs of the account session: the backend client, the signed-in user, the
// founder's full name and stored LinkedIn link. The application's is AuthService's; tests give
// one over a client of their own.
#pragma once

#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class BackendClient;

class InboxAccount
{
public:
    virtual ~InboxAccount() = default;

    virtual BackendClient *client() const = 0;
    virtual std::optional<QUuid> userId() const = 0;
    // First and last name of the founder's profile row, trimmed; may be empty.
    virtual QString ownerFullName() const = 0;
    // The founder's stored LinkedIn link; absent when there is none or it could not be read.
    virtual QCoro::Task<std::optional<QString>> ownerLinkedInURL(QUuid userId) = 0;
};

class AuthInboxAccount : public InboxAccount
{
public:
    explicit AuthInboxAccount(AuthService &auth);

    BackendClient *client() const override;
    std::optional<QUuid> userId() const override;
    QString ownerFullName() const override;
    QCoro::Task<std::optional<QString>> ownerLinkedInURL(QUuid userId) override;

private:
    AuthService &m_auth;
};
