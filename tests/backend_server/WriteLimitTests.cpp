// Writes that meet another writer's lock: the server's writers take turns, and one that waited
// its whole allowance is answered 503 with Retry-After, having stored nothing, whatever kind of
// write it was; the same write succeeds once the lock is free.
#include "BackendFixture.h"
#include "SqliteDatabase.h"

#include <QDir>

class WriteLimitTest : public BackendFixture
{
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        HttpLimits limits;
        limits.writeWaitMs = 50;
        restartWith(limits);
        user = signUp(QStringLiteral("writer@example.com"));
    }

    TestUser user;
};

TEST_F(WriteLimitTest, AWriteThatOutwaitsItsTurnIsAnswered503AndStoresNothing)
{
    struct Case
    {
        const char *label;
        QByteArray method;
        QString path;
        QByteArray body;
        int statusOnceFree;
    };
    const QList<Case> cases = {
        {"insert", "POST", "/rest/v1/outreach_sequences", R"({"sequence_order":1,"message_title":"Hello"})", 201},
        {"sign-up", "POST", "/auth/v1/signup", R"({"email":"late@example.com","password":"secret-pass"})", 200},
        {"upload", "POST", "/storage/v1/object/pitch-decks/" + user.id + "/deck.pdf", "%PDF-1 deck", 200},
        {"remote procedure", "POST", "/rest/v1/rpc/increment_daily_researched_count", "{}", 200},
    };
    SqliteDatabase other;
    ASSERT_TRUE(other.open(QDir(dataDir()).filePath("backend.sqlite")));
    ASSERT_TRUE(other.begin());
    for (const Case &test : cases) {
        const HttpAnswer busy = send(test.method, test.path, test.body, {}, &user);
        EXPECT_EQ(busy.status, 503) << test.label << ' ' << busy.body.toStdString();
        EXPECT_GT(busy.header("Retry-After").toInt(), 0) << test.label;
    }
    other.rollback();
    for (const Case &test : cases) {
        const HttpAnswer stored = send(test.method, test.path, test.body, {}, &user);
        EXPECT_EQ(stored.status, test.statusOnceFree) << test.label << ' ' << stored.body.toStdString();
    }
}
