// One shortlist row per person: the key both servers and the app tell people apart by, the
// embedded backend's refusal of a second row for a person, and the merge of the duplicates a data
// folder of an older release may hold.
#include "BackendFixture.h"

#include "ProfileKey.h"
#include "SqliteDatabase.h"
#include "services/research/LinkedInProfileLink.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>

namespace {

QJsonArray profileKeyCases()
{
    QFile file(QDir(testing_support::sourceDirectory()).filePath(QStringLiteral("tests/backend_server/profile_key_cases.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("cases")).toArray();
}

QJsonObject shortlistRow(const QString &link, const QJsonObject &columns = {})
{
    QJsonObject row{{"profile_url", link}, {"name", "Ada Quill"}, {"reason", "Research done by the user"}};
    for (auto it = columns.begin(); it != columns.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

} // namespace

TEST(ProfileKeyTest, TheServersAndTheAppNameTheSamePersonForEveryForm)
{
    const QJsonArray cases = profileKeyCases();
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue &entry : cases) {
        const QString link = entry.toArray().at(0).toString();
        const QString key = entry.toArray().at(1).toString();
        SCOPED_TRACE(link.toStdString());
        EXPECT_EQ(ProfileKey::of(link).toStdString(), key.toStdString());
        EXPECT_EQ(LinkedInProfileLink::keyOf(link).toStdString(), key.toStdString());
    }
}

class ShortlistPersonTest : public BackendFixture
{
protected:
    HttpAnswer store(const QJsonObject &row, const TestUser &user) { return post(QStringLiteral("/rest/v1/linkedin_profiles"), row, &user); }

    QJsonArray rowsOf(const TestUser &user) { return get(QStringLiteral("/rest/v1/linkedin_profiles?select=*&order=created_at"), &user).rows(); }
    QJsonArray mergedRowsOf(const TestUser &user) { return get(QStringLiteral("/rest/v1/linkedin_profiles_merged?select=*&order=merged_at"), &user).rows(); }
};

TEST_F(ShortlistPersonTest, ASecondRowForTheSamePersonIsRefusedWhateverItsForm)
{
    const TestUser ada = signUp(QStringLiteral("ada@example.com"));
    const TestUser bo = signUp(QStringLiteral("bo@example.com"));
    ASSERT_EQ(store(shortlistRow("https://www.linkedin.com/in/cy-ray"), ada).status, 201);
    for (const char *form : {"https://linkedin.com/in/Cy-Ray/", "https://de.linkedin.com/in/cy-ray?trk=x", "https://www.linkedin.com/mwlite/in/cy-ray"}) {
        SCOPED_TRACE(form);
        const HttpAnswer second = store(shortlistRow(QString::fromUtf8(form)), ada);
        EXPECT_EQ(second.status, 409);
        EXPECT_EQ(second.object().value("code").toString(), "23505");
    }
    const HttpAnswer batch = post(QStringLiteral("/rest/v1/linkedin_profiles"),
                                  QJsonArray{shortlistRow("https://www.linkedin.com/in/di"), shortlistRow("https://www.linkedin.com/in/cy-ray/")}, &ada);
    EXPECT_EQ(batch.status, 409) << "a batch with one repeat stores none of its rows";
    EXPECT_EQ(rowsOf(ada).size(), 1);

    EXPECT_EQ(store(shortlistRow("https://www.linkedin.com/in/cy-ray"), bo).status, 201) << "another founder keeps their own row";
    EXPECT_EQ(store(shortlistRow("https://www.linkedin.com/in/di"), ada).status, 201);
    const QString diId = rowsOf(ada).last().toObject().value("id").toString();
    const HttpAnswer renamed = send("PATCH", QStringLiteral("/rest/v1/linkedin_profiles?id=eq.%1").arg(diId),
                                    compact(QJsonObject{{"profile_url", "linkedin.com/in/CY-RAY"}}), {}, &ada);
    EXPECT_EQ(renamed.status, 409) << "a row cannot be moved onto a person already there";

    // A deleted (archived) row leaves room for the person to come back.
    EXPECT_EQ(send("PATCH", QStringLiteral("/rest/v1/linkedin_profiles?id=eq.%1").arg(diId), compact(QJsonObject{{"archived", true}}), {}, &ada).status, 204);
    EXPECT_EQ(store(shortlistRow("https://www.linkedin.com/in/di/"), ada).status, 201);
}

// A data folder of a release without the rule: the person index and the table of merged rows are
// missing and a founder has the same person three times (one of them deleted).
TEST_F(ShortlistPersonTest, AnOlderFoldersDuplicatesAreMergedIntoTheRowWithTheMostData)
{
    const TestUser ada = signUp(QStringLiteral("ada@example.com"));
    const TestUser bo = signUp(QStringLiteral("bo@example.com"));
    m_backend.stop();
    {
        SqliteDatabase db;
        QString error;
        ASSERT_TRUE(db.open(QDir(dataDir()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral("DROP INDEX linkedin_profiles_person_key; DROP TABLE linkedin_profiles_merged;"
                                           "DELETE FROM schema_migrations WHERE version = 3;"),
                            &error))
            << error.toStdString();
        const QString insert = QStringLiteral(
            "INSERT INTO linkedin_profiles (id, user_id, profile_url, name, headline, linkedin_connection_request, linkedin_coldoutreach,"
            " outreach_status, warm_connections_all, archived, created_at) VALUES "
            "('00000000-0000-4000-8000-000000000001', '%1', 'https://www.linkedin.com/in/cy', 'Cy Ray', NULL, 'Hi Cy', 'Cold Cy',"
            " 'not contacted', NULL, 0, '2024-01-01T00:00:00+00:00'),"
            "('00000000-0000-4000-8000-000000000002', '%1', 'https://linkedin.com/in/CY/', 'Cy Ray', 'Partner at Fund', 'Hello Cy', '',"
            " 'connection sent', '[\"m1\"]', 0, '2024-02-01T00:00:00+00:00'),"
            "('00000000-0000-4000-8000-000000000003', '%1', 'https://uk.linkedin.com/in/cy?trk=x', 'Cy', NULL, NULL, NULL, NULL, NULL, 0,"
            " '2024-03-01T00:00:00+00:00'),"
            "('00000000-0000-4000-8000-000000000004', '%1', 'https://www.linkedin.com/in/cy', 'Cy (deleted)', NULL, NULL, NULL, NULL, NULL, 1,"
            " '2023-12-01T00:00:00+00:00'),"
            "('00000000-0000-4000-8000-000000000005', '%2', 'https://www.linkedin.com/in/cy', 'Cy for Bo', NULL, NULL, NULL, NULL, NULL, 0,"
            " '2024-01-01T00:00:00+00:00')");
        ASSERT_TRUE(db.exec(insert.arg(ada.id, bo.id), &error)) << error.toStdString();
    }
    QString error;
    ASSERT_TRUE(m_backend.start(dataDir(), 0, &error)) << error.toStdString();

    const QJsonArray rows = rowsOf(ada);
    ASSERT_EQ(rows.size(), 2) << "the live row of the person and the deleted one";
    const QJsonObject deleted = rows.at(0).toObject();
    EXPECT_EQ(deleted.value("name").toString(), "Cy (deleted)");
    const QJsonObject kept = rows.at(1).toObject();
    EXPECT_EQ(kept.value("id").toString(), "00000000-0000-4000-8000-000000000002") << "the row with the most data stays";
    EXPECT_EQ(kept.value("linkedin_connection_request").toString(), "Hello Cy");
    EXPECT_EQ(kept.value("linkedin_coldoutreach").toString(), "Cold Cy") << "an empty cell is filled from a duplicate";
    EXPECT_EQ(kept.value("outreach_status").toString(), "connection sent");
    EXPECT_EQ(kept.value("warm_connections_all").toArray(), QJsonArray{"m1"});

    const QJsonArray merged = mergedRowsOf(ada);
    ASSERT_EQ(merged.size(), 2) << "nothing of the other two rows is lost";
    QStringList setAside;
    for (const QJsonValue &row : merged) {
        EXPECT_EQ(row.toObject().value("kept_id").toString(), kept.value("id").toString());
        setAside.append(row.toObject().value("profile").toObject().value("linkedin_connection_request").toString());
    }
    setAside.sort();
    EXPECT_EQ(setAside, QStringList({"", "Hi Cy"}));
    EXPECT_EQ(rowsOf(bo).size(), 1) << "another founder's row of the person stays";
    EXPECT_EQ(store(shortlistRow("https://www.linkedin.com/in/cy"), ada).status, 409) << "the rule holds from now on";

    m_backend.stop();
    ASSERT_TRUE(m_backend.start(dataDir(), 0, &error)) << error.toStdString();
    EXPECT_EQ(rowsOf(ada).size(), 2) << "a later start changes nothing";
    EXPECT_EQ(mergedRowsOf(ada).size(), 2);
}
