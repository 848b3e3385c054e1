// Reads and writes through /rest/v1: select, filters, order, paging, counts, single objects,
// inserts, upserts, updates, deletes, embedding and remote procedures.
#include "BackendFixture.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QJsonArray>
#include <QSet>
#include <QUuid>

namespace {

// The name also ends the link, so two rows made with the same name and type, such as the twins
// below, are equal in every cell given here.
QJsonObject investor(const QString &name, const QString &type = QStringLiteral("Individual/Angel"))
{
    return QJsonObject{{"name", name}, {"link", "https://directory.example/" + name}, {"investor_type", type}};
}

// Keeps the order of the answer, so comparing the result with a list checks the sorting as well as
// the content. A row without a name gives an empty entry and is not skipped.
QStringList names(const QJsonArray &rows)
{
    QStringList out;
    for (const QJsonValue &row : rows)
        out.append(row.toObject().value("name").toString());
    return out;
}

} // namespace

// Gives each test one signed-in user. The tests pass it with their requests, and pass nullptr or a
// second user where access itself is in question.
class RestTest : public BackendFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before its signUp() is used on the next line.
        BackendFixture::SetUp();
        user = signUp(QStringLiteral("reader@example.com"));
    }

    TestUser user;
};

// Reads one set of 25 investors in several ways and checks the rows together with the
// Content-Range header, which carries the range returned and, when asked for, the total.
TEST_F(RestTest, SelectOrdersPagesAndCounts)
{
    QList<QJsonObject> rows;
    // The number is padded to two digits so that sorting by text follows the numbers; unpadded,
    // "Investor 10" would come before "Investor 2". Odd numbers are investment partners and even
    // ones angels.
    for (int i = 0; i < 25; ++i)
        rows.append(investor(QStringLiteral("Investor %1").arg(i, 2, 10, QLatin1Char('0')), i % 2 ? "Investment Partner" : "Individual/Angel"));
    addInvestors(rows);

    // Sorted downwards the names run from 24 to 00. Skipping five drops 24 to 20, and the next
    // five are 19 to 15. The status is 206 because these are only part of the 25 rows counted.
    const HttpAnswer page = get("/rest/v1/angel_investors?select=name,investor_type&order=name.desc&limit=5&offset=5", &user,
                                {{"Prefer", "count=exact"}});
    EXPECT_EQ(page.status, 206);
    EXPECT_EQ(page.header("Content-Range"), "5-9/25");
    EXPECT_EQ(names(page.rows()), QStringList({"Investor 19", "Investor 18", "Investor 17", "Investor 16", "Investor 15"}));
    // QJsonObject gives its keys in sorted order, so this checks which columns came back, not the
    // order in which they were selected.
    EXPECT_EQ(page.rows().first().toObject().keys(), QStringList({"investor_type", "name"}));

    // Both ends of the range are included, so 0-2 means three rows. No count was asked for, and a
    // star stands in place of the total.
    const HttpAnswer ranged = get("/rest/v1/angel_investors?select=name&order=name.asc", &user, {{"Range", "0-2"}});
    EXPECT_EQ(names(ranged.rows()), QStringList({"Investor 00", "Investor 01", "Investor 02"}));
    EXPECT_EQ(ranged.header("Content-Range"), "0-2/*");

    // Of the names before "Investor 06" only the odd ones are partners: 01, 03 and 05. All three
    // matches fit in the answer, so the status is 200 here although a count was asked for.
    const HttpAnswer filtered = get("/rest/v1/angel_investors?select=name&investor_type=eq.Investment%20Partner&name=lt.Investor%2006", &user,
                                    {{"Prefer", "count=exact"}});
    EXPECT_EQ(names(filtered.rows()), QStringList({"Investor 01", "Investor 03", "Investor 05"}));
    EXPECT_EQ(filtered.status, 200);
    EXPECT_EQ(filtered.header("Content-Range"), "0-2/3");

    // With no rows there is no first or last position to give, so the range itself becomes a star
    // and the total is 0.
    const HttpAnswer none = get("/rest/v1/angel_investors?select=name&name=eq.nobody", &user, {{"Prefer", "count=exact"}});
    EXPECT_EQ(none.header("Content-Range"), "*/0");
    EXPECT_EQ(none.rows().size(), 0);

    const HttpAnswer unknown = get("/rest/v1/angel_investors?select=name,secret_column", &user);
    EXPECT_EQ(unknown.status, 400);
    // 42703 is PostgreSQL's code for an undefined column, which a client of the hosted service
    // would look for.
    EXPECT_EQ(unknown.object().value("code").toString(), "42703");
    // An unknown column is a bad request wherever it is named, in the order or as a filter, while
    // an unknown table is not found.
    EXPECT_EQ(get("/rest/v1/angel_investors?order=nope.asc", &user).status, 400);
    EXPECT_EQ(get("/rest/v1/angel_investors?nope=eq.1", &user).status, 400);
    EXPECT_EQ(get("/rest/v1/no_such_table", &user).status, 404);
}

// Uses five rows more than the cap. The answer stops at 1000 while the counted total still says
// 1005, and a limit of 5000 in the request does not raise the cap.
TEST_F(RestTest, RowCapIsAThousand)
{
    QList<QJsonObject> rows;
    for (int i = 0; i < 1005; ++i)
        rows.append(investor(QStringLiteral("Capped %1").arg(i)));
    addInvestors(rows);
    const HttpAnswer all = get("/rest/v1/angel_investors?select=id", &user, {{"Prefer", "count=exact"}});
    EXPECT_EQ(all.rows().size(), 1000);
    EXPECT_EQ(all.header("Content-Range"), "0-999/1005");
    EXPECT_EQ(get("/rest/v1/angel_investors?select=id&limit=5000", &user).rows().size(), 1000);
}

// PostgreSQL ranks null above every value, so a row without funding comes last going up and first
// going down, unless the order says otherwise. SQLite does the reverse by default, which is why
// this needs a test. B is the row without funding.
TEST_F(RestTest, NullOrderingFollowsPostgres)
{
    addInvestors({QJsonObject{{"name", "A"}, {"link", "l"}, {"funding_numeric", 5.0}},
                  QJsonObject{{"name", "B"}, {"link", "l"}},
                  QJsonObject{{"name", "C"}, {"link", "l"}, {"funding_numeric", 7.0}}});
    EXPECT_EQ(names(get("/rest/v1/angel_investors?select=name&order=funding_numeric.asc", &user).rows()), QStringList({"A", "C", "B"}));
    EXPECT_EQ(names(get("/rest/v1/angel_investors?select=name&order=funding_numeric.desc", &user).rows()), QStringList({"B", "C", "A"}));
    EXPECT_EQ(names(get("/rest/v1/angel_investors?select=name&order=funding_numeric.desc.nullslast", &user).rows()), QStringList({"C", "A", "B"}));
}

// This Accept header asks for a bare object in place of an array. That only works for exactly one
// row, so none and two are both answered with 406. PGRST116 is the code PostgREST uses for this.
TEST_F(RestTest, SingleObjectNeedsExactlyOneRow)
{
    addInvestors({investor("Only One"), investor("Twin"), investor("Twin")});
    const Headers single{{"Accept", "application/vnd.pgrst.object+json"}};
    const HttpAnswer one = get("/rest/v1/angel_investors?select=name&name=eq.Only%20One", &user, single);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.object().value("name").toString(), "Only One");
    const HttpAnswer zero = get("/rest/v1/angel_investors?select=name&name=eq.Nobody", &user, single);
    EXPECT_EQ(zero.status, 406);
    EXPECT_EQ(zero.object().value("code").toString(), "PGRST116");
    EXPECT_EQ(get("/rest/v1/angel_investors?select=name&name=eq.Twin", &user, single).status, 406);
}

// Follows one small table through all the kinds of write. Steps 1, 2 and 3 are created, 2 and 3
// are changed, then 1 and 3 are deleted, so each check depends on the writes before it.
TEST_F(RestTest, InsertUpdateDeleteAndRepresentation)
{
    const Headers representation{{"Prefer", "return=representation"}};
    const HttpAnswer one = post("/rest/v1/outreach_sequences", QJsonObject{{"sequence_order", 1}, {"message_title", "Hello"}}, &user, representation);
    ASSERT_EQ(one.status, 201) << one.body.toStdString();
    const QJsonObject created = one.rows().first().toObject();
    EXPECT_EQ(created.value("user_id").toString(), user.id) << "an insert without user_id gets the caller's";
    EXPECT_FALSE(created.value("id").toString().isEmpty());
    EXPECT_TRUE(created.value("created_at").toString().endsWith("+00:00"));

    // Without a Prefer header the rows are written but not sent back, so the body is empty.
    const HttpAnswer many = post("/rest/v1/outreach_sequences",
                                 QJsonArray{QJsonObject{{"sequence_order", 2}, {"message_title", "Follow up"}},
                                            QJsonObject{{"sequence_order", 3}, {"message_title", "Last"}}},
                                 &user);
    EXPECT_EQ(many.status, 201);
    EXPECT_TRUE(many.body.isEmpty());
    // The second object lacks the title the first one has. Rows of one insert must have the same
    // keys, and the single row left at the end shows that step 4 was not written either.
    const HttpAnswer mismatched = post("/rest/v1/outreach_sequences",
                                       QJsonArray{QJsonObject{{"sequence_order", 4}, {"message_title", "x"}}, QJsonObject{{"sequence_order", 5}}}, &user);
    EXPECT_EQ(mismatched.status, 400);
    EXPECT_EQ(post("/rest/v1/outreach_sequences", QJsonObject{{"message_title", "no order"}}, &user).status, 400) << "sequence_order is required";
    EXPECT_EQ(post("/rest/v1/outreach_sequences", QJsonObject{{"sequence_order", "two"}, {"message_title", "x"}}, &user).status, 400);

    // The filter picks steps 2 and 3. The select list shapes only the rows sent back and has no
    // say in which columns are written.
    const HttpAnswer patched = send("PATCH", "/rest/v1/outreach_sequences?sequence_order=gte.2&select=sequence_order,message_title",
                                    compact(QJsonObject{{"delay_days", 4}, {"message_title", "Changed"}}), representation, &user);
    EXPECT_EQ(patched.status, 200);
    EXPECT_EQ(patched.rows().size(), 2);
    EXPECT_EQ(patched.rows().first().toObject().value("message_title").toString(), "Changed");
    // A change without the rows asked back is answered with 204 and no body.
    EXPECT_EQ(send("PATCH", "/rest/v1/outreach_sequences?sequence_order=eq.1", compact(QJsonObject{{"delay_days", 1}}), {}, &user).status, 204);

    const HttpAnswer deleted = send("DELETE", "/rest/v1/outreach_sequences?sequence_order=in.(1,3)", {}, representation, &user);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.rows().size(), 2);
    // Only step 2 is left, still with the delay of 4 it was given by the first change. The later
    // change to step 1 did not touch it.
    const HttpAnswer left = get("/rest/v1/outreach_sequences?select=sequence_order,delay_days", &user);
    ASSERT_EQ(left.rows().size(), 1);
    EXPECT_EQ(left.rows().first().toObject().value("sequence_order").toInt(), 2);
    EXPECT_EQ(left.rows().first().toObject().value("delay_days").toInt(), 4);
}

// Sends a second row for the same user and investor in three ways: plainly, which is refused; with
// duplicates ignored, which leaves the first row alone; and with duplicates merged, which
// overwrites it.
TEST_F(RestTest, UpsertOnConflictMergesIgnoresOrRefuses)
{
    addInvestors({investor("Match Me")});
    const QString investorId = get("/rest/v1/angel_investors?select=id", &user).rows().first().toObject().value("id").toString();
    // The id is sent in capitals on purpose. If it were stored so, the second row's small letters
    // would not count as the same investor and no conflict would arise.
    const QJsonObject first{{"investor_id", investorId.toUpper()}, {"similarity_score", 0.5}, {"reasoning", "first"}};
    ASSERT_EQ(post("/rest/v1/matched_investors", first, &user).status, 201);
    EXPECT_EQ(get("/rest/v1/matched_investors?select=investor_id", &user).rows().first().toObject().value("investor_id").toString(), investorId)
        << "uuid values are stored in lower case";

    const QJsonObject again{{"investor_id", investorId}, {"similarity_score", 0.9}, {"reasoning", "second"}};
    const HttpAnswer duplicate = post("/rest/v1/matched_investors", again, &user);
    EXPECT_EQ(duplicate.status, 409);
    // 23505 is PostgreSQL's code for a unique violation.
    EXPECT_EQ(duplicate.object().value("code").toString(), "23505");

    const HttpAnswer ignored = post("/rest/v1/matched_investors?on_conflict=user_id,investor_id", again, &user,
                                    {{"Prefer", "return=representation,resolution=ignore-duplicates"}});
    EXPECT_EQ(ignored.status, 201);
    // The status is that of a successful insert, but the row that was passed over is not among
    // those returned.
    EXPECT_EQ(ignored.rows().size(), 0);

    // There is a space after the comma in the header this time, and the second preference must
    // still be recognised.
    const HttpAnswer merged = post("/rest/v1/matched_investors?on_conflict=user_id,investor_id", again, &user,
                                   {{"Prefer", "return=representation, resolution=merge-duplicates"}});
    ASSERT_EQ(merged.status, 201) << merged.body.toStdString();
    // The id in the filter is in capitals while the stored one is not, so a match shows that
    // filter values are brought to the same form.
    const HttpAnswer rows = get("/rest/v1/matched_investors?select=similarity_score,reasoning&investor_id=eq." + investorId.toUpper(), &user);
    ASSERT_EQ(rows.rows().size(), 1);
    EXPECT_EQ(rows.rows().first().toObject().value("reasoning").toString(), "second");
    EXPECT_DOUBLE_EQ(rows.rows().first().toObject().value("similarity_score").toDouble(), 0.9);

    // Conflicts can only be settled on columns that identify a row, and the reasoning text does
    // not, so the request is refused.
    EXPECT_EQ(post("/rest/v1/matched_investors?on_conflict=reasoning", again, &user, {{"Prefer", "resolution=merge-duplicates"}}).status, 400);
}

TEST_F(RestTest, ColumnListsMayBeQuotedAndSpaced)
{
    addInvestors({investor("Listed")});
    const QString investorId = get("/rest/v1/angel_investors?select=id", &user).rows().first().toObject().value("id").toString();
    // Only the listed columns are written; the body's other keys are left out.
    const QJsonObject first{{"investor_id", investorId}, {"similarity_score", 0.4}, {"reasoning", "left out"}};
    // Decoded, the list reads "investor_id", similarity_score, with quotes around the first name
    // and a space before the second. Neither may become part of a column name.
    const HttpAnswer inserted = post("/rest/v1/matched_investors?columns=%22investor_id%22,%20similarity_score", first, &user);
    ASSERT_EQ(inserted.status, 201) << inserted.body.toStdString();
    const QJsonObject again{{"investor_id", investorId}, {"similarity_score", 0.8}};
    const HttpAnswer merged = post("/rest/v1/matched_investors?on_conflict=%22user_id%22,%20investor_id", again, &user,
                                   {{"Prefer", "resolution=merge-duplicates"}});
    ASSERT_EQ(merged.status, 201) << merged.body.toStdString();
    const HttpAnswer rows = get("/rest/v1/matched_investors?select=similarity_score,reasoning", &user);
    ASSERT_EQ(rows.rows().size(), 1);
    // The text was in the first body but not in its column list, and the merge did not name it, so
    // it was never written.
    EXPECT_TRUE(rows.rows().first().toObject().value("reasoning").isNull());
    EXPECT_DOUBLE_EQ(rows.rows().first().toObject().value("similarity_score").toDouble(), 0.8);
}

// The select list names the other table with its columns in brackets, and each row then carries
// the linked investor as a nested object. The space before that name has to be accepted as well.
TEST_F(RestTest, EmbedsTheLinkedInvestor)
{
    addInvestors({QJsonObject{{"name", "Embedded Ek"}, {"link", "l"}, {"linkedin", "https://www.linkedin.com/in/ek"}}});
    const QString investorId = get("/rest/v1/angel_investors?select=id", &user).rows().first().toObject().value("id").toString();
    ASSERT_EQ(post("/rest/v1/matched_investors", QJsonObject{{"investor_id", investorId}, {"similarity_score", 0.7}}, &user).status, 201);
    const HttpAnswer answer = get("/rest/v1/matched_investors?select=similarity_score,%20angel_investors(name,linkedin)", &user);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const QJsonObject embedded = answer.rows().first().toObject().value("angel_investors").toObject();
    EXPECT_EQ(embedded.value("name").toString(), "Embedded Ek");
    EXPECT_EQ(embedded.value("linkedin").toString(), "https://www.linkedin.com/in/ek");
    // A table with no link to the matches cannot be embedded, even though it exists.
    EXPECT_EQ(get("/rest/v1/matched_investors?select=*,linkedin_profiles(*)", &user).status, 400);
}

// The daily count is kept in the onboarding profile, so both users get one before the first call.
// The procedure answers with the bare new number, here 1, 2 and 3.
TEST_F(RestTest, RemoteProcedures)
{
    const TestUser other = signUp(QStringLiteral("other@example.com"));
    ASSERT_EQ(post("/rest/v1/onboarding_profiles", QJsonObject{{"first_name", "Me"}}, &user).status, 201);
    ASSERT_EQ(post("/rest/v1/onboarding_profiles", QJsonObject{{"first_name", "Them"}}, &other).status, 201);
    for (int expected = 1; expected <= 3; ++expected) {
        // The id argument names the other user: the count still goes to the caller.
        const HttpAnswer answer = post("/rest/v1/rpc/increment_daily_researched_count", QJsonObject{{"p_user_id", other.id}}, &user);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body.toInt(), expected);
    }
    const auto count = [&](const TestUser &who) {
        return get("/rest/v1/onboarding_profiles?select=investors_researched_today", &who).rows().first().toObject().value("investors_researched_today").toInt();
    };
    // The count is read again after this GET and is still 3, so the refused call did not add to
    // it.
    const HttpAnswer read = get("/rest/v1/rpc/increment_daily_researched_count", &user);
    EXPECT_EQ(read.status, 405) << "a GET never writes";
    EXPECT_EQ(count(user), 3);
    EXPECT_EQ(count(other), 0);
    // A null user sends the request without a session, and the id in the body does not stand in
    // for one.
    EXPECT_EQ(post("/rest/v1/rpc/increment_daily_researched_count", QJsonObject{{"p_user_id", user.id}}, nullptr).status, 401);

    // Each is called twice, since the second call finds the index already made and must succeed
    // all the same.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(post("/rest/v1/rpc/create_name_index_if_not_exists", QJsonObject{}, &user).status, 204);
        EXPECT_EQ(post("/rest/v1/rpc/create_relevant_experiences_index_if_not_exists", QJsonObject{}, &user).status, 204);
    }
    EXPECT_EQ(post("/rest/v1/rpc/drop_everything", QJsonObject{}, &user).status, 404);
}

// save_founder_edits writes a founder's changed steps, removed steps and changed columns in one
// transaction: all of it, or, when any part is refused, none of it.
TEST_F(RestTest, AFoundersSaveIsWrittenWholeOrNotAtAll)
{
    const TestUser other = signUp(QStringLiteral("saver-other@example.com"));
    ASSERT_EQ(post("/rest/v1/onboarding_profiles", QJsonObject{{"first_name", "Me"}}, &user).status, 201);
    ASSERT_EQ(post("/rest/v1/onboarding_profiles", QJsonObject{{"first_name", "Them"}}, &other).status, 201);
    const auto addStep = [this](const TestUser &who, int order, const char *title) {
        const HttpAnswer added = post("/rest/v1/outreach_sequences", QJsonObject{{"sequence_order", order}, {"message_title", title}}, &who,
                                      {{"Prefer", "return=representation"}});
        return added.rows().first().toObject().value("id").toString();
    };
    // The founder starts with two steps, one to be changed and one to be removed, and the other
    // founder with one. The refusals below must leave all three as they are.
    const QString kept = addStep(user, 0, "Opener");
    const QString removed = addStep(user, 1, "Follow-up");
    const QString foreign = addStep(other, 0, "Theirs");
    // The client chooses the id of a new step. It is in capitals to go through the same handling
    // of letter case as other ids.
    const QString added = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The title is a JSON value rather than text so that one of the refusals can pass null for it.
    const auto step = [](const QString &id, int order, const QJsonValue &title) {
        return QJsonObject{{"id", id}, {"sequence_order", order}, {"message_title", title}, {"message_blocks", "[]"}, {"delay_days", 3}};
    };
    const auto titles = [this](const TestUser &who) {
        QStringList found;
        for (const QJsonValue &row : get("/rest/v1/outreach_sequences?select=message_title&order=sequence_order.asc", &who).rows())
            found.append(row.toObject().value("message_title").toString());
        return found;
    };
    const auto company = [this](const TestUser &who) {
        return get("/rest/v1/onboarding_profiles?select=company_name", &who).rows().first().toObject().value("company_name").toString();
    };
    // The step is the founder's own, but the row names the other founder as its owner, which must
    // be refused just as a foreign step id is.
    QJsonObject namedForOther = step(kept, 0, "Changed");
    namedForOther.insert("user_id", other.id);

    struct Refusal
    {
        const char *label;
        QJsonObject body;
        int status;
    };
    const QJsonObject renamed{{"company_name", "Taken"}};
    // Every body also carries a company name that would be valid alone, so a save written in part
    // would show up as "Taken". Reaching for another founder's data is answered with 403, and a
    // body that does not fit the columns or the expected shape with 400.
    const QList<Refusal> refusals{
        {"another founder's step id", {{"p_profile", renamed}, {"p_steps", QJsonArray{step(kept, 0, "Changed"), step(foreign, 0, "Taken")}}}, 403},
        {"a step named for another founder", {{"p_profile", renamed}, {"p_steps", QJsonArray{namedForOther}}}, 403},
        {"a step without a title", {{"p_profile", renamed}, {"p_steps", QJsonArray{step(kept, 0, "Changed"), step(added, 1, QJsonValue())}}}, 400},
        {"the row's owner", {{"p_profile", QJsonObject{{"company_name", "Taken"}, {"user_id", other.id}}}}, 403},
        {"an unknown column", {{"p_profile", QJsonObject{{"company_name", "Taken"}, {"no_such_column", 1}}}}, 400},
        {"a removal that is no id", {{"p_profile", renamed}, {"p_deleted_step_ids", QJsonArray{removed, 7}}}, 400},
        {"steps that are no list", {{"p_profile", renamed}, {"p_steps", "everything"}}, 400},
    };
    // Everything is read again after each refusal, so a partial write is reported under the label
    // of the request that caused it.
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.label);
        const HttpAnswer answer = post("/rest/v1/rpc/save_founder_edits", refusal.body, &user);
        EXPECT_EQ(answer.status, refusal.status) << answer.body.toStdString();
        EXPECT_EQ(titles(user), (QStringList{"Opener", "Follow-up"})) << "nothing of the save is written";
        EXPECT_EQ(titles(other), QStringList{"Theirs"});
        // No company was ever set, and a null column reads as an empty string here.
        EXPECT_EQ(company(user), QString());
        EXPECT_EQ(company(other), QString());
    }

    // Does all three kinds of change at once. The kept step's id is in capitals and must still
    // find the existing row, and the new step takes position 1, which the removed step held, so
    // two titles remain in order.
    const QJsonObject whole{{"p_profile", QJsonObject{{"company_name", "Orbit Farms"}, {"days_inbox_to_process", 30}}},
                            {"p_steps", QJsonArray{step(kept.toUpper(), 0, "Warm opener"), step(added, 1, "New step")}},
                            {"p_deleted_step_ids", QJsonArray{removed}}};
    const HttpAnswer saved = post("/rest/v1/rpc/save_founder_edits", whole, &user);
    ASSERT_EQ(saved.status, 204) << saved.body.toStdString();
    EXPECT_EQ(titles(user), (QStringList{"Warm opener", "New step"}));
    EXPECT_EQ(company(user), QStringLiteral("Orbit Farms"));
    EXPECT_EQ(get("/rest/v1/onboarding_profiles?select=days_inbox_to_process", &user).rows().first().toObject().value("days_inbox_to_process").toInt(), 30);
    EXPECT_EQ(titles(other), QStringList{"Theirs"});
    EXPECT_EQ(post("/rest/v1/rpc/save_founder_edits", whole, nullptr).status, 401);
}

// The title alone is 6 MiB, or 6291456 characters. The body is otherwise a valid step, so its size
// is the only reason to refuse it, and the second request checks that nothing was stored.
TEST_F(RestTest, OversizeBodyIsRefused)
{
    const QByteArray huge = "{\"message_title\":\"" + QByteArray(6 * 1024 * 1024, 'x') + "\",\"sequence_order\":1}";
    EXPECT_EQ(send("POST", "/rest/v1/outreach_sequences", huge, {}, &user).status, 413);
    EXPECT_EQ(get("/rest/v1/outreach_sequences", &user).rows().size(), 0);
}

// Asks for the same total before and after each write, so a total remembered from the first
// request would be caught.
TEST_F(RestTest, CountsFollowWritesFromAnyConnection)
{
    addInvestors({investor("Counted One")});
    const auto total = [&](const QString &path) {
        return get(path, &user, {{"Prefer", "count=exact"}}).header("Content-Range");
    };
    // Finds "count" in either column, whatever its case. The names here match through "Counted",
    // and the type "Individual/Angel" does not, so each investor added raises the total by one.
    const QString search = "/rest/v1/angel_investors?select=name&or=" + percent("(name.ilike.*count*,investor_type.ilike.*count*)");
    EXPECT_EQ(total(search), "0-0/1");
    addInvestors({investor("Counted Two")});
    EXPECT_EQ(total(search), "0-1/2") << "a write by another connection is seen";

    EXPECT_EQ(total("/rest/v1/outreach_sequences?select=id"), "*/0");
    ASSERT_EQ(post("/rest/v1/outreach_sequences", QJsonObject{{"sequence_order", 1}, {"message_title", "t"}}, &user).status, 201);
    EXPECT_EQ(total("/rest/v1/outreach_sequences?select=id"), "0-0/1") << "a write through the server is seen";
    // This user has no steps and sends the very request that gave the first user a total of 1, so
    // the answer has to depend on who is asking.
    const TestUser other = signUp(QStringLiteral("counter@example.com"));
    EXPECT_EQ(get("/rest/v1/outreach_sequences?select=id", &other, {{"Prefer", "count=exact"}}).header("Content-Range"), "*/0")
        << "counts are never shared between users";
}

// Starts a backend twice on one folder. The total is 2000 both times, so the second start finds
// the directory in place and does not add it again.
TEST(EmbeddedBackendStart, FreshFolderGetsTheDemoDirectoryOnce)
{
    QTemporaryDir dir;
    for (int start = 0; start < 2; ++start) {
        // Made inside the loop, so the first backend is gone before the second opens the same
        // folder.
        EmbeddedBackend backend;
        QString error;
        // Port 0 lets the system choose a free one, so the address has to be taken from url()
        // after the start.
        ASSERT_TRUE(backend.start(dir.path(), 0, &error)) << error.toStdString();
        EXPECT_EQ(backend.url().host(), "127.0.0.1");
        QNetworkAccessManager network;
        QNetworkRequest signUp(QUrl(backend.url().toString() + "/auth/v1/signup"));
        signUp.setRawHeader("apikey", backend.anonKey().toLatin1());
        signUp.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkRequest count(QUrl(backend.url().toString() + "/rest/v1/angel_investors?select=id&limit=1"));
        count.setRawHeader("apikey", backend.anonKey().toLatin1());
        count.setRawHeader("Prefer", "count=exact");
        // Runs an event loop until the reply has finished. deleteLater() takes effect only once
        // events run again, so the caller can still read the returned reply, provided it does so
        // before the next wait.
        const auto wait = [](QNetworkReply *reply) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            reply->deleteLater();
            return reply;
        };
        // Accounts stay in the folder between the two starts, so each start signs up with an
        // address of its own.
        const QByteArray body = QStringLiteral(R"({"email":"demo%1@example.com","password":"demo-password"})").arg(start).toUtf8();
        const QByteArray session = wait(network.post(signUp, body))->readAll();
        count.setRawHeader("Authorization", "Bearer " + QJsonDocument::fromJson(session).object().value("access_token").toString().toLatin1());
        // One row is asked for, hence 0-0, while the count still covers the whole directory.
        EXPECT_EQ(wait(network.get(count))->rawHeader("Content-Range"), "0-0/2000") << "start " << start;
    }
}

// JSON can spell half of a surrogate pair as an escape, but such a half is no character and has no
// valid UTF-8 form. The server must refuse the request rather than store something altered.
TEST_F(RestTest, LoneSurrogatesAreRefusedAndPairsStoredWhole)
{
    // Covers a high half inside text, a low half alone, a half in a key and one inside an array of
    // rows, so checking only the values of a single object would not be enough.
    const QList<QPair<const char *, QByteArray>> refused = {
        {"insert value", R"({"sequence_order":1,"message_title":"a\ud800b"})"},
        {"low half alone", R"({"sequence_order":1,"message_title":"\udc00"})"},
        {"key", R"({"sequence_order":1,"message_title":"x","\ud800":1})"},
        {"in an array", R"([{"sequence_order":1,"message_title":"\ud83d"}])"},
    };
    for (const auto &[label, body] : refused) {
        const HttpAnswer answer = send("POST", "/rest/v1/outreach_sequences", body, {}, &user);
        EXPECT_EQ(answer.status, 400) << label << ": " << answer.body.toStdString();
    }
    // The same rule holds outside the tables: here the half is nested in the data sent along with
    // a sign-up.
    const HttpAnswer signUp = send("POST", "/auth/v1/signup",
                                   R"({"email":"half@example.com","password":"secret-pass","data":{"name":"\ud800"}})");
    EXPECT_EQ(signUp.status, 400) << signUp.body.toStdString();
    EXPECT_EQ(get("/rest/v1/outreach_sequences", &user).rows().size(), 0);

    const HttpAnswer pair = send("POST", "/rest/v1/outreach_sequences", R"({"sequence_order":1,"message_title":"\ud83d\ude00"})",
                                 {{"Prefer", "return=representation"}}, &user);
    ASSERT_EQ(pair.status, 201) << pair.body.toStdString();
    // The two escapes together name U+1F600, one character of four bytes in UTF-8, and it must
    // come back as exactly that.
    EXPECT_EQ(pair.rows().first().toObject().value("message_title").toString(), QString::fromUtf8("\xF0\x9F\x98\x80"));
}
