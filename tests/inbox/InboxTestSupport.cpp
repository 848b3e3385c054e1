/*
 * Signs a user in on the embedded backend before each test, writes and reads inbox rows as that
 * user, and builds view models over the same client. SetUp has to succeed first, because the
 * queries use the client and user id it stores. Conversations, drafts and scheduled messages all
 * pass through insert(), which puts the owner on each row, and rows() filters by the same owner.
 * The delay factor and the run center are shared by the whole process, so TearDown puts both back
 * for the next test.
 */
#include "InboxTestSupport.h"

#include "models/DateText.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "services/runs/RunCenter.h"
#include "support/TestProfileTables.h"

namespace inbox_test {

// The client is held as a plain pointer and not owned, so it must outlive the account.
TestInboxAccount::TestInboxAccount(BackendClient *client, std::optional<QUuid> user, QString ownerName, std::optional<QString> ownerLink)
    : m_client(client)
    , m_user(user)
    , m_ownerName(std::move(ownerName))
    , m_ownerLink(std::move(ownerLink))
{
}

// Answers with the link given at construction, whichever user is asked for, and finishes without
// waiting.
QCoro::Task<std::optional<QString>> TestInboxAccount::ownerLinkedInURL(QUuid)
{
    co_return m_ownerLink;
}

QString stamp(const QDateTime &time)
{
    return DateText::formatWholeSeconds(time);
}

void InboxFixture::SetUp()
{
    // The backend has to be up before a client can sign in to it.
    EmbeddedBackendFixture::SetUp();
    DelayScale::setFactor(0.01);
    m_client = signedInClient();
    ASSERT_TRUE(m_client->storedSession().has_value());
    // An id that cannot be parsed becomes the null id, which the next check turns into a failed
    // set-up.
    m_user = UuidText::parse(m_client->storedSession()->user.id).value_or(QUuid());
    ASSERT_FALSE(m_user.isNull());
}

void endInboxRuns()
{
    RunCenter &runs = RunCenter::shared();
    // requestStop only asks the run to end, so the wait polls until the center no longer lists it.
    // Without an open run this part is skipped.
    if (RunRecord *open = runs.runOf(RunKind::InboxAgents)) {
        open->requestStop();
        EXPECT_TRUE(waitFor([&] { return !runs.runOf(RunKind::InboxAgents); }, std::chrono::seconds(30)));
    }
    // Taken even when no run was open, since a run that ended by itself may have left its outcome
    // behind.
    runs.takeOutcome(RunFlow::Inbox);
}

void InboxFixture::TearDown()
{
    // The run is stopped while the backend is still up and the delays are still short.
    endInboxRuns();
    DelayScale::setFactor(1.0);
    EmbeddedBackendFixture::TearDown();
}

// Starts the first load and returns once it has ended. On a timeout the test is marked as failed
// but still receives the model, so callers need no null check.
std::unique_ptr<LinkedInInboxViewModel> InboxFixture::model(const QString &ownerName, const std::optional<QString> &ownerLink)
{
    auto model = std::make_unique<LinkedInInboxViewModel>(std::make_unique<TestInboxAccount>(m_client.get(), m_user, ownerName, ownerLink),
                                                          m_bridge.bridge());
    model->onAppear();
    EXPECT_TRUE(waitFor([&] { return !model->isLoading(); }, m_firstLoadCeiling));
    return model;
}

QString InboxFixture::lowerUser() const
{
    return UuidText::lower(m_user);
}

void InboxFixture::insert(const QString &table, QJsonArray rows)
{
    // Batches that a busy machine still writes well within the client's 30 seconds a request.
    constexpr qsizetype batch = 200;
    // With 450 rows this sends 200, 200 and 50. An empty array sends nothing, and a failed batch
    // ends the loop with the earlier batches already written.
    for (qsizetype start = 0; start < rows.size(); start += batch) {
        QJsonArray part;
        for (qsizetype index = start; index < qMin(rows.size(), start + batch); ++index) {
            QJsonObject row = rows.at(index).toObject();
            // Replaces any user_id already in the row.
            row.insert(QStringLiteral("user_id"), lowerUser());
            part.append(row);
        }
        BackendQuery query = TestProfileTables::from(m_client, table);
        query.insert(part).returningNothing();
        const auto result = runTask(query.execute(), std::chrono::minutes(1));
        ASSERT_TRUE(result && result->ok()) << table.toStdString() << ": " << (result ? result->error().description().toStdString() : "timed out");
    }
}

QJsonArray InboxFixture::rows(const QString &table, const QString &chatId)
{
    BackendQuery query = m_client->from(table);
    // Ordering by id after created_at keeps the result stable for rows written in the same second.
    query.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), lowerUser()).order(QStringLiteral("created_at")).order(QStringLiteral("id"));
    if (!chatId.isEmpty())
        query.eq(QStringLiteral("chat_id"), chatId);
    const auto result = runTask(query.selectAll());
    EXPECT_TRUE(result && result->ok());
    // A failed read is reported above and then looks like an empty table to the caller.
    return result && result->ok() ? result->value() : QJsonArray();
}

void InboxFixture::addConversation(const QString &chatId, const QString &partner, const QDateTime &created)
{
    insert(QStringLiteral("chat_threads"), QJsonObject{{"id", chatId}, {"created_at", stamp(created)}});
    insert(QStringLiteral("chat_participants"),
           QJsonArray{QJsonObject{{"chat_id", chatId}, {"profile_name", "Ada Quill"}, {"profile_link", "https://linkedin.com/in/ada-quill"}},
                      QJsonObject{{"chat_id", chatId}, {"profile_name", partner}, {"profile_link", "https://www.linkedin.com/in/" + partner.toLower().replace(' ', '-')}}});
}

QString InboxFixture::addDraft(const QString &chatId, const QString &text, const QString &author)
{
    // The id is made here and not by the backend, so it can be returned without reading the row
    // back.
    const QString id = UuidText::lower(QUuid::createUuid());
    insert(QStringLiteral("message_drafts"), QJsonObject{{"id", id}, {"chat_id", chatId}, {"draft_text", text}, {"created_by", author}});
    return id;
}

QString InboxFixture::addScheduled(const QString &chatId, const QString &text, bool sent)
{
    const QString id = UuidText::lower(QUuid::createUuid());
    insert(QStringLiteral("scheduled_messages"), QJsonObject{{"id", id}, {"chat_id", chatId}, {"draft_text", text}, {"is_sent", sent},
                                                             {"scheduled_send_time", stamp(QDateTime::currentDateTimeUtc())}, {"created_by", "User"}});
    return id;
}

} // namespace inbox_test
