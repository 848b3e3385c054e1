// Queries built to hurt the server: ranges whose arithmetic overflows, filter trees and select
// lists nested or repeated beyond reason, and patterns SQLite finds too complex. Each is the
// client's error (4xx), and the server answers the next request as before.
#include "BackendFixture.h"

class HostileQueryTest : public BackendFixture
{
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        user = signUp(QStringLiteral("probe@example.com"));
        addInvestors({QJsonObject{{"name", "Still Here"}, {"link", "https://directory.example/still-here"}}});
    }

    void expectServerStillAnswers()
    {
        const HttpAnswer ordinary = get("/rest/v1/angel_investors?select=name", &user);
        ASSERT_EQ(ordinary.status, 200) << ordinary.body.toStdString();
        EXPECT_EQ(ordinary.rows().size(), 1);
    }

    // "open" `depth` times, the leaf, then as many closing parentheses.
    static QString nested(const QString &open, const QString &leaf, int depth)
    {
        return open.repeated(depth) + leaf + QStringLiteral(")").repeated(depth);
    }

    TestUser user;
};

TEST_F(HostileQueryTest, RangesThatDoNotFitAreRefused)
{
    const QList<QPair<QByteArray, int>> ranges = {
        {"0-9223372036854775807", 416},
        {"9223372036854775807-9223372036854775807", 416},
        {"99999999999999999999-", 416},
        {"5-2", 416},
        {"0-0", 200},
    };
    for (const auto &[range, status] : ranges) {
        const HttpAnswer answer = get("/rest/v1/angel_investors?select=name", &user, {{"Range", range}});
        EXPECT_EQ(answer.status, status) << range.toStdString() << ": " << answer.body.toStdString();
    }
    for (const QString &paging : {QStringLiteral("offset=9223372036854775807"), QStringLiteral("limit=9223372036854775807"),
                                  QStringLiteral("offset=99999999999999999999")})
        EXPECT_EQ(get("/rest/v1/angel_investors?select=name&" + paging, &user).status, 400) << paging.toStdString();
    expectServerStillAnswers();
}

TEST_F(HostileQueryTest, DeepOrLongQueriesAreClientErrors)
{
    const QStringList queries = {
        "or=" + percent("(" + nested("or(", "name.eq.a", 3000) + ")"),
        "and=" + percent("(" + nested("and(", "name.eq.a", 3000) + ")"),
        "or=" + percent("(" + nested("not.and(", "name.eq.a", 3000) + ")"),
        "or=(" + QStringLiteral("name.eq.a,").repeated(2000) + "name.eq.b)",
        "select=" + percent(nested("angel_investors(", "*", 3000)),
        "select=" + QStringLiteral("name,").repeated(6000) + "name",
        // SQLite's own limits: a LIKE pattern over its length limit, an AND chain deeper than it takes.
        "name=like." + QStringLiteral("*").repeated(50001),
        QStringLiteral("name=neq.x&").repeated(1200) + "select=name",
        // A NUL would end the text in the middle for SQLite and the search index.
        "name=ilike.*ab%00cd*",
        "or=(name.ilike.*ab%00cd*,name.eq.x)",
    };
    for (const QString &query : queries) {
        const HttpAnswer answer = get("/rest/v1/angel_investors?" + query, &user);
        EXPECT_EQ(answer.status, 400) << query.left(60).toStdString() << ": " << answer.body.left(300).toStdString();
    }
    expectServerStillAnswers();
}

TEST_F(HostileQueryTest, ReasonableNestingStillWorks)
{
    const HttpAnswer tree = get("/rest/v1/angel_investors?select=name&or=" + percent("(" + nested("or(", "name.eq.Still Here", 10) + ")"), &user);
    ASSERT_EQ(tree.status, 200) << tree.body.toStdString();
    EXPECT_EQ(tree.rows().size(), 1);
    const HttpAnswer list = get("/rest/v1/angel_investors?select=" + QStringLiteral("name,").repeated(100) + "id", &user);
    EXPECT_EQ(list.status, 200) << list.body.left(300).toStdString();
}

TEST_F(HostileQueryTest, AnswersThatWouldGrowHugeAreRefusedWithAMessage)
{
    // Each embedding copies related rows into every row of the answer.
    const auto embeddings = [](int count) {
        QStringList items{QStringLiteral("similarity_score")};
        for (int i = 0; i < count; ++i)
            items.append(QStringLiteral("a%1:angel_investors(name)").arg(i));
        return "/rest/v1/matched_investors?select=" + items.join(',');
    };
    EXPECT_EQ(get(embeddings(20), &user).status, 200);
    const HttpAnswer tooMany = get(embeddings(21), &user);
    EXPECT_EQ(tooMany.status, 400);
    EXPECT_TRUE(tooMany.object().value("message").toString().contains("at most 20")) << tooMany.body.toStdString();

    HttpLimits limits;
    limits.maxAnswerBytes = 16 * 1024;
    restartWith(limits);
    QList<QJsonObject> rows;
    for (int i = 0; i < 40; ++i)
        rows.append(QJsonObject{{"name", "Wide " + QString::number(i)}, {"link", "l"}, {"description", QString(1024, 'b')}});
    addInvestors(rows);

    const HttpAnswer whole = get("/rest/v1/angel_investors?select=*", &user);
    EXPECT_EQ(whole.status, 400);
    EXPECT_TRUE(whole.object().value("message").toString().contains("would pass")) << whole.body.left(300).toStdString();
    EXPECT_EQ(get("/rest/v1/angel_investors?select=*&limit=5", &user).status, 200);
    EXPECT_EQ(get("/rest/v1/angel_investors?select=name", &user).rows().size(), 41) << "narrow columns fit";
}
