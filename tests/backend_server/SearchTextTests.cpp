// The free-text search over the joined search text column, and the trigram index behind searches
// of three or more characters, must answer exactly as matching each column's folded text on its
// own: same rows, same order, same exact count, NULL columns included.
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

// Thousands of generated investors beside the fixture's awkward ones: every needle's answer
// through the server (indexed from three characters on) equals a plain LIKE scan of the folded
// columns on the file, page and exact count alike.
TEST_F(SearchTextTest, TrigramIndexAnswersEveryNeedleAsTheScanDoes)
{
    SqliteDatabase db;
    ASSERT_TRUE(db.open(QDir(dataDir()).filePath("backend.sqlite")));
    // Names, titles and companies pieced together from syllables, accented and non-Latin ones among
    // them, so that needles of every length find many rows, few rows or none.
    ASSERT_TRUE(db.exec(R"sql(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000),
        s(k, t) AS (VALUES (0, 'Ana'), (1, 'ven'), (2, 'Quo'), (3, 'ra'), (4, 'Ünal'), (5, 'σίσυ'), (6, 'tures'),
                           (7, ' Capital'), (8, 'Part'), (9, 'ners'), (10, 'quin'), (11, 'elle'), (12, 'O''B'), (13, 'Straße'))
        INSERT INTO angel_investors (id, name, link, description, primary_job_title, current_organization_name,
                                     company_name, company_categories)
        SELECT printf('00000000-0000-4000-8000-%012d', i),
               (SELECT t FROM s WHERE k = i % 14) || (SELECT t FROM s WHERE k = (i / 14) % 14),
               printf('l/gen-%d', i),
               CASE WHEN i % 5 = 0 THEN NULL ELSE 'Backs ' || (SELECT t FROM s WHERE k = (i * 7) % 14) || ' founders' END,
               (SELECT t FROM s WHERE k = (i / 3) % 14) || ' Partner',
               CASE WHEN i % 3 = 0 THEN NULL ELSE (SELECT t FROM s WHERE k = (i * 5) % 14) || (SELECT t FROM s WHERE k = i % 7) END,
               (SELECT t FROM s WHERE k = (i * 11) % 14) || ' Ventures',
               CASE WHEN i % 2 = 0 THEN 'Fintech, Payments' ELSE 'Health Care' END
        FROM n)sql"));
    const QList<QStringList> columnSets = {{"name"}, {"description"}, {"company_categories"}, SearchTextColumns};
    const QStringList terms = {"a", "an", "q", "Ü", "σ", "ß", "'", "zq", "ana", "ANA", "Ana", "vent", "capital", "partners", "ventures", "quinelle",
                               "ünal", "ÜNAL", "straße", "STRASSE", "σίσ", "ΣΊΣΥ", "\"quoted\"", "o'b", "100%",
                               "under_score", "r_s", "star*f", "ab\x1f" "cd", "zzzz", "e\"o", "' or 1=1 --",
                               // Long needles asked as runs of trigrams: repeated trigrams, trigrams
                               // that all occur but out of order ("venAna" for "anaven") or in other
                               // columns, five to eleven characters.
                               "anaana", "anaven", "quinven", "quine", "ventur", "venture", "tures cap", "σίσυven",
                               "straßepart", "ven founders"};
    for (const QStringList &columns : columnSets) {
        for (const QString &term : terms) {
            const QString pattern = QLatin1Char('*') + term + QLatin1Char('*');
            const QString filter = columns.size() == 1 ? columns.first() + QStringLiteral("=ilike.") + percent(pattern)
                                                       : QStringLiteral("or=") + percent(orOverColumns(columns, pattern));
            const HttpAnswer answer = get("/rest/v1/angel_investors?select=id&order=name.asc,id.asc&limit=200&" + filter,
                                          &user, {{"Prefer", "count=exact"}});
            const std::string label = columns.join(',').toStdString() + " " + term.toStdString();
            ASSERT_EQ(answer.status / 100, 2) << label << ": " << answer.body.toStdString();

            QStringList tests;
            for (const QString &column : columns)
                tests.append(TableCatalogue::shadowColumn(column) + QStringLiteral(" LIKE ?1 ESCAPE '\\'"));
            const QString where = tests.join(QStringLiteral(" OR "));
            const QVariantList binds{SqliteDatabase::fold(pattern).replace(QLatin1Char('*'), QLatin1Char('%'))};
            SqliteStatement scan = db.prepare("SELECT id FROM angel_investors WHERE " + where + " ORDER BY name, id LIMIT 200");
            scan.bindAll(binds);
            QStringList scanned;
            while (scan.next())
                scanned.append(scan.text(0));
            QStringList served;
            for (const QJsonValue &found : answer.rows())
                served.append(found.toObject().value("id").toString());
            EXPECT_EQ(served, scanned) << label;
            const qint64 total = db.scalar("SELECT count(*) FROM angel_investors WHERE " + where, binds);
            EXPECT_TRUE(answer.header("Content-Range").endsWith("/" + QByteArray::number(total)))
                << label << ": " << answer.header("Content-Range").toStdString() << " against " << total;
        }
    }
}

// The index follows every write: an insert, an update of a search column, a replaced row and a
// delete, including writes made straight on the file.
TEST_F(SearchTextTest, TrigramIndexFollowsInsertsUpdatesAndDeletes)
{
    SqliteDatabase db;
    ASSERT_TRUE(db.open(QDir(dataDir()).filePath("backend.sqlite")));
    const auto found = [&](const QString &needle) {
        return get("/rest/v1/angel_investors?select=name&order=name.asc&name=ilike." + percent("*" + needle + "*"), &user)
            .rows()
            .size();
    };
    // A row taken out of the index alone: three characters are answered from the index, two by a scan.
    ASSERT_TRUE(db.exec("DELETE FROM angel_investors__trigram WHERE rowid = (SELECT rowid FROM angel_investors WHERE name = 'Rana Osei')"));
    EXPECT_EQ(found("ran"), 0);
    EXPECT_EQ(found("na"), 2) << "Rana Osei and Ünal Çelik";
    ASSERT_TRUE(db.exec("UPDATE angel_investors SET name = 'Rana Osei' WHERE name = 'Rana Osei'"));
    EXPECT_EQ(found("ran"), 1) << "rewriting the name indexes the row again";
    ASSERT_TRUE(db.exec("UPDATE angel_investors SET name = 'Wombat Holdings' WHERE name = 'Plain'"));
    EXPECT_EQ(found("wombat"), 1);
    EXPECT_EQ(found("plain"), 0) << "the old name left the index";
    ASSERT_TRUE(db.exec("UPDATE angel_investors SET link = 'l/moved' WHERE name = 'Wombat Holdings'"));
    EXPECT_EQ(found("wombat"), 1) << "a write to another column keeps the row indexed";
    ASSERT_TRUE(db.exec("DELETE FROM angel_investors WHERE name = 'Wombat Holdings'"));
    EXPECT_EQ(found("wombat"), 0);
    ASSERT_TRUE(db.exec("INSERT OR REPLACE INTO angel_investors (id, name, link)"
                        " SELECT id, 'Replaced Row', link FROM angel_investors WHERE name = 'Unrelated'"));
    EXPECT_EQ(found("replaced"), 1);
    EXPECT_EQ(found("unrelated"), 0) << "a replaced row leaves nothing behind";
}
