// Writes that meet another writer's lock: the server's writers take turns, and one that waited
// its whole allowance is answered 503 with Retry-After, having stored nothing, whatever kind of
// write it was; the same write succeeds once the lock is free. Only SQLite's busy result code
// makes a failure such a 503, never a message that reads like one.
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

// Failures that read like a busy database but are not: only SQLite's result code says a write
// outwaited its turn, so these stay the faults they are, where a look at the text would answer
// 503 and have the client try again for ever.
TEST_F(WriteLimitTest, OnlySqlitesBusyCodeMakesAFailureA503)
{
    struct Case
    {
        const char *label;
        QString table;
        QByteArray path;
        QByteArray body;
    };
    const QList<Case> cases = {
        {"insert", QStringLiteral("outreach_sequences"), "/rest/v1/outreach_sequences", R"({"sequence_order":1,"message_title":"Hello"})"},
        {"upload", QStringLiteral("storage_objects"), "/storage/v1/object/pitch-decks/" + user.id.toLatin1() + "/deck.pdf", "%PDF-1 deck"},
    };
    SqliteDatabase other;
    ASSERT_TRUE(other.open(QDir(dataDir()).filePath("backend.sqlite")));
    for (const QString &message : {QStringLiteral("database is locked"), QStringLiteral("database is busy"), QStringLiteral("SQLITE_BUSY")}) {
        for (const Case &test : cases) {
            ASSERT_TRUE(other.exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse BEFORE INSERT ON %1"
                                                  " BEGIN SELECT RAISE(ABORT, '%2'); END")
                                       .arg(test.table, message)));
            const HttpAnswer failed = send("POST", QString::fromLatin1(test.path), test.body, {}, &user);
            EXPECT_EQ(failed.status, 500) << test.label << ", \"" << message.toStdString() << "\": " << failed.body.toStdString();
            EXPECT_TRUE(failed.header("Retry-After").isEmpty()) << test.label;
        }
    }
}
