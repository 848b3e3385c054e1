// Shared pieces of the inbox tests: an account over a client of the test's own, a fixture that
// signs a founder in on the embedded backend and writes inbox rows as that founder, and a
// view model over both.
#pragma once

#include "EmbeddedBackendFixture.h"

#include "AutomationTestSupport.h"
#include "features/inbox/InboxAccount.h"
#include "features/inbox/LinkedInInboxViewModel.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace inbox_test {

class TestInboxAccount : public InboxAccount
{
public:
    TestInboxAccount(BackendClient *client, std::optional<QUuid> user, QString ownerName = {}, std::optional<QString> ownerLink = {});

    BackendClient *client() const override { return m_client; }
    std::optional<QUuid> userId() const override { return m_user; }
    QString ownerFullName() const override { return m_ownerName; }
    QCoro::Task<std::optional<QString>> ownerLinkedInURL(QUuid userId) override;

private:
    BackendClient *m_client;
    std::optional<QUuid> m_user;
    QString m_ownerName;
    std::optional<QString> m_ownerLink;
};

// Stops an inbox agent run a test left going, waits for its end and drops how it ended, so that
// the next test starts with no run and no outcome of this one.
void endInboxRuns();

// A backend time text of the embedded backend's own form, whole seconds.
QString stamp(const QDateTime &time);

class InboxFixture : public EmbeddedBackendFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<LinkedInInboxViewModel> model(const QString &ownerName = QStringLiteral("Ada Quill"),
                                                  const std::optional<QString> &ownerLink = QStringLiteral("https://www.linkedin.com/in/ada-quill/"));
    QString lowerUser() const;

    // Rows written as the signed-in founder; user_id is filled in.
    void insert(const QString &table, QJsonArray rows);
    void insert(const QString &table, const QJsonObject &row) { insert(table, QJsonArray{row}); }
    QJsonArray rows(const QString &table, const QString &chatId = {});
    // A conversation with the founder and one partner, created at `created`.
    void addConversation(const QString &chatId, const QString &partner, const QDateTime &created);
    QString addDraft(const QString &chatId, const QString &text, const QString &author = QStringLiteral("AI"));
    QString addScheduled(const QString &chatId, const QString &text, bool sent = false);

    std::unique_ptr<BackendClient> m_client;
    QUuid m_user;
    automation_test::BridgeFixture m_bridge;
    // How long model() waits for its first load: a load of a thousand conversations gets longer
    // on a machine busy with other builds and tests.
    std::chrono::seconds m_firstLoadCeiling{60};
};

// Drives a view model's coroutine to its end.
template<typename T>
T awaited(QCoro::Task<T> task)
{
    std::optional<T> value = runTask(std::move(task), std::chrono::seconds(60));
    EXPECT_TRUE(value.has_value()) << "timed out";
    return value.value_or(T{});
}

inline void awaitedVoid(QCoro::Task<> task)
{
    EXPECT_TRUE(runVoidTask(std::move(task), std::chrono::seconds(60))) << "timed out";
}

} // namespace inbox_test
