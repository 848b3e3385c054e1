// The free-text search over the joined search text column must answer exactly as matching each
// column's folded text on its own: same rows, same exact count, NULL columns included.
#include "BackendFixture.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace {

const QStringList SearchTextColumns = {"name", "description", "primary_job_title", "current_organization_name", "company_name"};

// An ilike pattern ("*" and "%" any run, "_" one character, "\" escapes) as a regular expression.
QRegularExpression likeExpression(const QString &pattern)
{
    QString expression;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size())
            expression += QRegularExpression::escape(QString(pattern.at(++i)));
        else if (c == QLatin1Char('*') || c == QLatin1Char('%'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression), QRegularExpression::DotMatchesEverythingOption);
}

// A value as it stands inside or=(...): quoted, with \ and " escaped.
QString quotedValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString orOverColumns(const QStringList &columns, const QString &pattern)
{
    QStringList parts;
    for (const QString &column : columns)
        parts.append(column + QStringLiteral(".ilike.") + quotedValue(pattern));
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

class SearchTextTest : public BackendFixture
{
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        user = signUp(QStringLiteral("searcher@example.com"));
        const QList<QJsonObject> rows = {
            row("Ünal Çelik", "Straße der Gründer", "Partner", QJsonValue::Null, "ÆRØ Labs"),
            row("Rana Osei", QJsonValue::Null, "Angel Investor", "Ra Capital", QJsonValue::Null),
            row("O'Brien, Kay", "Backs \"quoted\" founders", QJsonValue::Null, "100% Angels", "Under_Score Ltd"),
            row("Star*Fund", "Back\\slash notes", "General Partner", "Star*Fund", "Star*Fund"),
            row("Plain", QJsonValue::Null, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null),
            row("Split Across", "ends with ab", "cd starts here", "Ünit", "ΣΊΣΥΦΟΣ"),
            row("Unrelated", "nothing here", "Associate", "Other Org", "Elsewhere"),
        };
        addInvestors(rows);
        for (const QJsonObject &investor : rows)
            stored.append(investor);
    }

    QJsonObject row(const QString &name, const QJsonValue &description, const QJsonValue &title,
                    const QJsonValue &organization, const QJsonValue &company)
    {
        return QJsonObject{{"name", name},           {"link", "l/" + name},
                           {"description", description}, {"primary_job_title", title},
                           {"current_organization_name", organization}, {"company_name", company}};
    }

    // The names whose folded columns match the pattern: any of them (or NULL when none does and
    // one is missing, which both an or and a not.or drop), as a plain comparison in C++.
    QSet<QString> expected(const QString &pattern, bool negated) const
    {
        const QRegularExpression like = likeExpression(SqliteDatabase::fold(pattern));
        QSet<QString> names;
        for (const QJsonObject &investor : stored) {
            bool matched = false;
            bool missing = false;
            for (const QString &column : SearchTextColumns) {
                const QJsonValue value = investor.value(column);
                if (value.isNull())
                    missing = true;
                else if (like.match(SqliteDatabase::fold(value.toString())).hasMatch())
                    matched = true;
            }
            if (negated ? (!matched && !missing) : matched)
                names.insert(investor.value("name").toString());
        }
        return names;
    }

    QList<QJsonObject> stored;
    TestUser user;
};

TEST_F(SearchTextTest, JoinedSearchTextAgreesWithPerColumnFolding)
{
    const QStringList terms = {"ra", "RA", "ünal", "ÜNAL", "straße", "STRASSE", "ærø", "σίσυφος", "o'b", "\"quoted\"",
                               "100\\%", "100%", "under\\_score", "r_s", "star*f", "back\\\\slash", "ab", "ab\x1f" "cd",
                               "b", "zzz", "'; drop table angel_investors; --"};
    for (const QString &term : terms) {
        const QString pattern = QLatin1Char('*') + term + QLatin1Char('*');
        for (const bool negated : {false, true}) {
            const QString key = negated ? QStringLiteral("not.or") : QStringLiteral("or");
            const HttpAnswer answer = get("/rest/v1/angel_investors?select=name&order=name.asc&" + key + "="
                                              + percent(orOverColumns(SearchTextColumns, pattern)),
                                          &user, {{"Prefer", "count=exact"}});
            const std::string label = key.toStdString() + " " + term.toStdString();
            ASSERT_EQ(answer.status / 100, 2) << label << ": " << answer.body.toStdString();
            QSet<QString> names;
            for (const QJsonValue &found : answer.rows())
                names.insert(found.toObject().value("name").toString());
            const QSet<QString> want = expected(pattern, negated);
            EXPECT_EQ(names, want) << label;
            EXPECT_TRUE(answer.header("Content-Range").endsWith("/" + QByteArray::number(want.size())))
                << label << ": " << answer.header("Content-Range").toStdString();
        }
    }
}

TEST_F(SearchTextTest, SearchTextFollowsUpdatesAndOtherColumnListsKeepTheirOwnAnswer)
{
    SqliteDatabase db;
    ASSERT_TRUE(db.open(QDir(dataDir()).filePath("backend.sqlite")));
    ASSERT_TRUE(db.exec("UPDATE angel_investors SET company_name = 'Quokka Ventures', description = NULL WHERE name = 'Plain'"));
    const QString search = "/rest/v1/angel_investors?select=name&or=";
    EXPECT_EQ(get(search + percent(orOverColumns(SearchTextColumns, "*QUOKKA*")), &user).rows().size(), 1);
    EXPECT_EQ(get(search + percent(orOverColumns(SearchTextColumns, "*plain*")), &user).rows().size(), 1);

    // Two of the five columns only: "ra" in the organization must not count.
    const HttpAnswer subset = get(search + percent(orOverColumns({"name", "company_name"}, "*ra capital*")), &user);
    EXPECT_EQ(subset.rows().size(), 0) << subset.body.toStdString();
    // One column outside the list (link) joins: answered column by column.
    const HttpAnswer wider = get(search + percent(orOverColumns(SearchTextColumns + QStringList{"link"}, "*l/plain*")), &user);
    EXPECT_EQ(wider.rows().size(), 1) << wider.body.toStdString();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM angel_investors WHERE search_text__fold = ?",
                        {QStringLiteral("plain\x1f\x1f\x1f\x1fquokka ventures")}),
              1);
}
