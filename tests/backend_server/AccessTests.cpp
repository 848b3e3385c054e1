// Row-level rules and hostile filter values: users touch only their own rows, investors are
// read-only, and quoted, wildcard and SQL-looking values match exactly what they should.
#include "BackendFixture.h"

#include <QSet>

namespace {

// Gathers the names as a set, so row order and repeated names don't affect a comparison and the
// queries need no order parameter. A row without a name would count as an empty string.
QSet<QString> nameSet(const QJsonArray &rows)
{
    QSet<QString> out;
    for (const QJsonValue &row : rows)
        out.insert(row.toObject().value("name").toString());
    return out;
}

} // namespace

// Each test gets a fresh pair of signed-up users, so one can try what belongs to the other.
class AccessTest : public BackendFixture
{
protected:
    void SetUp() override
    {
        // This override replaces the base one, so the base setup has to be called by hand, before
        // the sign-ups.
        BackendFixture::SetUp();
        alice = signUp(QStringLiteral("alice@example.com"));
        bob = signUp(QStringLiteral("bob@example.com"));
    }

    TestUser alice;
    TestUser bob;
};

TEST_F(AccessTest, UsersCannotReadOrChangeEachOthersRows)
{
    // No user_id is sent; the last check of this test shows the row ends up with alice's. The
    // Prefer header brings the stored row back, which is where its id comes from.
    const HttpAnswer created = post("/rest/v1/user_feedback", QJsonObject{{"feedback_text", "alice's note"}}, &alice,
                                    {{"Prefer", "return=representation"}});
    ASSERT_EQ(created.status, 201);
    const QString rowId = created.rows().first().toObject().value("id").toString();

    // Another user's rows are filtered out silently: bob gets an empty list, not an error, and
    // naming alice's id in the filter doesn't widen what he sees.
    EXPECT_EQ(get("/rest/v1/user_feedback", &bob).rows().size(), 0);
    EXPECT_EQ(get("/rest/v1/user_feedback?user_id=eq." + alice.id, &bob).rows().size(), 0);

    // Asking for the representation gives the zero meaning: had a row been changed, it would be in
    // the answer. Without the header an empty body would prove nothing.
    const HttpAnswer update = send("PATCH", "/rest/v1/user_feedback?id=eq." + rowId, compact(QJsonObject{{"feedback_text", "bob was here"}}),
                                   {{"Prefer", "return=representation"}}, &bob);
    EXPECT_EQ(update.rows().size(), 0);
    const HttpAnswer remove = send("DELETE", "/rest/v1/user_feedback?id=eq." + rowId, {}, {{"Prefer", "return=representation"}}, &bob);
    EXPECT_EQ(remove.rows().size(), 0);

    // Here the row to be written is itself judged, so the answer is a refusal with 42501,
    // PostgreSQL's code for insufficient privilege, rather than an empty result.
    const HttpAnswer forged = post("/rest/v1/user_feedback", QJsonObject{{"feedback_text", "as alice"}, {"user_id", alice.id}}, &bob);
    EXPECT_EQ(forged.status, 403);
    EXPECT_EQ(forged.object().value("code").toString(), "42501");
    // Alice may change this row, but not give it away: the owner after the change is checked too.
    const HttpAnswer moved = send("PATCH", "/rest/v1/user_feedback?id=eq." + rowId, compact(QJsonObject{{"user_id", bob.id}}), {}, &alice);
    EXPECT_EQ(moved.status, 403);
    // With merge-duplicates, an insert whose id exists becomes an update, so this would reach
    // alice's row through the insert path.
    const HttpAnswer upsertOver = post("/rest/v1/user_feedback", QJsonObject{{"id", rowId}, {"feedback_text", "taken over"}}, &bob,
                                       {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_EQ(upsertOver.status, 403);
    EXPECT_EQ(post("/rest/v1/user_feedback", QJsonObject{{"feedback_text", "mine"}, {"user_id", bob.id.toUpper()}}, &bob).status, 201)
        << "naming oneself in either case is fine";

    // Read back as alice, after all the attempts: text and owner are unchanged, and bob's own note
    // is not among her rows.
    const QJsonArray aliceRows = get("/rest/v1/user_feedback?select=feedback_text,user_id", &alice).rows();
    ASSERT_EQ(aliceRows.size(), 1);
    EXPECT_EQ(aliceRows.first().toObject().value("feedback_text").toString(), "alice's note");
    EXPECT_EQ(aliceRows.first().toObject().value("user_id").toString(), alice.id);
}

TEST_F(AccessTest, InvestorsAreReadOnlyAndHiddenFromAnonymousCallers)
{
    addInvestors({QJsonObject{{"name", "Visible"}, {"link", "l"}}});
    // The signed-in read that follows finds one row, so this zero comes from hiding it and not
    // from an empty table.
    EXPECT_EQ(get("/rest/v1/angel_investors", nullptr).rows().size(), 0);
    EXPECT_EQ(get("/rest/v1/angel_investors", &alice).rows().size(), 1);
    EXPECT_EQ(post("/rest/v1/angel_investors", QJsonObject{{"name", "Injected"}, {"link", "l"}}, &alice).status, 403);
    // Unlike the feedback rows, where a foreign row simply isn't matched, a change to this table
    // is refused outright, although alice can see the row.
    EXPECT_EQ(send("PATCH", "/rest/v1/angel_investors?name=eq.Visible", compact(QJsonObject{{"name", "x"}}), {}, &alice).status, 403);
    EXPECT_EQ(send("DELETE", "/rest/v1/angel_investors?name=eq.Visible", {}, {}, &alice).status, 403);
    // A caller without a session gets 401, while a signed-in one who lacks the right gets 403.
    EXPECT_EQ(post("/rest/v1/user_feedback", QJsonObject{{"feedback_text", "anon"}}, nullptr).status, 401);
    EXPECT_EQ(get("/rest/v1/angel_investors?name=eq.Visible", &alice).rows().size(), 1);
}

TEST_F(AccessTest, HostileValuesMatchExactlyAndChangeNothing)
{
    // Most names carry a character that means something in a filter, a pattern or SQL. The two
    // spellings of one name differ only in case, to tell like from ilike.
    const QStringList hostile = {
        "O'Brien, Kay", "Paren (Ltd).", "Quote \"Q\" Ek", "Back\\slash", "100% Angel", "Star*Fund", "Under_Score",
        "x'; DROP TABLE angel_investors; --", "Ünal Çelik", "ünal çelik", "Plain",
    };
    QList<QJsonObject> rows;
    for (const QString &name : hostile)
        rows.append(QJsonObject{{"name", name}, {"link", "l"}});
    addInvestors(rows);

    struct Case
    {
        const char *label;
        QString query;
        QSet<QString> expected;
    };
    // Backslashes pass through two layers: "Back\\\\slash" in C++ sends two, and the pattern reads
    // them as one literal backslash. Separate parameters must all hold: P* finds Paren (Ltd). and
    // Plain, and not.in then drops Plain. For not.or, every name but Under_Score contains an a or
    // a q in some case, so it alone remains.
    const QList<Case> cases = {
        {"eq with comma and quote", "name=eq." + percent("O'Brien, Kay"), {"O'Brien, Kay"}},
        {"eq with sql fragment", "name=eq." + percent("x'; DROP TABLE angel_investors; --"), {"x'; DROP TABLE angel_investors; --"}},
        {"eq is case-sensitive", "name=eq." + percent("plain"), {}},
        {"ilike folds non-ascii", "name=ilike." + percent("*ÜNAL*"), {"Ünal Çelik", "ünal çelik"}},
        {"like is case-sensitive", "name=like." + percent("ü*"), {"ünal çelik"}},
        {"escaped percent is literal", "name=ilike." + percent("*0\\%*"), {"100% Angel"}},
        {"escaped underscore is literal", "name=like." + percent("*r\\_S*"), {"Under_Score"}},
        {"unescaped underscore is a wildcard", "name=like." + percent("Under_Scor_"), {"Under_Score"}},
        {"backslash matched", "name=like." + percent("Back\\\\slash"), {"Back\\slash"}},
        {"in with quoted members", "name=in." + percent("(\"O'Brien, Kay\",\"Paren (Ltd).\",\"Quote \\\"Q\\\" Ek\")"),
         {"O'Brien, Kay", "Paren (Ltd).", "Quote \"Q\" Ek"}},
        {"in with a backslash", "name=in." + percent("(\"Back\\\\slash\",Plain)"), {"Back\\slash", "Plain"}},
        {"not.in", "name=not.in." + percent("(Plain,\"Star*Fund\")") + "&name=like." + percent("P*"), {"Paren (Ltd)."}},
        {"or with quoted values", "or=" + percent("(name.eq.\"Paren (Ltd).\",name.ilike.\"*star*\")"), {"Paren (Ltd).", "Star*Fund"}},
        {"or with sql in quotes", "or=" + percent("(name.eq.\"x'; DROP TABLE angel_investors; --\",name.eq.Plain)"),
         {"x'; DROP TABLE angel_investors; --", "Plain"}},
        {"nested and inside or", "or=" + percent("(and(name.ilike.*e*,name.ilike.*k*),name.eq.Plain)"),
         {"O'Brien, Kay", "Quote \"Q\" Ek", "Ünal Çelik", "ünal çelik", "Plain"}},
        {"one needle over several columns", "or=" + percent("(name.ilike.*ÜNAL*,link.ilike.*ÜNAL*,investor_type.ilike.*ÜNAL*)"),
         {"Ünal Çelik", "ünal çelik"}},
        {"a needle with a quote", "or=" + percent("(name.ilike.\"*'b*\",link.ilike.\"*'b*\")"), {"O'Brien, Kay"}},
        {"not.or", "not.or=" + percent("(name.ilike.*a*,name.ilike.*q*)"), {"Under_Score"}},
    };
    for (const Case &test : cases) {
        const HttpAnswer answer = get("/rest/v1/angel_investors?select=name&" + test.query, &alice);
        // The status is checked as well because one case expects no names, which a failed request
        // could also seem to give.
        EXPECT_EQ(answer.status, 200) << test.label << ": " << answer.body.toStdString();
        EXPECT_EQ(nameSet(answer.rows()), test.expected) << test.label << ": " << answer.body.toStdString();
    }
    // An unclosed quote and an unknown operator must be errors; a filter that was skipped instead
    // would return every row.
    EXPECT_EQ(get("/rest/v1/angel_investors?select=name&or=" + percent("(name.eq.\"unterminated)"), &alice).status, 400);
    EXPECT_EQ(get("/rest/v1/angel_investors?select=name&name=drop.x", &alice).status, 400);
    // Equal to the number of names stored, so the SQL-looking values were only compared, never
    // run.
    EXPECT_EQ(get("/rest/v1/angel_investors?select=name", &alice).rows().size(), hostile.size()) << "nothing changed";
}

TEST_F(AccessTest, UuidFiltersAcceptEitherCase)
{
    ASSERT_EQ(post("/rest/v1/onboarding_profiles", QJsonObject{{"first_name", "Case"}}, &alice).status, 201);
    // The id is matched as a UUID value and not as text, both alone and inside an in list.
    EXPECT_EQ(get("/rest/v1/onboarding_profiles?user_id=eq." + alice.id.toUpper(), &alice).rows().size(), 1);
    EXPECT_EQ(get("/rest/v1/onboarding_profiles?user_id=in.(" + alice.id.toUpper() + ")", &alice).rows().size(), 1);
    // A malformed id is an error with 22P02, PostgreSQL's code for an invalid text representation,
    // not a filter that matches nothing.
    const HttpAnswer bad = get("/rest/v1/onboarding_profiles?user_id=eq.not-a-uuid", &alice);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.object().value("code").toString(), "22P02");
}
