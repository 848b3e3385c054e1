// Sign-up, sign-in, refresh rotation, expiry, sign-out, token tampering and password recovery.
#include "BackendFixture.h"
#include "BackendWorkers.h"
#include "PasswordHasher.h"
#include "RawHttpClient.h"
#include "SignInThrottle.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <functional>

namespace {

// Writes bytes as a JWT segment is written: the URL alphabet, with the trailing equals signs left
// off, so a forged segment differs from a real one only in what it says.
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Qt's decoder does not need the padding that JWT segments leave off, so a segment split from a
// token can be passed as it is.
QByteArray fromBase64Url(const QByteArray &text)
{
    return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding);
}

} // namespace

class AuthTest : public BackendFixture
{
protected:
    // Starts again with failed sign-ins slowed from `firstDelayMs` on, never past an hour, and
    // signs the owner up.
    void startWithOwner(qint64 firstDelayMs)
    {
        HttpLimits limits;
        limits.signInFirstDelayMs = firstDelayMs;
        // The ceiling is far above any delay these tests reach, so a doubled delay is not cut
        // short by it.
        limits.signInLongestDelayMs = 60 * 60 * 1000;
        restartWith(limits);
        signUp(QStringLiteral("owner@example.com"), QStringLiteral("right-password"));
    }
    // A sign-in as raw bytes, for clients of their own.
    QByteArray rawSignIn(const QByteArray &email, const QByteArray &password) const
    {
        // Both values go into the JSON unescaped, so they must hold no quote, backslash or control
        // character.
        const QByteArray body = R"({"email":")" + email + R"(","password":")" + password + "\"}";
        // Content-Length counts the bytes of the finished body, which is why the body is built
        // first. A wrong count would leave the server waiting for more or reading the rest as
        // another request.
        return "POST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + m_backend.anonKey().toLatin1()
               + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
};

TEST_F(AuthTest, SignUpSignInUpdateAndSignOut)
{
    // The address is signed up in mixed case and used below in lower and upper case. All spellings
    // must reach the one account, and the profile must give it back in lower case.
    const TestUser user = signUp(QStringLiteral("Founder@Example.com"));
    EXPECT_FALSE(user.accessToken.isEmpty());
    EXPECT_EQ(user.id, user.id.toLower());

    // The null user sends no Authorization header, so signing up and signing in are tried as an
    // anonymous client with only the API key.
    const HttpAnswer again = post("/auth/v1/signup", QJsonObject{{"email", "founder@example.com"}, {"password", "other-pass"}}, nullptr);
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.object().value("msg").toString(), "User already registered");

    const HttpAnswer wrong = post("/auth/v1/token?grant_type=password",
                                  QJsonObject{{"email", "founder@example.com"}, {"password", "not-it"}}, nullptr);
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.object().value("error").toString(), "invalid_grant");

    // Five characters are too short for a password. The address is new, so the 422 cannot come
    // from a duplicate account.
    const HttpAnswer weak = post("/auth/v1/signup", QJsonObject{{"email", "x@example.com"}, {"password", "12345"}}, nullptr);
    EXPECT_EQ(weak.status, 422);

    const HttpAnswer me = get("/auth/v1/user", &user);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.object().value("email").toString(), "founder@example.com");
    EXPECT_EQ(me.object().value("id").toString(), user.id);

    // The change is made with the session's own token. The next two sign-ins show both halves of
    // it: the old password, signUp's default, stops working and the new one starts.
    const HttpAnswer changed = send("PUT", "/auth/v1/user", compact(QJsonObject{{"password", "brand-new-pass"}}), {}, &user);
    EXPECT_EQ(changed.status, 200) << changed.body.toStdString();
    EXPECT_EQ(post("/auth/v1/token?grant_type=password", QJsonObject{{"email", "founder@example.com"}, {"password", "secret-pass"}}, nullptr).status, 400);
    const HttpAnswer signIn = post("/auth/v1/token?grant_type=password",
                                   QJsonObject{{"email", "FOUNDER@example.com"}, {"password", "brand-new-pass"}}, nullptr);
    ASSERT_EQ(signIn.status, 200);
    // The same account with the token of a second session, so that signing out the first can be
    // told apart from signing out the account.
    TestUser second = user;
    second.accessToken = signIn.object().value("access_token").toString();

    EXPECT_EQ(send("POST", "/auth/v1/logout?scope=local", {}, {}, &user).status, 204);
    // The token's signature and lifetime are still good here. The 401 shows that the server also
    // looks up the session behind a token, on the auth and the REST routes alike.
    EXPECT_EQ(get("/auth/v1/user", &user).status, 401);
    EXPECT_EQ(get("/rest/v1/matched_investors", &user).status, 401);
    EXPECT_EQ(get("/auth/v1/user", &second).status, 200) << "a local sign-out leaves other sessions";
}

TEST_F(AuthTest, RefreshTokensRotateAndAReusedOneEndsItsSession)
{
    const TestUser user = signUp(QStringLiteral("rotate@example.com"));
    const HttpAnswer otherDevice = post("/auth/v1/token?grant_type=password",
                                        QJsonObject{{"email", "rotate@example.com"}, {"password", "secret-pass"}}, nullptr);
    ASSERT_EQ(otherDevice.status, 200);
    // A second session of the same account, made before any refresh. It is the control that must
    // outlive the end of the first session.
    TestUser other = user;
    other.accessToken = otherDevice.object().value("access_token").toString();

    const auto refresh = [this](const QString &token) {
        return post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", token}}, nullptr);
    };
    // Each refresh spends the token it is given and hands out the next: the sign-up token buys the
    // second, and the second buys the third. All three belong to one session.
    const HttpAnswer second = refresh(user.refreshToken);
    ASSERT_EQ(second.status, 200) << second.body.toStdString();
    EXPECT_NE(second.object().value("refresh_token").toString(), user.refreshToken);
    EXPECT_EQ(second.object().value("user").toObject().value("id").toString(), user.id);
    const HttpAnswer third = refresh(second.object().value("refresh_token").toString());
    ASSERT_EQ(third.status, 200);
    TestUser latest = user;
    latest.accessToken = third.object().value("access_token").toString();
    // Shows that the newest access token works before the reuse, so the 401 for it further down
    // can only come from the reuse.
    ASSERT_EQ(get("/auth/v1/user", &latest).status, 200);

    // The sign-up token was spent two steps earlier. Presenting it again means that two holders
    // have copies, and the server cannot tell which one is the rightful one, so it ends the whole
    // session with its newest tokens.
    const HttpAnswer reused = refresh(user.refreshToken);
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.object().value("error_description").toString(), "Invalid Refresh Token: Already Used");
    EXPECT_EQ(refresh(third.object().value("refresh_token").toString()).status, 400) << "the newest token went with its session";
    EXPECT_EQ(get("/auth/v1/user", &latest).status, 401);
    EXPECT_EQ(get("/rest/v1/matched_investors", &latest).status, 401);
    EXPECT_EQ(get("/auth/v1/user", &other).status, 200) << "the account's other sessions go on";
    // A token that was not issued gets the same status as a spent one, and there is no session for
    // it to end.
    EXPECT_EQ(refresh("made-up").status, 400);
}

TEST_F(AuthTest, ExpiredAccessTokenIsRefusedButRefreshStillWorks)
{
    // With a lifetime of zero the access token from the sign-up is already expired when it is
    // first used, so the test needs no sleep.
    m_backend.setAccessTokenLifetime(0);
    const TestUser user = signUp(QStringLiteral("expiry@example.com"));
    const HttpAnswer refused = get("/rest/v1/onboarding_profiles", &user);
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.object().value("message").toString(), "JWT expired");

    // The lifetime is put back before the refresh. Otherwise the renewed access token would be
    // born expired too and the last check would fail.
    m_backend.setAccessTokenLifetime(3600);
    const HttpAnswer renewed = post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", user.refreshToken}}, nullptr);
    ASSERT_EQ(renewed.status, 200);
    TestUser fresh = user;
    fresh.accessToken = renewed.object().value("access_token").toString();
    EXPECT_EQ(get("/rest/v1/onboarding_profiles", &fresh).status, 200);
}

TEST_F(AuthTest, TamperedTokensAreRefused)
{
    const TestUser victim = signUp(QStringLiteral("victim@example.com"));
    const TestUser attacker = signUp(QStringLiteral("attacker@example.com"));
    // A signed token has three segments joined by dots: header, claims and signature. The cases
    // below recombine them, so the count is asserted before any segment is taken by index.
    const QList<QByteArray> parts = attacker.accessToken.toLatin1().split('.');
    ASSERT_EQ(parts.size(), 3);
    QJsonObject claims = QJsonDocument::fromJson(fromBase64Url(parts.at(1))).object();
    // Only the subject changes, to the other account's id. Expiry and the remaining claims stay
    // valid, so a refusal must come from the signature check.
    claims.insert("sub", victim.id);
    const QByteArray swappedPayload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray noneHeader = base64Url(R"({"alg":"none","typ":"JWT"})");
    QByteArray flippedSignature = parts.at(2);
    // Puts a different character in place of the sixth, whatever it was. The last character would
    // be a poor choice, since it can carry unused bits and a change there may decode to the same
    // signature bytes.
    flippedSignature[5] = flippedSignature.at(5) == 'A' ? 'B' : 'A';

    // The "none" case ends in a dot because an unsigned token still has a third, empty segment.
    // The "signature missing" case has only two segments, so the two take different ways through a
    // parser.
    const QList<QPair<const char *, QByteArray>> cases = {
        {"payload changed, signature kept", parts.at(0) + '.' + swappedPayload + '.' + parts.at(2)},
        {"algorithm none", noneHeader + '.' + swappedPayload + '.'},
        {"signature altered", parts.at(0) + '.' + parts.at(1) + '.' + flippedSignature},
        {"signature missing", parts.at(0) + '.' + parts.at(1)},
        {"not a token", "garbage"},
    };
    // Each token is tried on the REST, auth and storage routes, since a check missing from one of
    // them would not show on the others. The upload aims at the folder of the account named in the
    // swapped claims.
    for (const auto &[label, token] : cases) {
        TestUser forged = attacker;
        forged.accessToken = QString::fromLatin1(token);
        EXPECT_EQ(get("/rest/v1/linkedin_profiles", &forged).status, 401) << label;
        EXPECT_EQ(get("/auth/v1/user", &forged).status, 401) << label;
        EXPECT_EQ(send("POST", "/storage/v1/object/decks/" + victim.id + "/a.pdf", "x", {}, &forged).status, 401) << label;
    }
    // The last argument leaves out the apikey header. This is refused with a message of its own,
    // before any question of who the user is.
    const HttpAnswer noKey = send("GET", "/rest/v1/angel_investors", {}, {}, nullptr, false);
    EXPECT_EQ(noKey.status, 401);
    EXPECT_EQ(noKey.object().value("message").toString(), "No API key found in request");
}

TEST_F(AuthTest, RecoveryWritesAnOutboxLinkThatSignsIn)
{
    const TestUser user = signUp(QStringLiteral("forgot@example.com"));
    // The unknown address is asked for first and the known one second. Status and body must match
    // in full, as any difference would tell a stranger who has an account.
    const HttpAnswer unknown = post("/auth/v1/recover", QJsonObject{{"email", "nobody@example.com"}}, nullptr);
    const HttpAnswer known = post("/auth/v1/recover", QJsonObject{{"email", "forgot@example.com"}}, nullptr);
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(unknown.body, known.body) << "the answer must not reveal which addresses have accounts";
    EXPECT_TRUE(known.object().value("message").toString().contains("sent"));

    const QDir outbox(dataDir() + "/outbox");
    const QStringList files = outbox.entryList({"recovery-*.txt"}, QDir::Files);
    // Two requests were answered alike, but only the one for a real account may leave a message.
    ASSERT_EQ(files.size(), 1);
    QFile message(outbox.filePath(files.first()));
    // Whoever reads the message can sign in with its link, so neither the group nor others may
    // have read permission on the file.
    EXPECT_EQ(message.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    ASSERT_TRUE(message.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(message.readAll());
    // Takes everything after the hash sign up to the next white space. The tokens travel in the
    // fragment, which has the form of a query string and is therefore read with QUrlQuery.
    const auto match = QRegularExpression("dorizozo://reset-password#(\\S+)").match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    const QUrlQuery fragment(match.captured(1));
    EXPECT_EQ(fragment.queryItemValue("type"), "recovery");
    EXPECT_EQ(fragment.queryItemValue("token_type"), "bearer");
    EXPECT_EQ(fragment.queryItemValue("expires_in"), "3600");
    EXPECT_FALSE(fragment.queryItemValue("refresh_token").isEmpty());

    // Keeps the id from the sign-up but takes the token from the link, so the comparison below
    // shows that the link opens the right account.
    TestUser recovered = user;
    recovered.accessToken = fragment.queryItemValue("access_token");
    const HttpAnswer me = get("/auth/v1/user", &recovered);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.object().value("id").toString(), user.id);
}

TEST_F(AuthTest, RecoveryIsPacedAndItsLinkChangesThePasswordOnceWithinAnHour)
{
    signUp(QStringLiteral("once@example.com"));
    signUp(QStringLiteral("late@example.com"));
    const auto recover = [this](const QString &email) { return post("/auth/v1/recover", QJsonObject{{"email", email}}, nullptr); };
    // The link of the newest message: its access token as a user, and its refresh token.
    const auto newestLink = [this]() {
        const QDir outbox(dataDir() + "/outbox");
        const QStringList files = outbox.entryList({"recovery-*.txt"}, QDir::Files, QDir::Time);
        QFile message(outbox.filePath(files.value(0)));
        EXPECT_TRUE(message.open(QIODevice::ReadOnly));
        const QUrlQuery fragment(QRegularExpression("reset-password#(\\S+)").match(QString::fromUtf8(message.readAll())).captured(1));
        return TestUser{{}, {}, fragment.queryItemValue("access_token"), fragment.queryItemValue("refresh_token")};
    };
    const auto refresh = [this](const QString &token) {
        return post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", token}}, nullptr);
    };

    ASSERT_EQ(recover("once@example.com").status, 200);
    const TestUser link = newestLink();
    // The second spelling differs only in case and must meet the same pause. If the pause were
    // kept per spelling, changing one letter would get round it.
    for (const QString &email : {QStringLiteral("once@example.com"), QStringLiteral("ONCE@example.com")}) {
        const HttpAnswer again = recover(email);
        EXPECT_EQ(again.status, 429) << email.toStdString();
        // A missing header reads as 0 and fails here, so this line checks both that the header is
        // there and that it gives a wait of 1 to 60 seconds.
        EXPECT_GT(again.header("Retry-After").toInt(), 0);
        EXPECT_LE(again.header("Retry-After").toInt(), 60);
    }
    EXPECT_EQ(recover("nobody@example.com").status, 200);
    // If only real accounts were paced, a 429 would give away that the address has one.
    EXPECT_EQ(recover("nobody@example.com").status, 429) << "unknown addresses are paced alike";
    // Of the five requests so far, only the first may have written a message: two were paced and
    // two were for an address without an account.
    EXPECT_EQ(QDir(dataDir() + "/outbox").entryList({"recovery-*.txt"}, QDir::Files).size(), 1);

    // The link's access token is enough to set a new password without knowing the old one. That is
    // why it must work for one change only, after which both of its tokens are refused.
    ASSERT_EQ(send("PUT", "/auth/v1/user", compact(QJsonObject{{"password", "chosen-anew"}}), {}, &link).status, 200);
    EXPECT_EQ(get("/auth/v1/user", &link).status, 401) << "the link has done its one work";
    EXPECT_EQ(refresh(link.refreshToken).status, 400);
    EXPECT_EQ(post("/auth/v1/token?grant_type=password", QJsonObject{{"email", "once@example.com"}, {"password", "chosen-anew"}}, nullptr).status, 200);

    // A different address has its own pause, so this request goes through although others were
    // refused a moment ago.
    ASSERT_EQ(recover("late@example.com").status, 200);
    const TestUser lateLink = newestLink();
    ASSERT_EQ(get("/auth/v1/user", &lateLink).status, 200);
    {
        // Moves the stored expiry back by an hour instead of waiting for it. The block closes this
        // second connection to the database before the server is asked again.
        SqliteDatabase db;
        ASSERT_TRUE(db.open(QDir(dataDir()).filePath("backend.sqlite")));
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE auth_recovery_sessions SET expires_at = expires_at - 3600")));
    }
    // The update touched only the stored row and not the token, which was written moments ago. The
    // refusal therefore comes from the recovery session's own expiry.
    EXPECT_EQ(get("/auth/v1/user", &lateLink).status, 401) << "an hour after it was written, the link is spent";
    EXPECT_EQ(refresh(lateLink.refreshToken).status, 400);
}

TEST_F(AuthTest, AddressesWithUnfitCharactersAreRefusedAndOneSpellingIsOneAccount)
{
    // These are control characters, invisible or direction-changing ones, and look-alikes of plain
    // letters and spaces. Each would let two addresses look the same on screen and yet differ.
    // They are joined as QChar values so that even the NUL stays inside the string.
    const QList<QPair<const char *, QString>> unfit = {
        {"NUL", QStringLiteral("a") + QChar(0) + "b@example.com"},
        {"SOH", QChar(1) + QStringLiteral("x@example.com")},
        {"DEL", QStringLiteral("x") + QChar(0x7f) + "@example.com"},
        {"zero-width space", QStringLiteral("zero") + QChar(0x200b) + "width@example.com"},
        {"direction mark", QStringLiteral("mark") + QChar(0x202e) + "@example.com"},
        {"fullwidth letter", QChar(0xff46) + QStringLiteral("ull@example.com")},
        {"no-break space", QStringLiteral("gap") + QChar(0xa0) + "@example.com"},
    };
    for (const auto &[label, email] : unfit) {
        const HttpAnswer answer = post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", "secret-pass"}}, nullptr);
        EXPECT_EQ(answer.status, 400) << label;
        // The error code matters as well as the status: it shows that the address was refused as
        // unfit, not that the request failed for another reason.
        EXPECT_EQ(answer.object().value("error").toString(), "validation_failed") << label;
    }

    // The same visible address in two encodings: one code point for the accented letter, or a
    // plain e followed by a combining accent. Compared unit by unit the strings differ, so the
    // server has to normalise them.
    const QString composed = QStringLiteral("caf") + QChar(0xe9) + "@example.com";
    const QString decomposed = QStringLiteral("cafe") + QChar(0x301) + "@example.com";
    signUp(composed);
    // Upper case is added to the decomposed form, so case and composition must both be evened out
    // to find the existing account.
    const HttpAnswer second = post("/auth/v1/signup", QJsonObject{{"email", decomposed.toUpper()}, {"password", "other-pass"}}, nullptr);
    EXPECT_EQ(second.status, 422) << "one address, however its letters are written";
    const HttpAnswer signIn = post("/auth/v1/token?grant_type=password", QJsonObject{{"email", decomposed}, {"password", "secret-pass"}}, nullptr);
    EXPECT_EQ(signIn.status, 200) << signIn.body.toStdString();
}

TEST_F(AuthTest, SecretFileIsPrivateAndKeysSurviveRestart)
{
    // Masking out the owner's read and write bits must leave nothing. A bit for the group or
    // others, or an execute bit, would remain and fail the comparison.
    const QFile secret(dataDir() + "/jwt-secret");
    EXPECT_EQ(secret.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    const TestUser user = signUp(QStringLiteral("restart@example.com"));
    const QString key = m_backend.anonKey();
    m_backend.stop();
    QString error;
    // Starts on the same folder, where the secret and the accounts are kept. The port may differ
    // afterwards, which does no harm because the helpers ask the backend for its address on each
    // request.
    ASSERT_TRUE(m_backend.start(dataDir(), 0, &error)) << error.toStdString();
    EXPECT_EQ(m_backend.anonKey(), key);
    // A token from before the restart still works only if both the signing secret and the session
    // were read back from disk. A new secret would sign every user out.
    EXPECT_EQ(get("/auth/v1/user", &user).status, 200);
}

TEST_F(AuthTest, PasswordChangeEndsEveryOtherSession)
{
    const TestUser phone = signUp(QStringLiteral("owner@example.com"), QStringLiteral("old-password"));
    const HttpAnswer signIn = post("/auth/v1/token?grant_type=password",
                                   QJsonObject{{"email", "owner@example.com"}, {"password", "old-password"}}, nullptr);
    ASSERT_EQ(signIn.status, 200);
    // The second session of the account. The password is changed from this one, so it must survive
    // while the first one ends.
    const TestUser laptop{phone.id, phone.email, signIn.object().value("access_token").toString(),
                          signIn.object().value("refresh_token").toString()};

    ASSERT_EQ(send("PUT", "/auth/v1/user", compact(QJsonObject{{"password", "new-password"}}), {}, &laptop).status, 200);
    EXPECT_EQ(get("/auth/v1/user", &phone).status, 401);
    EXPECT_EQ(get("/rest/v1/matched_investors", &phone).status, 401);
    // The refresh token has to go as well. If only access tokens were refused, the other device
    // could fetch a new one and carry on.
    EXPECT_EQ(post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", phone.refreshToken}}, nullptr).status, 400);
    EXPECT_EQ(get("/auth/v1/user", &laptop).status, 200) << "the session that changed the password goes on";
    EXPECT_EQ(post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", laptop.refreshToken}}, nullptr).status, 200);
}

TEST_F(AuthTest, RepeatedFailedSignInsAreDelayedButTheOwnerIsNeverLockedOut)
{
    HttpLimits limits;
    // The delays are tiny because the guesses below are sent one after another and each waits for
    // its answer. They still take the delayed path without making the test slow.
    limits.signInFirstDelayMs = 20;
    limits.signInLongestDelayMs = 40;
    restartWith(limits);
    signUp(QStringLiteral("target@example.com"), QStringLiteral("right-password"));
    const auto signIn = [this](const QString &email, const QString &password) {
        return post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", password}}, nullptr);
    };
    // Even a delayed guess is answered with the plain 400 of a wrong password, not with a refusal
    // to check it. That is what lets the right password through afterwards.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(signIn("target@example.com", "guess-" + QString::number(i)).status, 400) << i;
    const HttpAnswer owner = signIn("target@example.com", "right-password");
    EXPECT_EQ(owner.status, 200) << "the right password signs in once its turn comes: " << owner.body.toStdString();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(signIn("nobody@example.com", "guess-" + QString::number(i)).status, 400) << "unknown addresses wait alike, revealing nothing";
}

// Every local client has the same address. A guesser that keeps wrong guesses in flight for the
// owner's account, each on a connection of its own, never takes the owner's turns, nor do
// sign-ins for ever-new addresses filling the hashing queue: the owner's right password signs in
// after one short wait at most. The guesser is still slowed: a connection that failed five times
// waits before its next guess, and once the account has failed ten times, a new connection's
// first guess waits too.
TEST_F(AuthTest, ALocalGuesserOrASignInFloodNeverKeepsTheOwnerOut)
{
    constexpr qint64 FirstDelayMs = 300;
    startWithOwner(FirstDelayMs);
    const auto signIn = [this](const QByteArray &email, const QByteArray &password) { return rawSignIn(email, password); };
    // Measures from sending to the answer, so hashing and transport are included. The result can
    // be longer than the delay, so the callers check only that it is not shorter.
    const auto guessTakes = [&](RawHttpClient &client, const QByteArray &guess) {
        QElapsedTimer taken;
        taken.start();
        client.send(signIn("owner@example.com", guess));
        EXPECT_EQ(client.readAnswer().status, 400) << guess.toStdString();
        return taken.elapsed();
    };

    // One connection is kept for all of these guesses, because failures are counted for the
    // connection as well as for the account.
    RawHttpClient guesser(m_backend.port());
    for (int i = 0; i < SignInThrottle::FreeFailures; ++i)
        guessTakes(guesser, "guess-" + QByteArray::number(i));
    EXPECT_GE(guessTakes(guesser, "one more on the same connection"), FirstDelayMs);
    // The first connection has made FreeFailures + 1 guesses, so the loop starts there and brings
    // the account to its limit. With limits of five and ten that is six guesses, then four more.
    // Each has a new connection, so none uses up a connection's own allowance.
    for (int i = SignInThrottle::FreeFailures + 1; i < SignInThrottle::AccountFreeFailures; ++i) {
        RawHttpClient fresh(m_backend.port());
        guessTakes(fresh, "fresh-" + QByteArray::number(i));
    }
    RawHttpClient pastBudget(m_backend.port());
    EXPECT_GE(guessTakes(pastBudget, "a new connection past the account's budget"), FirstDelayMs);

    // The clients are kept in the vector so that their connections stay open. Nothing is read yet:
    // the guesses must still be in flight when the owner signs in.
    std::vector<std::unique_ptr<RawHttpClient>> crowd;
    for (int i = 0; i < 3; ++i) {
        crowd.push_back(std::make_unique<RawHttpClient>(m_backend.port()));
        crowd.back()->send(signIn("owner@example.com", "in flight " + QByteArray::number(i)));
    }
    guesser.send(signIn("owner@example.com", "in flight on the first connection"));
    // Each address is new and so has no failures to wait for. These sign-ins compete for hashing,
    // not for turns on the owner's account.
    for (int i = 0; i < 16; ++i) {
        crowd.push_back(std::make_unique<RawHttpClient>(m_backend.port()));
        crowd.back()->send(signIn("new-" + QByteArray::number(i) + "@example.com", "anything"));
    }
    RawHttpClient owner(m_backend.port());
    owner.send(signIn("owner@example.com", "right-password"));
    // A turn behind the guessers' would wait 300 ms doubled six times and more; the hashing queue
    // shared by address had room for 16 sign-ins.
    const HttpAnswer signedIn = owner.readAnswer(15000);
    EXPECT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
    // Reads the crowd only after the owner is in, with a long timeout for guesses still waiting.
    // Each must have been checked and refused, not dropped.
    for (const auto &attempt : crowd)
        EXPECT_EQ(attempt->readAnswer(60000).status, 400);
}

// Guessers of one address, each keeping one wrong guess in flight and sending every guess on a
// fresh connection, so that no connection of theirs is ever slowed on its own.
class GuessersOfAnAddress
{
public:
    // Sends the first guesses straight away. The port and the guess function must be set by then,
    // which the initialiser list sees to.
    GuessersOfAnAddress(quint16 port, std::function<QByteArray()> guess, int count) : m_port(port), m_guess(std::move(guess))
    {
        for (int i = 0; i < count; ++i)
            m_inFlight.push_back(sendGuess());
    }
    // Reads the guesses answered so far, each a failure, and sends the next one in its place.
    void keepGuessing()
    {
        // Passes over clients that have received nothing, so one slow guess does not hold up the
        // others. It has to be called again and again, with events handled in between, to keep the
        // number in flight steady.
        for (auto &guesser : m_inFlight) {
            if (!guesser->hasReceived())
                continue;
            EXPECT_EQ(guesser->readAnswer().status, 400) << "a guess is checked in its turn and fails";
            ++m_answered;
            // The assignment destroys the answered client and puts one with a new connection in
            // its slot, so the number of guessers stays the same.
            guesser = sendGuess();
        }
    }
    int answered() const { return m_answered; }

private:
    // Calls the guess function anew for each request and hands the client to the caller, who must
    // keep it until it is answered.
    std::unique_ptr<RawHttpClient> sendGuess() const
    {
        auto client = std::make_unique<RawHttpClient>(m_port);
        client->send(m_guess());
        return client;
    }

    quint16 m_port;
    std::function<QByteArray()> m_guess;
    std::vector<std::unique_ptr<RawHttpClient>> m_inFlight;
    // Counts only answers that were read in keepGuessing, so differences between two readings show
    // how many guesses were checked meanwhile.
    int m_answered = 0;
};

// Without its device proof the owner's sign-in is one more attempt for its address, which the
// server cannot tell from a guess: once the address has spent its budget of failures its attempts
// take turns, one each first delay, in the order they came. Beside guessers that keep guesses in
// flight, the owner's right password is checked once the guesses that waited before it have had
// theirs: at the default delay of one second, within a few seconds beside two guessers, and
// slowed, never kept out, beside more.
TEST_F(AuthTest, WithoutItsProofTheOwnerIsCheckedAfterTheGuessesThatCameBeforeIt)
{
    // A tenth of the default delay keeps the rounds short. The bound at the end counts turns and
    // not time, so it holds for any delay.
    startWithOwner(100);
    const auto signIn = [this](const QByteArray &password) { return rawSignIn("owner@example.com", password); };
    // The rounds share one account and go up and down in size, so a round that left something
    // behind would show in the next.
    for (const int guessers : {2, 3, 2, 6}) {
        // The owner's right password gave the address its budget back.
        for (int i = 0; i < SignInThrottle::AccountFreeFailures; ++i) {
            // Each failure uses a new connection and is awaited, so the budget of the address is
            // spent while no single connection is slowed.
            RawHttpClient spent(m_backend.port());
            spent.send(signIn("spends the budget"));
            ASSERT_EQ(spent.readAnswer().status, 400) << i;
        }
        GuessersOfAnAddress crowd(m_backend.port(), [&signIn] { return signIn("a guess"); }, guessers);
        // Every guesser is waiting for its turn, and a few turns have gone round.
        ASSERT_TRUE(QTest::qWaitFor([&crowd, guessers] {
            crowd.keepGuessing();
            return crowd.answered() >= 2 * guessers;
        }, 60000)) << guessers << " guessers had " << crowd.answered() << " guesses checked";
        // Read just before the owner's attempt is sent, so that the difference below counts the
        // guesses checked ahead of it.
        const int checkedBefore = crowd.answered();
        RawHttpClient owner(m_backend.port());
        owner.send(signIn("right-password"));
        // The crowd goes on guessing while the owner waits. Its new guesses join behind the owner,
        // so they must not add to the wait: with two guessers at most 3 guesses may be answered
        // first, with six at most 7.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            crowd.keepGuessing();
            return owner.hasReceived();
        }, 60000)) << "the owner's attempt was never checked beside " << guessers << " guessers";
        const HttpAnswer signedIn = owner.readAnswer();
        EXPECT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
        // The guess whose turn was under way, then one turn for each guess waiting before it.
        EXPECT_LE(crowd.answered() - checkedBefore, guessers + 1) << guessers << " guessers";
    }
}

// The workers on their own: sign-ins from ever-new addresses never take every worker, so a read
// submitted behind a crowd of them is answered while the first of them are still hashing.
TEST(PasswordHashingCapTest, SignInsLeaveWorkersFreeForEverythingElse)
{
    // The hasher is set up here because this test drives the workers directly, without the fixture
    // and its server.
    ASSERT_TRUE(PasswordHasher::initialize());
    QTemporaryDir dir;
    BackendWorkers workers(dir.path(), TableCatalogue::builtIn());
    QString error;
    ASSERT_TRUE(workers.open(4, &error)) << error.toStdString();
    // At least one of the four workers must be out of reach of password hashing, or the rest of
    // the test could not hold.
    EXPECT_LT(workers.hashingLimit(), 4);

    QMutex lock;
    QStringList finished;
    // The label is copied because the callback outlives this call, while the lock and the list are
    // held by reference. That is sound only because waitForDone is reached before they go out of
    // scope.
    const auto submit = [&](const QString &label, BackendRequest request) {
        request.headers.insert("apikey", workers.anonKey());
        workers.submit(
            std::move(request),
            [&lock, &finished, label](const BackendResponse &) {
                // Answers may come from several workers at once, so the list is appended to under
                // the lock. Its order is the order of finishing.
                QMutexLocker locker(&lock);
                finished.append(label);
            },
            [](qint64, SignInThrottle::Attempt, BackendRequest) { ADD_FAILURE() << "sign-ins for new addresses never wait"; });
    };
    for (int i = 0; i < 8; ++i) {
        BackendRequest signIn;
        signIn.method = "POST";
        signIn.path = QStringLiteral("/auth/v1/token");
        signIn.query = {{QStringLiteral("grant_type"), QStringLiteral("password")}};
        signIn.body = R"({"email":"guess)" + QByteArray::number(i) + R"(@example.com","password":"nothing-right"})";
        // Each sign-in has its own client and its own address, so the throttle has no reason to
        // hold any back and only the hashing limit is at work.
        signIn.client = QStringLiteral("10.0.0.%1").arg(i);
        submit(QStringLiteral("sign-in"), signIn);
    }
    BackendRequest read;
    read.method = "GET";
    read.path = QStringLiteral("/rest/v1/angel_investors");
    read.query = {{QStringLiteral("limit"), QStringLiteral("1")}};
    // Submitted last, behind eight sign-ins for four workers, so it can be early only if a worker
    // was kept free of hashing.
    submit(QStringLiteral("read"), read);
    workers.waitForDone();

    // Eight sign-ins and one read. The count is asserted first because a missing read would have
    // index -1 and slip through the next comparison.
    ASSERT_EQ(finished.size(), 9);
    // With every worker hashing, the read would wait for at least four sign-ins to finish.
    EXPECT_LT(finished.indexOf("read"), 4) << finished.join(' ').toStdString();
    // The peak shows that the limit held throughout the run, which the order of finishing alone
    // would not prove.
    EXPECT_LE(workers.peakHashing(), workers.hashingLimit());
}
