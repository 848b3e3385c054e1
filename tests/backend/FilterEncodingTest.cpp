// The REST form of filters and table requests: quoting of user values, pattern literals,
// and the query items, headers and bodies each kind of request produces.
#include "platform/backend/BackendFilter.h"
#include "platform/backend/EncodedRows.h"
#include "platform/backend/TableRequestEncoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString queryValue(const BackendHttpRequest &request, const QString &name)
{
    for (const auto &[key, value] : request.query) {
        if (key == name)
            return value;
    }
    return QStringLiteral("<absent>");
}

QByteArray headerValue(const BackendHttpRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return "<absent>";
}

BackendHttpRequest encoded(const BackendQuery &query)
{
    auto result = TableRequestEncoder::encode(query.request());
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().description().toStdString());
    return result.ok() ? result.value() : BackendHttpRequest();
}

BackendQuery table(const QString &name)
{
    return BackendQuery(QPointer<BackendClient>(), name);
}

} // namespace

TEST(FilterQuoting, ReservedCharactersAreQuotedAndEscaped)
{
    const struct {
        QString value;
        QString expected;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("Zürich"), QStringLiteral("Zürich")},
        {QString(), QStringLiteral("\"\"")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("a.b"), QStringLiteral("\"a.b\"")},
        {QStringLiteral("a:b"), QStringLiteral("\"a:b\"")},
        {QStringLiteral("f(x)"), QStringLiteral("\"f(x)\"")},
        {QStringLiteral("two words"), QStringLiteral("\"two words\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \\\"hi\\\"\"")},
        {QStringLiteral("back\\slash"), QStringLiteral("\"back\\\\slash\"")},
        {QStringLiteral("{1,2}"), QStringLiteral("\"{1,2}\"")},
        {QStringLiteral("tab\there"), QStringLiteral("\"tab\there\"")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BackendFilter::quoted(c.value), c.expected) << c.value.toStdString();
}

TEST(FilterQuoting, LiteralEscapesPatternCharacters)
{
    EXPECT_EQ(BackendFilter::literal(QStringLiteral("100%")), QStringLiteral("100\\%"));
    EXPECT_EQ(BackendFilter::literal(QStringLiteral("snake_case")), QStringLiteral("snake\\_case"));
    EXPECT_EQ(BackendFilter::literal(QStringLiteral("a\\b")), QStringLiteral("a\\\\b"));
    // The protocol turns * into %, so a literal * may only match one character.
    EXPECT_EQ(BackendFilter::literal(QStringLiteral("a*b")), QStringLiteral("a_b"));
    EXPECT_EQ(BackendFilter::literal(QStringLiteral("O'Brien (VC), Inc.")), QStringLiteral("O'Brien (VC), Inc."));
}

TEST(FilterRendering, TopLevelItems)
{
    const struct {
        BackendFilter filter;
        QString name;
        QString value;
    } cases[] = {
        {BackendFilter::eq(QStringLiteral("user_id"), QStringLiteral("a,b.c")), QStringLiteral("user_id"), QStringLiteral("eq.a,b.c")},
        {BackendFilter::eq(QStringLiteral("archived"), false), QStringLiteral("archived"), QStringLiteral("eq.false")},
        {BackendFilter::gt(QStringLiteral("n"), 25), QStringLiteral("n"), QStringLiteral("gt.25")},
        {BackendFilter::eq(QStringLiteral("id"), QUuid(QStringLiteral("{6F9619FF-8B86-D011-B42D-00CF4FC964FF}"))), QStringLiteral("id"),
         QStringLiteral("eq.6f9619ff-8b86-d011-b42d-00cf4fc964ff")},
        {BackendFilter::is(QStringLiteral("short_reason"), BackendFilter::IsValue::Null).negated(), QStringLiteral("short_reason"),
         QStringLiteral("not.is.null")},
        {BackendFilter::neq(QStringLiteral("short_reason"), QString()).negated(), QStringLiteral("short_reason"), QStringLiteral("not.neq.")},
        {BackendFilter::in(QStringLiteral("id"), {QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d)")}), QStringLiteral("id"),
         QStringLiteral("in.(a,\"b,c\",\"d)\")")},
        {BackendFilter::anyOf({BackendFilter::containsText(QStringLiteral("linkedin"), QStringLiteral("jo,hn")),
                               BackendFilter::containsText(QStringLiteral("link"), QStringLiteral("jo,hn"))}),
         QStringLiteral("or"), QStringLiteral("(linkedin.ilike.\"*jo,hn*\",link.ilike.\"*jo,hn*\")")},
        {BackendFilter::allOf({BackendFilter::gte(QStringLiteral("f"), 50), BackendFilter::anyOf({BackendFilter::lt(QStringLiteral("f"), 100),
                                                                                                   BackendFilter::is(QStringLiteral("f"), BackendFilter::IsValue::Null)})}),
         QStringLiteral("and"), QStringLiteral("(f.gte.50,or(f.lt.100,f.is.null))")},
        {BackendFilter::anyOf({BackendFilter::eq(QStringLiteral("a"), 1)}).negated(), QStringLiteral("not.or"), QStringLiteral("(a.eq.1)")},
    };
    for (const auto &c : cases) {
        const auto [name, value] = c.filter.queryItem();
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(value, c.value);
    }
}

TEST(FilterRendering, HostileTextStaysOneValue)
{
    // Text that looks like filter syntax must stay inside one quoted value.
    const QString hostile = QStringLiteral("x,id.neq.0),or(name.ilike.*");
    const auto [name, value] = BackendFilter::anyOf({BackendFilter::eq(QStringLiteral("name"), hostile)}).queryItem();
    EXPECT_EQ(name, QStringLiteral("or"));
    EXPECT_EQ(value, QStringLiteral("(name.eq.\"x,id.neq.0),or(name.ilike.*\")"));
}

TEST(TableEncoding, SelectWithFiltersOrderRangeAndCount)
{
    const BackendHttpRequest request = encoded(table(QStringLiteral("matched_investors"))
                                                   .select(QStringLiteral("*, angel_investors(name, linkedin)"))
                                                   .eq(QStringLiteral("user_id"), QStringLiteral("abc"))
                                                   .order(QStringLiteral("rank"), true, TableRequest::Nulls::Last)
                                                   .order(QStringLiteral("created_at"), false)
                                                   .range(20, 39)
                                                   .exactCount());
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, QStringLiteral("/rest/v1/matched_investors"));
    EXPECT_EQ(queryValue(request, QStringLiteral("select")), QStringLiteral("*,angel_investors(name,linkedin)"));
    EXPECT_EQ(queryValue(request, QStringLiteral("user_id")), QStringLiteral("eq.abc"));
    EXPECT_EQ(queryValue(request, QStringLiteral("order")), QStringLiteral("rank.asc.nullslast,created_at.desc"));
    EXPECT_EQ(queryValue(request, QStringLiteral("offset")), QStringLiteral("20"));
    EXPECT_EQ(queryValue(request, QStringLiteral("limit")), QStringLiteral("20"));
    EXPECT_EQ(headerValue(request, "Prefer"), "count=exact");
    EXPECT_TRUE(request.body.isEmpty());
}

TEST(TableEncoding, QueryIsFullyPercentEncoded)
{
    const BackendHttpRequest request = encoded(table(QStringLiteral("angel_investors")).eq(QStringLiteral("name"), QStringLiteral("a&b=c#d?e+f %g ü")));
    const QByteArray query = request.encodedQuery();
    EXPECT_EQ(query, "select=%2A&name=eq.a%26b%3Dc%23d%3Fe%2Bf%20%25g%20%C3%BC");
    EXPECT_EQ(QUrl::fromPercentEncoding(query.split('&').at(1).split('=').mid(1).join('=')), QStringLiteral("eq.a&b=c#d?e+f %g ü"));
}

TEST(TableEncoding, SingleAsksForOneObject)
{
    const BackendHttpRequest request = encoded(table(QStringLiteral("onboarding_profiles")).select(QStringLiteral("id")).single());
    EXPECT_EQ(headerValue(request, "Accept"), "application/vnd.pgrst.object+json");
    const BackendHttpRequest many = encoded(table(QStringLiteral("onboarding_profiles")).maybeSingle());
    EXPECT_EQ(headerValue(many, "Accept"), "application/json");
}

TEST(TableEncoding, Writes)
{
    const QJsonObject row{{QStringLiteral("chat_id"), QStringLiteral("c1")}, {QStringLiteral("user_id"), QStringLiteral("u1")}};

    const BackendHttpRequest insert = encoded(table(QStringLiteral("message_drafts")).insert(row));
    EXPECT_EQ(insert.method, "POST");
    EXPECT_EQ(headerValue(insert, "Prefer"), "return=minimal");
    EXPECT_EQ(queryValue(insert, QStringLiteral("select")), QStringLiteral("<absent>"));
    EXPECT_EQ(QJsonDocument::fromJson(insert.body).object(), row);

    const BackendHttpRequest upsert = encoded(table(QStringLiteral("message_drafts")).upsert(row, QStringLiteral("chat_id, user_id")).returning());
    EXPECT_EQ(upsert.method, "POST");
    EXPECT_EQ(queryValue(upsert, QStringLiteral("on_conflict")), QStringLiteral("chat_id,user_id"));
    EXPECT_EQ(headerValue(upsert, "Prefer"), "return=representation,resolution=merge-duplicates");
    EXPECT_EQ(queryValue(upsert, QStringLiteral("select")), QStringLiteral("*"));

    const BackendHttpRequest ignore = encoded(table(QStringLiteral("message_drafts")).upsert(row, QStringLiteral("id"), true));
    EXPECT_EQ(headerValue(ignore, "Prefer"), "return=minimal,resolution=ignore-duplicates");

    const BackendHttpRequest update = encoded(table(QStringLiteral("linkedin_profiles")).update({{QStringLiteral("contacted"), true}}).eq(QStringLiteral("id"), 7));
    EXPECT_EQ(update.method, "PATCH");
    EXPECT_EQ(headerValue(update, "Prefer"), "return=representation");
    EXPECT_EQ(queryValue(update, QStringLiteral("id")), QStringLiteral("eq.7"));

    const BackendHttpRequest remove = encoded(table(QStringLiteral("message_drafts")).deleteRows().eq(QStringLiteral("id"), 7));
    EXPECT_EQ(remove.method, "DELETE");
    EXPECT_EQ(headerValue(remove, "Prefer"), "return=minimal");
}

TEST(TableEncoding, RowsWithDifferentKeysNameTheirColumns)
{
    const QJsonArray same{QJsonObject{{QStringLiteral("a"), 1}}, QJsonObject{{QStringLiteral("a"), 2}}};
    EXPECT_EQ(queryValue(encoded(table(QStringLiteral("t")).insert(same)), QStringLiteral("columns")), QStringLiteral("<absent>"));
    const QJsonArray differing{QJsonObject{{QStringLiteral("a"), 1}}, QJsonObject{{QStringLiteral("b"), 2}}};
    EXPECT_EQ(queryValue(encoded(table(QStringLiteral("t")).insert(differing)), QStringLiteral("columns")), QStringLiteral("a,b"));
}

// Rows encoded on a worker go out as they are, as many as fit in the body the caller allows, and
// a row longer than that alone, for the server to refuse.
TEST(TableEncoding, RowsEncodedBeforehandFillABodyUpToItsBytes)
{
    QList<QJsonObject> rows;
    for (int at = 0; at < 10; ++at)
        rows.append(QJsonObject{{QStringLiteral("n"), QStringLiteral("%1").arg(at, 4, 10, QLatin1Char('0'))}});
    const qsizetype row = QJsonDocument(rows.first()).toJson(QJsonDocument::Compact).size();
    const qsizetype threeRows = 1 + 3 * row + 2 + 1;
    const EncodedRows first = EncodedRows::of(rows, 0, rows.size(), threeRows);
    EXPECT_EQ(first.count, 3);
    EXPECT_EQ(first.json.size(), threeRows);
    const EncodedRows fewer = EncodedRows::of(rows, 8, rows.size(), threeRows);
    EXPECT_EQ(fewer.first, 8);
    EXPECT_EQ(fewer.count, 2) << "no further than the last row";
    EXPECT_EQ(EncodedRows::of(rows, 3, 2, threeRows).count, 2) << "no more than asked for";
    EXPECT_EQ(EncodedRows::of(rows, 0, rows.size(), row).count, 1) << "a row too long for the body goes alone";

    const BackendHttpRequest insert = encoded(table(QStringLiteral("t")).insert(first));
    EXPECT_EQ(insert.method, "POST");
    EXPECT_EQ(insert.body, first.json);
    EXPECT_EQ(headerValue(insert, "Content-Type"), "application/json");
    EXPECT_EQ(headerValue(insert, "Prefer"), "return=minimal");
    const QJsonArray sent = QJsonDocument::fromJson(insert.body).array();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(2).toObject(), rows.at(2));
}

TEST(TableEncoding, RefusesRequestsThatCannotBeSentSafely)
{
    const struct {
        const char *why;
        BackendQuery query;
    } cases[] = {
        {"update without a filter", table(QStringLiteral("t")).update({{QStringLiteral("a"), 1}})},
        {"delete without a filter", table(QStringLiteral("t")).deleteRows()},
        {"empty or-group", table(QStringLiteral("t")).anyOf({})},
        {"column that is not a name", table(QStringLiteral("t")).eq(QStringLiteral("a.b"), 1)},
        {"order column that is not a name", table(QStringLiteral("t")).order(QStringLiteral("a,b"))},
        {"table that is not a name", table(QStringLiteral("t/../u"))},
        {"conflict column that is not a name", table(QStringLiteral("t")).upsert(QJsonObject{{QStringLiteral("a"), 1}}, QStringLiteral("a;b"))},
        {"insert of nothing", table(QStringLiteral("t")).insert(QJsonArray())},
        {"negative range", table(QStringLiteral("t")).range(5, 2).offset(-1)},
    };
    for (const auto &c : cases) {
        const auto result = TableRequestEncoder::encode(c.query.request());
        ASSERT_FALSE(result.ok()) << c.why;
        EXPECT_EQ(result.error().kind, BackendError::Kind::BadRequest) << c.why;
    }
}

TEST(TableDecoding, CountAndSingleRows)
{
    EXPECT_EQ(TableRequestEncoder::countFromContentRange("0-24/573"), 573);
    EXPECT_EQ(TableRequestEncoder::countFromContentRange("*/0"), 0);
    EXPECT_EQ(TableRequestEncoder::countFromContentRange("0-24/*"), std::nullopt);
    EXPECT_EQ(TableRequestEncoder::countFromContentRange(""), std::nullopt);

    TableRequest single;
    single.table = QStringLiteral("t");
    single.cardinality = TableRequest::Cardinality::Single;
    const auto none = TableRequestEncoder::decode(single, {200, "[]", {}});
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().kind, BackendError::Kind::NotFound);
    const auto two = TableRequestEncoder::decode(single, {200, "[{\"a\":1},{\"a\":2}]", {}});
    ASSERT_FALSE(two.ok());
    EXPECT_EQ(two.error().kind, BackendError::Kind::Conflict);
    const auto one = TableRequestEncoder::decode(single, {200, "{\"a\":1}", {}});
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one.value().object().value(QStringLiteral("a")).toInt(), 1);

    const auto refusedNone = TableRequestEncoder::refineError(single, BackendError::fromHttp(406, R"({"code":"PGRST116","message":"JSON object requested, multiple (or no) rows returned","details":"The result contains 0 rows"})"));
    EXPECT_EQ(refusedNone.kind, BackendError::Kind::NotFound);
    const auto refusedMany = TableRequestEncoder::refineError(single, BackendError::fromHttp(406, R"({"code":"PGRST116","message":"JSON object requested, multiple (or no) rows returned","details":"The result contains 2 rows"})"));
    EXPECT_EQ(refusedMany.kind, BackendError::Kind::Conflict);

    TableRequest maybe = single;
    maybe.cardinality = TableRequest::Cardinality::MaybeSingle;
    const auto absent = TableRequestEncoder::decode(maybe, {200, "[]", {}});
    ASSERT_TRUE(absent.ok());
    EXPECT_TRUE(absent.value().data.isNull());

    EXPECT_FALSE(TableRequestEncoder::decode(single, {200, "{not json", {}}).ok());
    EXPECT_EQ(TableRequestEncoder::parseJson("42"), QJsonValue(42));
    EXPECT_EQ(TableRequestEncoder::parseJson(""), QJsonValue(QJsonValue::Null));
}

TEST(ErrorText, SecretsAreHidden)
{
    const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl");
    const BackendError error = BackendError::fromHttp(400, QStringLiteral(R"({"message":"bad token %1 for password hunter22","code":"x"})").arg(token).toUtf8());
    const BackendError shown = error.redacted({QStringLiteral("hunter22")});
    EXPECT_FALSE(shown.description().contains(token));
    EXPECT_FALSE(shown.description().contains(QStringLiteral("hunter22")));
    EXPECT_TRUE(shown.description().contains(QStringLiteral("bad token")));
}
