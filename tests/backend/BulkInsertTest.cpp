// Long lists of rows stored through a gateway with a smaller request limit than the client
// assumes, refusing in each of the ways hosted servers do: every row is stored once, a row too
// long on its own is refused alone while the rest go, and once the client has learnt the limit
// it sends about the rows' own bytes.
#include "EmbeddedBackendFixture.h"

#include "platform/AppSettings.h"
#include "platform/backend/BulkInsert.h"
#include "support/SizeLimitProxy.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr qsizetype gatewayLimit = 256 * 1024;
const QString profiles = QStringLiteral("linkedin_profiles");

QString linkOf(const QString &list, int person)
{
    return QStringLiteral("https://www.linkedin.com/in/%1-%2").arg(list).arg(person);
}

// people rows of about 3 KB each, one of them (longRow) with a message longer than the gateway takes.
QList<QJsonObject> rowsOf(const QString &userId, const QString &list, int people, int longRow = -1)
{
    QList<QJsonObject> rows;
    for (int person = 0; person < people; ++person) {
        const qsizetype messageBytes = person == longRow ? gatewayLimit + 1024 : 3000;
        rows.append({{QStringLiteral("user_id"), userId},
                     {QStringLiteral("profile_url"), linkOf(list, person)},
                     {QStringLiteral("name"), QStringLiteral("Person %1").arg(person)},
                     {QStringLiteral("linkedin_coldoutreach"), QString(messageBytes, QLatin1Char('m'))},
                     {QStringLiteral("archived"), false}});
    }
    return rows;
}

qsizetype bytesOf(const QList<QJsonObject> &rows)
{
    qsizetype bytes = 0;
    for (const QJsonObject &row : rows)
        bytes += QJsonDocument(row).toJson(QJsonDocument::Compact).size() + 1;
    return bytes;
}

// The texts one a line, for a failure that reads.
std::string lines(const QStringList &texts)
{
    return texts.join(QLatin1Char('\n')).toStdString();
}

// What the steps of one bulk insert said.
struct Sent
{
    qsizetype stored = 0;
    QList<qsizetype> refused;
    QStringList refusalCodes;
    QStringList refusalWords;
    std::optional<BulkInsert::Step> stopped;
};

QCoro::Task<Sent> insertAll(BackendClient &client, QList<QJsonObject> rows)
{
    BulkInsert insert(client, profiles, std::move(rows));
    Sent sent;
    while (const std::optional<BulkInsert::Step> step = co_await insert.next()) {
        switch (step->outcome) {
        case BulkInsert::Step::Outcome::Stored:
            sent.stored += step->count;
            break;
        case BulkInsert::Step::Outcome::Refused:
            sent.refused.append(step->first);
            sent.refusalCodes.append(step->error.code);
            sent.refusalWords.append(step->error.description());
            break;
        case BulkInsert::Step::Outcome::Stopped:
            sent.stopped = step;
            break;
        }
    }
    co_return sent;
}

std::string nameOf(SizeLimitProxy::Refusal refusal)
{
    switch (refusal) {
    case SizeLimitProxy::Refusal::CloseFromHeader:
        return "CloseFromHeader";
    case SizeLimitProxy::Refusal::AnswerAfterBody:
        return "AnswerAfterBody";
    case SizeLimitProxy::Refusal::StoreThenClose:
        return "StoreThenClose";
    }
    return {};
}

} // namespace

class BulkInsertTest : public EmbeddedBackendFixture, public ::testing::WithParamInterface<SizeLimitProxy::Refusal>
{
protected:
    void SetUp() override
    {
        EmbeddedBackendFixture::SetUp();
        m_direct = signedInClient();
        const std::optional<Session> session = m_direct->storedSession();
        ASSERT_TRUE(session);
        m_userId = session->user.id.toLower();
        ASSERT_NO_FATAL_FAILURE(useGateway(gatewayLimit));
    }

    // A gateway of the test's kind taking bodies up to maxBodyBytes, and a client through it
    // signed in as the founder.
    void useGateway(qsizetype maxBodyBytes)
    {
        m_throughGateway.reset();
        m_proxy = std::make_unique<SizeLimitProxy>(backend().port(), maxBodyBytes, GetParam());
        m_throughGateway = std::make_unique<BackendClient>(m_proxy->url(), backend().anonKey());
        m_throughGateway->setSessionFilePath(m_sessions.filePath(unique(QStringLiteral("gateway")) + QStringLiteral(".json")));
        const std::optional<Session> session = m_direct->storedSession();
        const auto set = runTask(m_throughGateway->setSession(session->accessToken, session->refreshToken));
        ASSERT_TRUE(set && set->ok());
    }

    Sent insertThroughGateway(const QList<QJsonObject> &rows)
    {
        const std::optional<Sent> sent = runTask(insertAll(*m_throughGateway, rows), 120s);
        EXPECT_TRUE(sent) << "the insert did not end within two minutes";
        return sent.value_or(Sent{});
    }

    // The founder's stored links, sorted, each as many times as it is stored.
    QStringList storedLinks()
    {
        BackendQuery query = m_direct->from(profiles);
        query.select(QStringLiteral("profile_url")).eq(QStringLiteral("user_id"), m_userId);
        const auto rows = runTask(query.selectAll());
        EXPECT_TRUE(rows && rows->ok()) << "the stored rows could not be read";
        QStringList links;
        for (const QJsonValue &row : rows && rows->ok() ? rows->value() : QJsonArray())
            links.append(row.toObject().value(QStringLiteral("profile_url")).toString());
        links.sort();
        return links;
    }

    static QStringList linksOf(const QList<QJsonObject> &rows)
    {
        QStringList links;
        for (const QJsonObject &row : rows)
            links.append(row.value(QStringLiteral("profile_url")).toString());
        return links;
    }

    std::unique_ptr<BackendClient> m_direct;
    QString m_userId;
    std::unique_ptr<SizeLimitProxy> m_proxy;
    std::unique_ptr<BackendClient> m_throughGateway;
};

// Each list goes in pieces the gateway takes, and no one is lost or stored twice: where the
// backend stored a refused request before its connection closed, the pieces sent again find
// those people stored and count them so. The limit learnt stays with the client: the next
// list goes without a refusal, in about its own bytes.
TEST_P(BulkInsertTest, EveryoneIsStoredOnceAndTheLimitLearntKeepsLaterListsAtTheirOwnSize)
{
    const QList<QJsonObject> first = rowsOf(m_userId, QStringLiteral("first"), 120);
    const Sent sent = insertThroughGateway(first);
    EXPECT_FALSE(sent.stopped) << (sent.stopped ? sent.stopped->error.description().toStdString() : "");
    EXPECT_GT(m_proxy->refusals(), 0) << "the first list is longer than the gateway takes";
    EXPECT_LE(m_throughGateway->requestBodyLimit(), gatewayLimit);
    if (GetParam() == SizeLimitProxy::Refusal::StoreThenClose) {
        EXPECT_EQ(sent.stored + sent.refused.size(), first.size());
        EXPECT_EQ(lines(sent.refusalCodes), lines(QStringList(sent.refused.size(), QStringLiteral("23505")))) << "only people stored already are refused";
    } else {
        EXPECT_EQ(sent.stored, first.size());
        EXPECT_TRUE(sent.refused.isEmpty());
    }
    QStringList expected = linksOf(first);
    expected.sort();
    EXPECT_EQ(lines(storedLinks()), lines(expected)) << "each person once, no one lost";

    const QList<QJsonObject> later = rowsOf(m_userId, QStringLiteral("later"), 120);
    const qint64 bytesBefore = m_proxy->bytesReceived();
    const qsizetype refusalsBefore = m_proxy->refusals();
    const Sent laterSent = insertThroughGateway(later);
    EXPECT_EQ(laterSent.stored, later.size());
    EXPECT_EQ(m_proxy->refusals(), refusalsBefore) << "the later list starts at the limit learnt";
    const qint64 sentBytes = m_proxy->bytesReceived() - bytesBefore;
    EXPECT_LT(sentBytes, bytesOf(later) * 11 / 10) << "sent " << sentBytes << " bytes for " << bytesOf(later) << " bytes of rows";
    EXPECT_EQ(storedLinks().size(), first.size() + later.size());
}

INSTANTIATE_TEST_SUITE_P(Gateways, BulkInsertTest,
                         ::testing::Values(SizeLimitProxy::Refusal::CloseFromHeader, SizeLimitProxy::Refusal::AnswerAfterBody,
                                           SizeLimitProxy::Refusal::StoreThenClose),
                         [](const ::testing::TestParamInfo<SizeLimitProxy::Refusal> &info) { return nameOf(info.param); });

class BulkInsertLongRowTest : public BulkInsertTest
{
};

// A row longer than the gateway takes on its own is refused alone, in words; the rest are stored.
TEST_P(BulkInsertLongRowTest, ARowTooLongAloneIsRefusedAndTheRestAreStored)
{
    constexpr int longRow = 37;
    const QList<QJsonObject> rows = rowsOf(m_userId, QStringLiteral("long"), 80, longRow);
    const Sent sent = insertThroughGateway(rows);
    EXPECT_FALSE(sent.stopped) << (sent.stopped ? sent.stopped->error.description().toStdString() : "");
    EXPECT_EQ(sent.refused, QList<qsizetype>{longRow});
    ASSERT_EQ(sent.refusalWords.size(), 1);
    EXPECT_FALSE(sent.refusalWords.first().isEmpty());
    EXPECT_EQ(sent.stored, rows.size() - 1);
    QStringList expected = linksOf(rows);
    expected.removeAll(linkOf(QStringLiteral("long"), longRow));
    expected.sort();
    EXPECT_EQ(lines(storedLinks()), lines(expected));
}

INSTANTIATE_TEST_SUITE_P(Gateways, BulkInsertLongRowTest,
                         ::testing::Values(SizeLimitProxy::Refusal::CloseFromHeader, SizeLimitProxy::Refusal::AnswerAfterBody),
                         [](const ::testing::TestParamInfo<SizeLimitProxy::Refusal> &info) { return nameOf(info.param); });

class BulkInsertSmallBodyTest : public BulkInsertTest
{
};

// A connection that closes on a body no gateway refuses is the network failing: the insert stops
// at once, every row counted as not stored, instead of splitting the list into single rows.
TEST_P(BulkInsertSmallBodyTest, AConnectionClosedOnASmallBodyStopsTheInsert)
{
    ASSERT_NO_FATAL_FAILURE(useGateway(1024));
    const QList<QJsonObject> rows = rowsOf(m_userId, QStringLiteral("small"), 6);
    ASSERT_LT(bytesOf(rows), BulkInsert::smallestRefusedBody);
    const Sent sent = insertThroughGateway(rows);
    ASSERT_TRUE(sent.stopped);
    EXPECT_EQ(sent.stopped->count, rows.size());
    EXPECT_EQ(sent.stopped->error.kind, BackendError::Kind::Network);
    EXPECT_EQ(sent.stored, 0);
    EXPECT_TRUE(storedLinks().isEmpty());
    EXPECT_EQ(m_throughGateway->requestBodyLimit(), BackendClient::defaultRequestBodyLimit) << "nothing was learnt from a network failure";
}

INSTANTIATE_TEST_SUITE_P(Gateways, BulkInsertSmallBodyTest, ::testing::Values(SizeLimitProxy::Refusal::CloseFromHeader),
                         [](const ::testing::TestParamInfo<SizeLimitProxy::Refusal> &info) { return nameOf(info.param); });

// The setting names a hosted backend's limit in bytes or with a k or M suffix; every new client
// starts at it, and anything else is not taken for a size.
TEST(BackendBodyLimitSetting, ASizeInBytesOrWithASuffixSetsTheClientsLimit)
{
    const struct
    {
        QString text;
        std::optional<qsizetype> bytes;
    } cases[] = {
        {QStringLiteral("1048576"), 1048576},
        {QStringLiteral("512k"), 512 * 1024},
        {QStringLiteral("1M"), 1024 * 1024},
        {QStringLiteral(" 2 m "), 2 * 1024 * 1024},
        {QStringLiteral("1.5M"), std::nullopt},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("-1"), std::nullopt},
        {QStringLiteral("1G"), std::nullopt},
        {QStringLiteral("lots"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &sizeCase : cases)
        EXPECT_EQ(AppSettings::sizeInBytes(sizeCase.text), sizeCase.bytes) << sizeCase.text.toStdString();

    qputenv(AppSettings::BackendBodyLimit.toUtf8().constData(), "1M");
    const BackendClient limited(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"));
    qunsetenv(AppSettings::BackendBodyLimit.toUtf8().constData());
    EXPECT_EQ(limited.requestBodyLimit(), 1024 * 1024);
    const BackendClient unset(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"));
    EXPECT_EQ(unset.requestBodyLimit(), BackendClient::defaultRequestBodyLimit);
}
