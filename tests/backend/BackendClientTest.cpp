// The client against the embedded backend: every verb's main path, sessions and their
// refresh, what one user may not do to another's rows and files, and hostile values.
#include "EmbeddedBackendFixture.h"

#include "platform/Clock.h"
#include "support/TestProfileTables.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// The least a message_drafts row needs in these tests. user_id is left out on purpose: the server
// fills in the signed-in user, which TableVerbs checks on the rows it gets back.
QJsonObject draft(const QString &chatId, const QString &text)
{
    return {{QStringLiteral("chat_id"), chatId}, {QStringLiteral("draft_text"), text}, {QStringLiteral("created_by"), QStringLiteral("User")}};
}

// Unwraps the two layers around an answer: an empty optional means the call did not finish in the
// time runTask gave it, a result that is not ok means it was refused or failed. Either one records
// a test failure without stopping the test, and the caller goes on with a default T.
template<typename T>
T valueOf(const std::optional<BackendResult<T>> &result)
{
    EXPECT_TRUE(result.has_value()) << "the call did not finish";
    if (!result)
        return T();
    EXPECT_TRUE(result->ok()) << result->error().description().toStdString();
    return result->ok() ? result->value() : T();
}

// The mirror image of valueOf: here a success is the test failure. It is also called as a
// statement of its own, where a refusal is required but its kind is left open.
template<typename T>
BackendError errorOf(const std::optional<BackendResult<T>> &result)
{
    EXPECT_TRUE(result.has_value()) << "the call did not finish";
    if (!result)
        return {};
    EXPECT_FALSE(result->ok()) << "the call succeeded";
    return result->ok() ? BackendError() : result->error();
}

QJsonArray rowsOf(const std::optional<BackendResult<QueryResponse>> &result)
{
    return valueOf(result).rows();
}

// A column that is missing or holds no string gives an empty string, so the list keeps one entry
// per row and comparing it also checks the number of rows.
QStringList texts(const QJsonArray &rows, const QString &column)
{
    QStringList values;
    for (const QJsonValue &row : rows)
        values.append(row.toObject().value(column).toString());
    return values;
}

// A signed token with its payload (the middle part) replaced.
QString withPayload(const QString &token, const QJsonObject &payload)
{
    // A signed token is header, payload and signature, joined by dots, each in base64url without
    // padding. Header and signature stay as they were, so the signature no longer fits the new
    // payload. The token must have at least two parts, as the second is replaced without a check.
    QStringList parts = token.split(QLatin1Char('.'));
    parts[1] = QString::fromLatin1(QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return parts.join(QLatin1Char('.'));
}

QJsonObject payloadOf(const QString &token)
{
    // Sections count from 0, so 1 is the payload. The padding left out of the token does not
    // trouble fromBase64.
    return QJsonDocument::fromJson(QByteArray::fromBase64(token.section(QLatin1Char('.'), 1, 1).toLatin1(), QByteArray::Base64UrlEncoding)).object();
}

// What the client's session file holds once its session ended: this machine's device proofs
// alone, no token of the session.
QStringList keptAfterTheSession(const BackendClient &client)
{
    // An unreadable file gives an empty list, which differs from the one key the callers expect,
    // so a file that has vanished fails their check instead of passing as one without tokens.
    QFile file(client.sessionFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().keys();
}

} // namespace

class BackendClientTest : public EmbeddedBackendFixture
{
};

// Follows one account from sign-up through a password change to sign-out. Each step builds on the
// state the one before it left behind, so the order of the calls matters.
TEST_F(BackendClientTest, AccountLifecycle)
{
    const QString email = unique(QStringLiteral("life")) + QStringLiteral("@example.com");
    const QString first = QStringLiteral("first secret 1");
    const QString second = QStringLiteral("second secret 2");
    auto client = newClient();

    const SignUpResult signedUp = valueOf(runTask(client->signUp(email, first)));
    ASSERT_TRUE(signedUp.session);
    EXPECT_EQ(signedUp.user.email, email);
    EXPECT_EQ(client->storedSession()->user.id, signedUp.user.id);

    // A wrong password has to be told apart from a connection failure, and the error text must not
    // repeat what was typed.
    const BackendError wrong = errorOf(runTask(client->signIn(email, QStringLiteral("not it"))));
    EXPECT_NE(wrong.kind, BackendError::Kind::Network);
    EXPECT_FALSE(wrong.description().isEmpty());
    EXPECT_FALSE(wrong.description().contains(QStringLiteral("not it")));

    EXPECT_EQ(valueOf(runTask(client->signIn(email, first))).user.email, email);
    EXPECT_EQ(valueOf(runTask(client->user())).id, signedUp.user.id);
    // updateUser takes the new password. From here on the first one has to be refused, and the
    // sign-in with the second gives the tokens that are tried again after the sign-out.
    EXPECT_EQ(valueOf(runTask(client->updateUser(second))).email, email);
    errorOf(runTask(client->signIn(email, first)));
    const Session current = valueOf(runTask(client->signIn(email, second)));

    QFile file(client->sessionFilePath());
    // The file holds session tokens, so no permission bit for group or others may be set. The two
    // passwords must not appear in it at all, neither the current one nor the one it replaced.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    EXPECT_FALSE(stored.contains(first.toUtf8()));
    EXPECT_FALSE(stored.contains(second.toUtf8()));

    EXPECT_TRUE(runTask(client->requestPasswordRecovery(email))->ok());

    EXPECT_TRUE(runTask(client->signOut())->ok());
    EXPECT_FALSE(client->storedSession());
    EXPECT_EQ(keptAfterTheSession(*client), QStringList{"device_proofs"}) << "no token of the session is kept, this machine's proof is";
    EXPECT_EQ(errorOf(runTask(client->currentSession())).kind, BackendError::Kind::Unauthorized);
    // The signed-out tokens no longer open a session.
    EXPECT_EQ(errorOf(runTask(client->setSession(current.accessToken, current.refreshToken))).kind, BackendError::Kind::Unauthorized);
}

TEST_F(BackendClientTest, ExpiringAccessTokenIsRefreshedAndTheOldRefreshTokenSpent)
{
    // Inside the client's refresh margin but far from the server's own expiry, so the refresh
    // happens however slowly the machine runs.
    backend().setAccessTokenLifetime(BackendClient::refreshMarginSecs / 2);
    // Signing in comes after the lifetime is set, since a token carries the expiry it was issued
    // with.
    auto client = signedInClient();
    const Session before = *client->storedSession();

    // What is inserted does not matter. Before sending, the client sees that the access token has
    // at most half its refresh margin left and trades the refresh token for a new pair, so the
    // stored session differs afterwards.
    valueOf(runTask(client->from(QStringLiteral("message_drafts")).insert(draft(unique(QStringLiteral("c")), QStringLiteral("x"))).execute()));
    const Session after = *client->storedSession();
    EXPECT_NE(after.refreshToken, before.refreshToken);

    // The new refresh token has to reach the file as well. Were the old one left there, a client
    // that loaded the file later would start with a token that is already spent.
    QFile file(client->sessionFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(after.refreshToken.toUtf8()));

    // A spent refresh token opens nothing.
    auto other = newClient();
    // An exp of 1 is one second into 1970, so the access token counts as expired and the client
    // has to turn to the refresh token, the one under test. With an access token still in date,
    // the spent refresh token might not be tried at all.
    const QString expiredAccess = withPayload(before.accessToken, QJsonObject{{QStringLiteral("exp"), 1}});
    errorOf(runTask(other->setSession(expiredAccess, before.refreshToken)));
    EXPECT_FALSE(other->storedSession());
}

TEST_F(BackendClientTest, TamperedAndExpiredTokensAreRefused)
{
    auto owner = signedInClient();
    auto victim = signedInClient();
    const Session session = *owner->storedSession();
    const QString victimId = victim->storedSession()->user.id;

    QString badSignature = session.accessToken;
    // The last character but one is changed, because the very last may carry bits that decode to
    // nothing: 32 bytes take 43 characters, which is 258 bits for 256. Picking B where an A
    // already stands makes sure that the token really changes.
    badSignature[badSignature.size() - 2] = badSignature[badSignature.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // sub is the claim that names the token's user. The payload now names the victim while the
    // signature was made for the owner's payload, so a server that reads claims without verifying
    // would open the victim's session.
    QJsonObject claims = payloadOf(session.accessToken);
    claims.insert(QStringLiteral("sub"), victimId);
    const QString otherUser = withPayload(session.accessToken, claims);

    for (const QString &token : {badSignature, otherUser}) {
        auto intruder = newClient();
        // The refresh token sent along is genuine and unspent. The refusal therefore has to come
        // from the access token, and a renewal must not cover up the forgery.
        EXPECT_EQ(errorOf(runTask(intruder->setSession(token, session.refreshToken))).kind, BackendError::Kind::Unauthorized);
        EXPECT_FALSE(intruder->storedSession());
    }

    // A token that the server already counts as expired, sent while the client's clock
    // still thinks it valid.
    backend().setAccessTokenLifetime(0);
    auto late = signedInClient();
    // The lifetime stays 0, so a renewal would only bring another token that is already over, and
    // the request ends as Unauthorized.
    // ARefusedAccessTokenOfALiveSessionIsRenewedAndTheRequestGoesAgain raises the lifetime after
    // its sign-in and sees the same kind of request succeed.
    Clock::setFixedNow(QDateTime::currentDateTimeUtc().addDays(-1));
    const BackendError expired = errorOf(runTask(late->from(QStringLiteral("message_drafts")).select().execute()));
    EXPECT_EQ(expired.kind, BackendError::Kind::Unauthorized);
    // Neither the error text nor the log may carry a token or the key. Reading storedSession here
    // relies on the client still holding a session after the refusal.
    EXPECT_FALSE(expired.description().contains(late->storedSession()->accessToken));
    EXPECT_FALSE(logMentions(late->storedSession()->accessToken));
    EXPECT_FALSE(logMentions(session.accessToken));
    EXPECT_FALSE(logMentions(backend().anonKey()));
}

TEST_F(BackendClientTest, TableVerbs)
{
    auto client = signedInClient();
    const QString chat = unique(QStringLiteral("chat"));
    QJsonArray rows;
    for (int i = 0; i < 5; ++i)
        rows.append(draft(chat + QString::number(i), QStringLiteral("text %1").arg(i)));
    // returning asks for the inserted rows back. None of them was sent with a user_id, so the one
    // found here was filled in by the server.
    const QJsonArray inserted = rowsOf(runTask(client->from(QStringLiteral("message_drafts")).insert(rows).returning().execute()));
    ASSERT_EQ(inserted.size(), 5);
    EXPECT_EQ(inserted.first().toObject().value(QStringLiteral("user_id")).toString(), client->storedSession()->user.id);

    // The five chats sorted downwards are 4, 3, 2, 1, 0. The range counts from 0 and includes both
    // ends, so 1 to 2 leaves chats 3 and 2. The exact count ignores the range and stays 5. The
    // chat id goes through literal so that only the final * acts as a wildcard.
    const auto page = runTask(client->from(QStringLiteral("message_drafts"))
                                  .select(QStringLiteral("chat_id, draft_text"))
                                  .like(QStringLiteral("chat_id"), BackendFilter::literal(chat) + QLatin1Char('*'))
                                  .order(QStringLiteral("chat_id"), false)
                                  .range(1, 2)
                                  .exactCount()
                                  .execute());
    EXPECT_EQ(texts(valueOf(page).rows(), QStringLiteral("chat_id")), (QStringList{chat + QStringLiteral("3"), chat + QStringLiteral("2")}));
    EXPECT_EQ(valueOf(page).count, 5);
    EXPECT_FALSE(valueOf(page).rows().first().toObject().contains(QStringLiteral("id")));

    // An update hands back the changed rows without a call to returning; the check below depends
    // on that.
    const QJsonArray updated = rowsOf(runTask(client->from(QStringLiteral("message_drafts"))
                                                  .update({{QStringLiteral("draft_text"), QStringLiteral("changed")}})
                                                  .in(QStringLiteral("chat_id"), {chat + QStringLiteral("0"), chat + QStringLiteral("1")})
                                                  .execute()));
    EXPECT_EQ(texts(updated, QStringLiteral("draft_text")), (QStringList{QStringLiteral("changed"), QStringLiteral("changed")}));

    // Upsert on the (chat_id, user_id) key merges into the existing row.
    valueOf(runTask(client->from(QStringLiteral("message_drafts")).upsert(draft(chat + QStringLiteral("0"), QStringLiteral("merged")), QStringLiteral("chat_id, user_id")).execute()));
    // The extra true leaves an existing row as it is. Chat 1 therefore keeps "changed" from the
    // update above, while chat 0, upserted without it, goes from "changed" to "merged".
    valueOf(runTask(client->from(QStringLiteral("message_drafts")).upsert(draft(chat + QStringLiteral("1"), QStringLiteral("ignored")), QStringLiteral("chat_id, user_id"), true).execute()));
    const QJsonObject merged = valueOf(runTask(client->from(QStringLiteral("message_drafts")).select().eq(QStringLiteral("chat_id"), chat + QStringLiteral("0")).single().execute())).object();
    EXPECT_EQ(merged.value(QStringLiteral("draft_text")).toString(), QStringLiteral("merged"));
    const QJsonObject kept = valueOf(runTask(client->from(QStringLiteral("message_drafts")).select().eq(QStringLiteral("chat_id"), chat + QStringLiteral("1")).single().execute())).object();
    EXPECT_EQ(kept.value(QStringLiteral("draft_text")).toString(), QStringLiteral("changed"));

    // A plain insert on the same key is a conflict.
    EXPECT_EQ(errorOf(runTask(client->from(QStringLiteral("message_drafts")).insert(draft(chat + QStringLiteral("0"), QStringLiteral("dup"))).execute())).kind,
              BackendError::Kind::Conflict);

    // Single with no row and with two rows; maybeSingle with none.
    const BackendError none = errorOf(runTask(client->from(QStringLiteral("message_drafts")).select().eq(QStringLiteral("chat_id"), QStringLiteral("no such chat")).single().execute()));
    EXPECT_EQ(none.kind, BackendError::Kind::NotFound);
    // Chats 3 and 4 both have to exist for this, so it must run before the delete below removes
    // chat 4.
    const BackendError two = errorOf(runTask(client->from(QStringLiteral("message_drafts")).select().in(QStringLiteral("chat_id"), {chat + QStringLiteral("3"), chat + QStringLiteral("4")}).single().execute()));
    EXPECT_EQ(two.kind, BackendError::Kind::Conflict);
    // For maybeSingle no match is a success with null data, where single makes the same case
    // NotFound.
    const QueryResponse absent = valueOf(runTask(client->from(QStringLiteral("message_drafts")).select().eq(QStringLiteral("chat_id"), QStringLiteral("no such chat")).maybeSingle().execute()));
    EXPECT_TRUE(absent.data.isNull());

    const QJsonArray deleted = rowsOf(runTask(client->from(QStringLiteral("message_drafts")).deleteRows().eq(QStringLiteral("chat_id"), chat + QStringLiteral("4")).returning().execute()));
    EXPECT_EQ(deleted.size(), 1);
    // Five rows less the deleted one. A count of 4 also shows that the two upserts and the refused
    // insert added no rows.
    const auto remaining = runTask(client->from(QStringLiteral("message_drafts")).select(QStringLiteral("id")).like(QStringLiteral("chat_id"), BackendFilter::literal(chat) + QLatin1Char('*')).exactCount().execute());
    EXPECT_EQ(valueOf(remaining).count, 4);
}

TEST_F(BackendClientTest, SelectAllPagesPastTheRowCap)
{
    auto client = signedInClient();
    const QString name = unique(QStringLiteral("paging"));
    // Three batches of 800 number the rows 0 to 2399 without a gap: the last one is 2 * 800 + 799.
    // The total is more than twice the cap of 1000 and no multiple of it, so reading everything
    // takes several pages and the last one is not full.
    for (int batch = 0; batch < 3; ++batch) {
        QJsonArray rows;
        for (int i = 0; i < 800; ++i)
            rows.append(QJsonObject{{QStringLiteral("action_type"), name}, {QStringLiteral("action_name"), QStringLiteral("paged")}, {QStringLiteral("step_number"), batch * 800 + i}});
        valueOf(runTask(client->from(QStringLiteral("user_actions")).insert(rows).execute()));
    }
    // A plain execute is cut at 1000 rows and still counts as a success. Nothing in the rows says
    // that more exist, which is why code that needs them all has to use selectAll.
    const QJsonArray capped = rowsOf(runTask(client->from(QStringLiteral("user_actions")).select(QStringLiteral("step_number")).eq(QStringLiteral("action_type"), name).execute()));
    EXPECT_EQ(capped.size(), 1000);

    // Ordering by a column without duplicates keeps the pages in step. Without a fixed order a row
    // could turn up on two pages or on none.
    const QJsonArray all = valueOf(runTask(client->from(QStringLiteral("user_actions")).select(QStringLiteral("step_number")).eq(QStringLiteral("action_type"), name).order(QStringLiteral("step_number")).selectAll()));
    ASSERT_EQ(all.size(), 2400);
    // With numbers equal to positions, a lost, repeated or misplaced row shows at the first index
    // it touches, and ASSERT stops there instead of reporting every row after it.
    for (int i = 0; i < all.size(); ++i)
        ASSERT_EQ(all.at(i).toObject().value(QStringLiteral("step_number")).toInt(), i);
}

TEST_F(BackendClientTest, RemoteProcedures)
{
    auto client = signedInClient();
    const QString userId = client->storedSession()->user.id;
    EXPECT_TRUE(valueOf(runTask(client->rpc(QStringLiteral("create_name_index_if_not_exists")))).isNull());
    // This user has no onboarding_profiles row yet, so there is nothing to count up and the answer
    // is null, not an error. Once the row is inserted below, the same call gives 1 and then 2.
    EXPECT_TRUE(valueOf(runTask(TestProfileTables::rpc(client.get(), QStringLiteral("increment_daily_researched_count"), {{QStringLiteral("p_user_id"), userId}}))).isNull());

    valueOf(runTask(TestProfileTables::from(client.get(), QStringLiteral("onboarding_profiles")).insert(QJsonObject{{QStringLiteral("first_name"), QStringLiteral("Ada")}}).execute()));
    EXPECT_EQ(valueOf(runTask(TestProfileTables::rpc(client.get(), QStringLiteral("increment_daily_researched_count"), {{QStringLiteral("p_user_id"), userId}}))).toInt(), 1);
    EXPECT_EQ(valueOf(runTask(TestProfileTables::rpc(client.get(), QStringLiteral("increment_daily_researched_count"), {{QStringLiteral("p_user_id"), userId}}))).toInt(), 2);

    // The semicolon cannot be part of a plain procedure name, so the call has to come back as a
    // bad request.
    EXPECT_EQ(errorOf(runTask(client->rpc(QStringLiteral("drop_everything;")))).kind, BackendError::Kind::BadRequest);
}

TEST_F(BackendClientTest, StorageMainPath)
{
    auto client = signedInClient();
    const QString folder = client->storedSession()->user.id;
    // Files live under a folder named after the user's id; OneUserCannotTouchAnothersRowsOrFiles
    // shows what happens outside one's own. The space and the parentheses make the path one that
    // has to survive encoding on every call.
    const QString path = folder + QStringLiteral("/My Deck (final).pdf");
    BackendStorage storage = client->storage();

    // The flag in the upload options decides about overwriting. The second upload leaves it at its
    // default and meets a conflict; the third sets it to true and replaces the content, as the
    // download then confirms.
    valueOf(runTask(storage.upload(QStringLiteral("pitch-decks"), path, "first", {QStringLiteral("application/pdf"), false, QStringLiteral("3600")})));
    EXPECT_EQ(errorOf(runTask(storage.upload(QStringLiteral("pitch-decks"), path, "again"))).kind, BackendError::Kind::Conflict);
    valueOf(runTask(storage.upload(QStringLiteral("pitch-decks"), path, "second", {QStringLiteral("application/pdf"), true, {}})));
    EXPECT_EQ(valueOf(runTask(storage.download(QStringLiteral("pitch-decks"), path))), QByteArray("second"));

    const QJsonArray listed = valueOf(runTask(storage.list(QStringLiteral("pitch-decks"), folder)));
    // The listing names the file relative to the folder asked for, without the user id in front.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("My Deck (final).pdf"));

    EXPECT_EQ(valueOf(runTask(storage.remove(QStringLiteral("pitch-decks"), {path}))).size(), 1);
    EXPECT_EQ(errorOf(runTask(storage.download(QStringLiteral("pitch-decks"), path))).kind, BackendError::Kind::NotFound);

    // The address is only put together, so there is no task to run. The space becomes %20 while
    // the slash inside the path stays a separator.
    EXPECT_EQ(storage.publicUrl(QStringLiteral("investor-profile-pictures"), QStringLiteral("a b/p.jpg")).toString(QUrl::FullyEncoded),
              backend().url().toString() + QStringLiteral("/storage/v1/object/public/investor-profile-pictures/a%20b/p.jpg"));
    // A step upwards at the start, one in the middle, a leading slash and an empty segment. The
    // second is the sly one: it begins in the user's own folder, yet would resolve to another.
    for (const QString &bad : {QStringLiteral("../x"), folder + QStringLiteral("/../other/x"), QStringLiteral("/abs"), folder + QStringLiteral("//x")})
        EXPECT_EQ(errorOf(runTask(storage.upload(QStringLiteral("pitch-decks"), bad, "x"))).kind, BackendError::Kind::BadRequest) << bad.toStdString();
}

TEST_F(BackendClientTest, OneUserCannotTouchAnothersRowsOrFiles)
{
    auto alice = signedInClient();
    auto mallory = signedInClient();
    const QString aliceId = alice->storedSession()->user.id;
    const QString chat = unique(QStringLiteral("private"));
    const QJsonObject row = rowsOf(runTask(alice->from(QStringLiteral("message_drafts")).insert(draft(chat, QStringLiteral("secret plan"))).returning().execute())).first().toObject();
    const QString rowId = row.value(QStringLiteral("id")).toString();
    valueOf(runTask(alice->storage().upload(QStringLiteral("pitch-decks"), aliceId + QStringLiteral("/deck.pdf"), "alice's deck")));

    // Rows of other users are filtered out rather than refused, so the read succeeds and finds
    // nothing, whether it asks by row id or by owner.
    EXPECT_TRUE(rowsOf(runTask(mallory->from(QStringLiteral("message_drafts")).select().eq(QStringLiteral("id"), rowId).execute())).isEmpty());
    EXPECT_TRUE(rowsOf(runTask(mallory->from(QStringLiteral("message_drafts")).select().eq(QStringLiteral("user_id"), aliceId).execute())).isEmpty());
    const auto update = runTask(mallory->from(QStringLiteral("message_drafts")).update({{QStringLiteral("draft_text"), QStringLiteral("owned")}}).eq(QStringLiteral("id"), rowId).execute());
    // A refusal and a success that touched no row are both acceptable here, as for the delete
    // below. Whether the row was really left alone is settled by reading it as Alice at the end.
    if (update && update->ok()) {
        EXPECT_TRUE(update->value().rows().isEmpty());
    }
    const auto removal = runTask(mallory->from(QStringLiteral("message_drafts")).deleteRows().eq(QStringLiteral("id"), rowId).returning().execute());
    if (removal && removal->ok()) {
        EXPECT_TRUE(removal->value().rows().isEmpty());
    }
    // draft leaves the owner to the server; naming Alice explicitly tests that a given owner is
    // checked against the signed-in user.
    QJsonObject forged = draft(unique(QStringLiteral("forged")), QStringLiteral("forged"));
    forged.insert(QStringLiteral("user_id"), aliceId);
    EXPECT_EQ(errorOf(runTask(mallory->from(QStringLiteral("message_drafts")).insert(forged).execute())).kind, BackendError::Kind::Forbidden);
    QJsonObject takeover = draft(chat, QStringLiteral("taken over"));
    takeover.insert(QStringLiteral("id"), rowId);
    // Merging on id aims at Alice's existing row, where the insert above tried to add a new one.
    // Only the refusal is required, not its kind.
    errorOf(runTask(mallory->from(QStringLiteral("message_drafts")).upsert(takeover, QStringLiteral("id")).execute()));

    EXPECT_EQ(errorOf(runTask(mallory->storage().download(QStringLiteral("pitch-decks"), aliceId + QStringLiteral("/deck.pdf")))).kind, BackendError::Kind::Forbidden);
    // Overwriting is switched on, so the file already being there cannot be the reason for the
    // refusal.
    EXPECT_EQ(errorOf(runTask(mallory->storage().upload(QStringLiteral("pitch-decks"), aliceId + QStringLiteral("/deck.pdf"), "evil", {{}, true, {}}))).kind,
              BackendError::Kind::Forbidden);
    EXPECT_EQ(errorOf(runTask(mallory->storage().remove(QStringLiteral("pitch-decks"), {aliceId + QStringLiteral("/deck.pdf")}))).kind, BackendError::Kind::Forbidden);
    // Listing behaves like a table read: another user's folder looks empty, while touching a file
    // in it by name is forbidden.
    EXPECT_TRUE(valueOf(runTask(mallory->storage().list(QStringLiteral("pitch-decks"), aliceId))).isEmpty());

    // Alice's row and file are as she left them.
    const QJsonObject after = valueOf(runTask(alice->from(QStringLiteral("message_drafts")).select().eq(QStringLiteral("id"), rowId).single().execute())).object();
    EXPECT_EQ(after.value(QStringLiteral("draft_text")).toString(), QStringLiteral("secret plan"));
    EXPECT_EQ(after.value(QStringLiteral("chat_id")).toString(), chat);
    EXPECT_EQ(valueOf(runTask(alice->storage().download(QStringLiteral("pitch-decks"), aliceId + QStringLiteral("/deck.pdf")))), QByteArray("alice's deck"));

    // Signed out, nothing of hers is readable either.
    auto anonymous = newClient();
    const auto anonymousRead = runTask(anonymous->from(QStringLiteral("message_drafts")).select().eq(QStringLiteral("id"), rowId).execute());
    ASSERT_TRUE(anonymousRead);
    if (anonymousRead->ok()) {
        EXPECT_TRUE(anonymousRead->value().rows().isEmpty());
    }
}

TEST_F(BackendClientTest, HostileValuesMatchOnlyThemselves)
{
    auto client = signedInClient();
    // Each value means something to a layer it passes through: separators and quotes of the filter
    // syntax, wildcards of a text match, SQL, reserved characters of an address. Text beyond
    // ASCII, the word null, outer spaces and an empty text come on top.
    const QStringList hostile = {
        QStringLiteral(","), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("."), QStringLiteral("\""), QStringLiteral("\\"),
        QStringLiteral("%"), QStringLiteral("*"), QStringLiteral("_"), QStringLiteral("'"), QStringLiteral("a,b.c:d"),
        QStringLiteral("x) or (1=1"), QStringLiteral("'; DROP TABLE message_drafts; --"), QStringLiteral("1 OR 1=1"),
        QStringLiteral("or(id.neq.0)"), QStringLiteral("Zürich – 東京 🚀"), QStringLiteral("null"), QStringLiteral("  spaced  "),
        QStringLiteral("%_*\\\""), QStringLiteral("a+b&c=d#e?f"), QString(),
    };
    const QString prefix = unique(QStringLiteral("hostile"));
    QJsonArray rows;
    // The index keeps the chat ids apart, since chat_id and user_id together must be unique, and
    // the shared prefix lets the queries pick out this test's rows. The plain row is one that an
    // exact match on a hostile value must not find.
    for (int i = 0; i < hostile.size(); ++i)
        rows.append(draft(prefix + QString::number(i), hostile.at(i)));
    rows.append(draft(prefix + QStringLiteral("plain"), QStringLiteral("plain text")));
    valueOf(runTask(client->from(QStringLiteral("message_drafts")).insert(rows).execute()));

    // Builds a fresh query for each use, so no filter of one check carries over into the next.
    const auto mine = [&] { return client->from(QStringLiteral("message_drafts")).select(QStringLiteral("draft_text")).like(QStringLiteral("chat_id"), BackendFilter::literal(prefix) + QLatin1Char('*')); };
    for (const QString &value : hostile) {
        const std::string label = value.toStdString();
        // The value goes through three ways of asking for an exact match: a filter of its own, a
        // list and an or-group. Each has to find one row and no other; the "absent" entries match
        // nothing and are there to make a real list and a real group.
        EXPECT_EQ(texts(rowsOf(runTask(mine().eq(QStringLiteral("draft_text"), value).execute())), QStringLiteral("draft_text")), QStringList{value}) << label;
        EXPECT_EQ(texts(rowsOf(runTask(mine().in(QStringLiteral("draft_text"), {value, QStringLiteral("absent")}).execute())), QStringLiteral("draft_text")), QStringList{value}) << label;
        EXPECT_EQ(texts(rowsOf(runTask(mine().anyOf({BackendFilter::eq(QStringLiteral("draft_text"), value), BackendFilter::eq(QStringLiteral("chat_id"), QStringLiteral("absent"))}).execute())),
                        QStringLiteral("draft_text")),
                  QStringList{value})
            << label;
        // Every text contains the empty one, so a contains-text search for it would tell nothing.
        if (value.isEmpty())
            continue;
        // Contains-text: every stored text that holds the value, ignoring case; a * in the
        // value may stand for any one character, as the protocol allows no literal *.
        QString expectedPattern = QRegularExpression::escape(value);
        // escape has turned * into \*, which now becomes a dot. For the value * the pattern is a
        // single dot, so each stored text except the empty one is expected. The other special
        // characters stay escaped and match only themselves.
        expectedPattern.replace(QStringLiteral("\\*"), QStringLiteral("."));
        const QRegularExpression expected(expectedPattern, QRegularExpression::CaseInsensitiveOption);
        QStringList wanted;
        for (const QJsonValue &row : rows) {
            const QString text = row.toObject().value(QStringLiteral("draft_text")).toString();
            if (expected.match(text).hasMatch())
                wanted.append(text);
        }
        QStringList found = texts(rowsOf(runTask(mine().anyOf({BackendFilter::containsText(QStringLiteral("draft_text"), value)}).execute())), QStringLiteral("draft_text"));
        // The query asks for no order, so both lists are sorted the same way before they are
        // compared.
        found.sort();
        wanted.sort();
        EXPECT_EQ(found, wanted) << label;
        // The same filter once more, this time on its own instead of inside an or-group; both
        // forms have to find the same rows.
        QStringList plain = texts(rowsOf(runTask(mine().filter(BackendFilter::containsText(QStringLiteral("draft_text"), value)).execute())), QStringLiteral("draft_text"));
        plain.sort();
        EXPECT_EQ(plain, wanted) << label;
    }

    // Nothing was changed or dropped by any of it.
    const auto count = runTask(mine().exactCount().execute());
    // The one on top is the plain row: 21 hostile values and 1 make 22.
    EXPECT_EQ(valueOf(count).count, hostile.size() + 1);
}

TEST_F(BackendClientTest, OversizeBodiesAreRefusedAsTooLarge)
{
    auto client = signedInClient();
    // One oversize body goes to a table and one to storage, as both ways have to report
    // PayloadTooLarge rather than a broken connection or a general refusal. The larger one gets 60
    // seconds to finish.
    const QString big(6 * 1024 * 1024, QLatin1Char('x'));
    EXPECT_EQ(errorOf(runTask(client->from(QStringLiteral("message_drafts")).insert(draft(unique(QStringLiteral("big")), big)).execute())).kind,
              BackendError::Kind::PayloadTooLarge);
    const QByteArray huge(51 * 1024 * 1024, 'x');
    EXPECT_EQ(errorOf(runTask(client->storage().upload(QStringLiteral("pitch-decks"), client->storedSession()->user.id + QStringLiteral("/huge.bin"), huge), 60s)).kind,
              BackendError::Kind::PayloadTooLarge);
}

// Runs on a backend of its own rather than on the fixture's, because the server is stopped in the
// middle of the test.
TEST(BackendClientStoppedServer, AStoppedServerGivesANetworkError)
{
    QTemporaryDir dir;
    EmbeddedBackend backend;
    backend.setDemoInvestorCount(0);
    ASSERT_TRUE(backend.start(dir.path()));
    BackendClient client(backend.url(), backend.anonKey());
    client.setSessionFilePath(dir.filePath(QStringLiteral("session.json")));
    ASSERT_TRUE(runTask(client.from(QStringLiteral("angel_investors")).select().limit(1).execute()));
    // Once the server has gone, the network layer can leave a request waiting on a connection
    // that never answers (a retry after its connection broke, racing that connection's close, or
    // reaching another program that took the freed port); the client's own time-out is what ends
    // it then, in words. It is kept well within the bounds below.
    client.setRequestTimeout(3s);

    // QCoro tasks start as soon as they are created, so both requests are under way before either
    // is awaited. The 4 MiB body makes it likely that the upload is still going when the server
    // stops, and processEvents lets the network layer begin sending.
    auto pending = client.storage().upload(QStringLiteral("pitch-decks"), QStringLiteral("u/x.bin"), QByteArray(4 * 1024 * 1024, 'x'));
    auto query = client.from(QStringLiteral("angel_investors")).select().execute();
    QCoreApplication::processEvents();
    backend.stop();
    // Each request in flight when the server went away either got its answer in time or
    // ends with a network error; none hangs or crashes.
    const auto upload = runTask(std::move(pending), 10s);
    const auto select = runTask(std::move(query), 10s);
    ASSERT_TRUE(upload && select);
    if (!upload->ok()) {
        // The kind is not pinned to Network, since nobody is signed in and the server may have
        // refused the upload before it went. What must not happen is that a cut-off answer is
        // taken for a malformed one.
        EXPECT_NE(upload->error().kind, BackendError::Kind::Decoding);
    }
    if (!select->ok()) {
        EXPECT_EQ(select->error().kind, BackendError::Kind::Network);
        EXPECT_FALSE(select->error().description().isEmpty()) << "the failure is said in words";
    }
    // This request starts after the stop, so no answer can have arrived in time and a network
    // error is the one acceptable outcome.
    const BackendError after = errorOf(runTask(client.from(QStringLiteral("angel_investors")).select().execute(), 10s));
    EXPECT_EQ(after.kind, BackendError::Kind::Network);
    EXPECT_FALSE(after.description().isEmpty()) << "the failure is said in words";
}

// The account's sessions ended on the server (a sign-out elsewhere): the client's next requests
// are refused, the stored session is removed at the first refusal that a refresh cannot mend,
// and the end is said once however many requests were refused together.
TEST_F(BackendClientTest, ASessionEndedOnTheServerIsRemovedAtItsFirstRefusalAndSaidOnce)
{
    auto client = signedInClient();
    // The spy has to be in place before the requests, as it counts only signals sent after it was
    // made.
    QSignalSpy ended(client.get(), &BackendClient::sessionEndedByServer);
    auto elsewhere = newClient();
    // The second client takes over the same session, so its sign-out ends that session on the
    // server while the first client still holds it and knows nothing of it.
    elsewhere->useSession(*client->storedSession());
    ASSERT_TRUE(runTask(elsewhere->signOut())->ok()) << "the sign-out elsewhere";

    // Both requests start before either is awaited, so both go out with the ended session. The
    // first refusal removes it, and the second must not announce the end again.
    auto first = client->from(QStringLiteral("message_drafts")).select().execute();
    auto second = client->from(QStringLiteral("message_drafts")).select().execute();
    EXPECT_EQ(errorOf(runTask(std::move(first))).kind, BackendError::Kind::Unauthorized);
    EXPECT_EQ(errorOf(runTask(std::move(second))).kind, BackendError::Kind::Unauthorized);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(client->storedSession());
    EXPECT_EQ(keptAfterTheSession(*client), QStringList{"device_proofs"}) << "no token of the session is kept, this machine's proof is";
}

// An access token the server no longer takes while its session lives (it counts it as expired
// before the client's clock does): the client renews the session once and the request goes again,
// so nobody notices.
TEST_F(BackendClientTest, ARefusedAccessTokenOfALiveSessionIsRenewedAndTheRequestGoesAgain)
{
    // The order is the point: the token is issued with no lifetime, so the server refuses it, and
    // the lifetime is raised only afterwards, so the renewed token is good for an hour.
    backend().setAccessTokenLifetime(0);
    auto client = signedInClient();
    const Session before = *client->storedSession();
    backend().setAccessTokenLifetime(3600);
    // With its clock a day behind, the client takes the token for valid and does not renew it
    // ahead of the request. The renewal then has to come from the server's refusal.
    Clock::setFixedNow(QDateTime::currentDateTimeUtc().addDays(-1));
    QSignalSpy ended(client.get(), &BackendClient::sessionEndedByServer);

    valueOf(runTask(client->from(QStringLiteral("message_drafts")).insert(draft(unique(QStringLiteral("c")), QStringLiteral("kept"))).execute()));
    // A single "kept" shows that the repeated insert was stored, and stored once.
    EXPECT_EQ(texts(rowsOf(runTask(client->from(QStringLiteral("message_drafts")).select().execute())), QStringLiteral("draft_text")), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(ended.count(), 0);
    ASSERT_TRUE(client->storedSession());
    EXPECT_NE(client->storedSession()->refreshToken, before.refreshToken) << "renewed once";
}
