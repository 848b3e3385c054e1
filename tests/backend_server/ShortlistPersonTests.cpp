// One shortlist row per person: the key both servers and the app tell people apart by, the
// embedded backend's refusal of a second row for a person, and the stored key only the server
// writes (PersonMergeTests.cpp merges an older folder's duplicates).
#include "BackendFixture.h"

#include "ProfileKey.h"
#include "services/research/LinkedInProfileLink.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>

namespace {

// Each case is an array of a link and the key expected for it. A file that cannot be opened fails
// the expectation here and yields an empty array, which the caller has to check.
QJsonArray profileKeyCases()
{
    QFile file(QDir(testing_support::sourceDirectory()).filePath(QStringLiteral("tests/backend_server/profile_key_cases.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("cases")).toArray();
}

QJsonObject shortlistRow(const QString &link, const QJsonObject &columns = {})
{
    // The defaults go in first, so a column passed by the caller replaces the default of the same
    // name or adds a new field, as the profile_key case below does.
    QJsonObject row{{"profile_url", link}, {"name", "Ada Quill"}, {"reason", "Research done by the user"}};
    for (auto it = columns.begin(); it != columns.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

} // namespace

TEST(ProfileKeyTest, TheServersAndTheAppNameTheSamePersonForEveryForm)
{
    const QJsonArray cases = profileKeyCases();
    // Without this an empty list would run the loop zero times and the test would pass having
    // compared nothing.
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue &entry : cases) {
        const QString link = entry.toArray().at(0).toString();
        const QString key = entry.toArray().at(1).toString();
        SCOPED_TRACE(link.toStdString());
        // Both implementations are held to the key written in the file, not to each other, so a
        // mistake they share still fails.
        EXPECT_EQ(ProfileKey::of(link).toStdString(), key.toStdString());
        EXPECT_EQ(LinkedInProfileLink::keyOf(link).toStdString(), key.toStdString());
    }
}

class ShortlistPersonTest : public BackendFixture
{
protected:
    // Posts one row as the given user and hands back the raw answer, so a test can expect a
    // refusal as well as a success.
    HttpAnswer store(const QJsonObject &row, const TestUser &user) { return post(QStringLiteral("/rest/v1/linkedin_profiles"), row, &user); }

    QJsonArray rowsOf(const TestUser &user) { return get(QStringLiteral("/rest/v1/linkedin_profiles?select=*&order=created_at"), &user).rows(); }
    QJsonArray mergedRowsOf(const TestUser &user) { return get(QStringLiteral("/rest/v1/linkedin_profiles_merged?select=*&order=merged_at"), &user).rows(); }
};

// One row for cy-ray is the fixed point: repeats of it are tried as single inserts, inside a batch
// and through an update, and then the di row is archived to show when a person may be stored
// again. The steps build on each other, so the order matters.
TEST_F(ShortlistPersonTest, ASecondRowForTheSamePersonIsRefusedWhateverItsForm)
{
    const TestUser ada = signUp(QStringLiteral("ada@example.com"));
    const TestUser bo = signUp(QStringLiteral("bo@example.com"));
    ASSERT_EQ(store(shortlistRow("https://www.linkedin.com/in/cy-ray"), ada).status, 201);
    // Each form differs from the stored link in its own way: no www, capitals and a trailing
    // slash; a country host with a query; a mobile path. All must come down to the same person.
    for (const char *form : {"https://linkedin.com/in/Cy-Ray/", "https://de.linkedin.com/in/cy-ray?trk=x", "https://www.linkedin.com/mwlite/in/cy-ray"}) {
        SCOPED_TRACE(form);
        const HttpAnswer second = store(shortlistRow(QString::fromUtf8(form)), ada);
        EXPECT_EQ(second.status, 409);
        EXPECT_EQ(second.object().value("code").toString(), "23505");
    }
    // The new person comes first and the repeat second, so the count of 1 below shows that a row
    // already accepted is undone when a later one in the batch fails. The later insert of di
    // relies on that too: a leftover row would turn its 201 into a 409.
    const HttpAnswer batch = post(QStringLiteral("/rest/v1/linkedin_profiles"),
                                  QJsonArray{shortlistRow("https://www.linkedin.com/in/di"), shortlistRow("https://www.linkedin.com/in/cy-ray/")}, &ada);
    EXPECT_EQ(batch.status, 409) << "a batch with one repeat stores none of its rows";
    EXPECT_EQ(rowsOf(ada).size(), 1);

    // The same link that was refused three times for ada is accepted here, since a person is
    // unique per user and not across the whole table.
    EXPECT_EQ(store(shortlistRow("https://www.linkedin.com/in/cy-ray"), bo).status, 201) << "another founder keeps their own row";
    EXPECT_EQ(store(shortlistRow("https://www.linkedin.com/in/di"), ada).status, 201);
    // Rows stored within one tick of the clock tie on created_at: the row is found by its link.
    const QJsonArray stored = get(QStringLiteral("/rest/v1/linkedin_profiles?select=id&profile_key=eq.linkedin.com%2Fin%2Fdi"), &ada).rows();
    ASSERT_EQ(stored.size(), 1);
    const QString diId = stored.first().toObject().value("id").toString();
    // The new link has no scheme and is in capitals, so the update is refused only if the key is
    // worked out again from the link before it is compared with the cy-ray row.
    const HttpAnswer renamed = send("PATCH", QStringLiteral("/rest/v1/linkedin_profiles?id=eq.%1").arg(diId),
                                    compact(QJsonObject{{"profile_url", "linkedin.com/in/CY-RAY"}}), {}, &ada);
    EXPECT_EQ(renamed.status, 409) << "a row cannot be moved onto a person already there";

    // A deleted (archived) row leaves room for the person to come back.
    EXPECT_EQ(send("PATCH", QStringLiteral("/rest/v1/linkedin_profiles?id=eq.%1").arg(diId), compact(QJsonObject{{"archived", true}}), {}, &ada).status, 204);
    EXPECT_EQ(store(shortlistRow("https://www.linkedin.com/in/di/"), ada).status, 201);
}

// The person's key is the server's to fill: read beside the link, kept up to date when the link
// changes, refused when a client writes it, and absent for a row without a link.
TEST_F(ShortlistPersonTest, ThePersonsKeyIsStoredBesideTheLinkAndOnlyTheServerWritesIt)
{
    const TestUser ada = signUp(QStringLiteral("ada@example.com"));
    // The escapes are the UTF-8 bytes of two characters, E7 8E 8B and E8 8A B3. The key holds the
    // decoded characters, so the same name typed plainly or escaped can meet in one key.
    ASSERT_EQ(store(shortlistRow("https://www.linkedin.com/in/%E7%8E%8B%E8%8A%B3"), ada).status, 201);
    const QJsonObject stored = rowsOf(ada).first().toObject();
    EXPECT_EQ(stored.value("profile_key").toString(), QStringLiteral("linkedin.com/in/王芳"));
    // The key has slashes and non-ASCII characters, so it is escaped before it goes into the query
    // string.
    const HttpAnswer found = get(QStringLiteral("/rest/v1/linkedin_profiles?select=id&profile_key=eq.%1").arg(percent(QStringLiteral("linkedin.com/in/王芳"))), &ada);
    EXPECT_EQ(found.rows().size(), 1) << "a person is found by the key";

    // The row is addressed by id because its link and key change several times below while the id
    // stays the same.
    const QString byId = QStringLiteral("/rest/v1/linkedin_profiles?id=eq.%1").arg(stored.value("id").toString());
    EXPECT_EQ(send("PATCH", byId, compact(QJsonObject{{"profile_url", "https://www.linkedin.com/in/Li-Na"}}), {}, &ada).status, 204);
    // The capitals of Li-Na are gone from the key, which shows it was derived anew from the link
    // and did not keep the value of the first insert.
    EXPECT_EQ(rowsOf(ada).first().toObject().value("profile_key").toString(), "linkedin.com/in/li-na");
    // Another form of the same person's link: the key is unchanged, and the table's trigger, which
    // clears the key of a row whose link another tool changes, leaves this server's key alone.
    const HttpAnswer sameForm = post(QStringLiteral("/rest/v1/linkedin_profiles?on_conflict=id"),
                                     QJsonObject{{"id", stored.value("id")}, {"profile_url", "https://www.linkedin.com/in/LI-NA"}}, &ada,
                                     {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_EQ(sameForm.status, 201) << sameForm.body.toStdString();
    EXPECT_EQ(rowsOf(ada).first().toObject().value("profile_key").toString().toStdString(), "linkedin.com/in/li-na") << "upserted";
    // The same person in yet another form, this time through a plain update: upsert and update are
    // separate requests, and each has to leave the key filled.
    EXPECT_EQ(send("PATCH", byId, compact(QJsonObject{{"profile_url", "https://linkedin.com/in/li-na/?trk=x"}}), {}, &ada).status, 204);
    EXPECT_EQ(rowsOf(ada).first().toObject().value("profile_key").toString().toStdString(), "linkedin.com/in/li-na") << "updated";
    // Now the upsert names a different person, so the key has to follow the link. Together with
    // the case above this tells a key that is recomputed from one that is merely left alone.
    const HttpAnswer upserted = post(QStringLiteral("/rest/v1/linkedin_profiles?on_conflict=id"),
                                     QJsonObject{{"id", stored.value("id")}, {"profile_url", "https://www.linkedin.com/in/bo-chen"}, {"name", "Bo"}}, &ada,
                                     {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_EQ(upserted.status, 201) << upserted.body.toStdString();
    EXPECT_EQ(rowsOf(ada).first().toObject().value("profile_key").toString(), "linkedin.com/in/bo-chen");

    struct Write
    {
        const char *label;
        QByteArray method;
        QString path;
        QJsonObject body;
    };
    // The third case changes the link as well, so a valid column beside the key must not let the
    // write through. The checks after the loop depend on that: the key would no longer be bo-chen
    // if the link had been taken.
    const QList<Write> refused = {
        {"an insert naming the key", "POST", QStringLiteral("/rest/v1/linkedin_profiles"), shortlistRow("https://www.linkedin.com/in/di", {{"profile_key", "linkedin.com/in/cy"}})},
        {"an update of the key", "PATCH", byId, QJsonObject{{"profile_key", "linkedin.com/in/cy"}}},
        {"an update of the link and the key", "PATCH", byId, QJsonObject{{"profile_url", "https://www.linkedin.com/in/di"}, {"profile_key", "x"}}},
    };
    for (const Write &write : refused) {
        SCOPED_TRACE(write.label);
        const HttpAnswer answer = send(write.method, write.path, compact(write.body), {}, &ada);
        EXPECT_EQ(answer.status, 400);
        // 428C9 is PostgreSQL's code for writing a value to a generated column, so a client sees
        // the key as a column the database fills.
        EXPECT_EQ(answer.object().value("code").toString(), "428C9");
    }
    EXPECT_EQ(rowsOf(ada).size(), 1);
    EXPECT_EQ(rowsOf(ada).first().toObject().value("profile_key").toString(), "linkedin.com/in/bo-chen");

    // If rows without a link shared one key, the second insert would come back as 409 like any
    // other repeat.
    for (int copy = 0; copy < 2; ++copy)
        EXPECT_EQ(store(shortlistRow(QString()), ada).status, 201) << "two rows without a link are two people";
    const QJsonArray linkless = get(QStringLiteral("/rest/v1/linkedin_profiles?select=profile_key&profile_url=eq."), &ada).rows();
    ASSERT_EQ(linkless.size(), 2);
    // isNull is true only for an explicit null. A field left out of the answer would be undefined
    // and fail here, so the column has to be present and empty.
    EXPECT_TRUE(linkless.at(0).toObject().value("profile_key").isNull());
}
