/*
 * Signs accounts up and in, renews and ends their sessions, and lets them change or recover a
 * password, with the state kept in SQLite tables reached through the shared BackendContext. A
 * request enters at handle, which authenticates the caller and parses the body before passing both
 * to the method for its endpoint. Sign-up, password sign-in and recovery open a session through
 * newSession, while refresh keeps the existing one; both ways end in sessionAnswer, which signs
 * the access token and stores a new refresh token. An empty JSON object or empty string from these
 * inner methods means failure. The row in auth_sessions is the root of it all: deleting it ends
 * the session's access and refresh tokens.
 */
#include "AuthHandler.h"

#include "PasswordHasher.h"
#include "PrivateFiles.h"
#include "ValueCodec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

#include <sodium.h>
#include <sqlite3.h>

namespace {

// Hashes without a salt, so one token gives one value and refresh can find its row by equality.
// That suits tokens of 32 random bytes, which cannot be guessed from a list as passwords can. The
// result is 64 lower-case hex digits, two for each digest byte.
QString tokenHash(const QString &token)
{
    const QByteArray utf8 = token.toUtf8();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(utf8.constData()), quint64(utf8.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

// Characters no address may hold: control and format characters (NUL, DEL, zero-width spaces,
// direction marks), separators other than the space, private and unassigned code points, and
// lone surrogates.
bool isUnfitForAddress(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    // The plain space is in this category too, but the pattern in isEmail has refused it by then.
    // This case is for the no-break space and its like, which \s does not match unless Unicode
    // properties are switched on.
    case QChar::Separator_Space:
        return true;
    default:
        return false;
    }
}

bool isEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (email.size() > 254 || !pattern.match(email).hasMatch())
        return false;
    // Works on whole code points, because a character outside the basic plane is two surrogates in
    // a QString and would be refused half by half. A surrogate without its partner still shows up
    // here as one.
    const QList<uint> codePoints = email.toUcs4();
    if (std::any_of(codePoints.begin(), codePoints.end(), [](uint c) { return isUnfitForAddress(char32_t(c)); }))
        return false;
    // Fullwidth and other compatibility forms would make a second spelling of an ASCII address.
    return email.normalized(QString::NormalizationForm_KC) == email;
}

BackendResponse weakPassword()
{
    return authError(422, QStringLiteral("weak_password"),
                     QStringLiteral("Password should be at least %1 characters.").arg(AuthHandler::MinimumPasswordLength));
}

BackendResponse invalidEmail()
{
    return authError(400, QStringLiteral("validation_failed"), QStringLiteral("Unable to validate email address: invalid format"));
}

// Ends every session of the caller's account but the caller's own.
SqliteStatement otherSessionsRemoval(SqliteDatabase &db, const Caller &caller)
{
    // Bound but not yet run: logout and updateUser run it themselves, so each can answer a failure
    // in its own place, and updateUser can keep it inside its transaction.
    SqliteStatement removal = db.prepare(QStringLiteral("DELETE FROM auth_sessions WHERE user_id = ? AND id <> ?"));
    removal.bindAll({caller.userId, caller.sessionId});
    return removal;
}

} // namespace

// Keeps a reference only, so the context must outlive the handler and must have been opened before
// the first request, as the database and the signer come from it.
AuthHandler::AuthHandler(BackendContext &context) : m_context(context) {}

QString AuthHandler::canonicalEmail(const QString &text)
{
    return text.trimmed().toLower().normalized(QString::NormalizationForm_C);
}

bool AuthHandler::isEndpoint(const QString &endpoint)
{
    // These names must stay in step with the comparisons in handle: a name added only here would
    // be accepted as an endpoint and then answered with 404.
    static const QStringList endpoints = {QStringLiteral("signup"), QStringLiteral("token"), QStringLiteral("recover"),
                                          QStringLiteral("logout"), QStringLiteral("user")};
    return endpoints.contains(endpoint);
}

// Checks run from cheap to costly and stop at the first refusal: keys, body size, JSON, then the
// route. Even sign-up needs a valid key, though the anonymous one is enough. Methods that need a
// signed-in user check for that themselves, because an anonymous caller gets past authenticate.
BackendResponse AuthHandler::handle(const BackendRequest &request, const QString &endpoint)
{
    Caller caller;
    QString failure;
    if (!m_context.authenticate(request, &caller, &failure))
        return authError(401, QStringLiteral("bad_jwt"), failure);
    if (request.body.size() > MaxBodyBytes)
        return authError(413, QStringLiteral("request_too_large"), QStringLiteral("Request body is too large"));
    QJsonObject body;
    // A missing or blank body counts as an empty object, so logout and GET user need not send one.
    // Anything else must be a JSON object; an array such as [1] is refused.
    if (!request.body.trimmed().isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(request.body);
        if (!document.isObject())
            return authError(400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
        if (!ValueCodec::holdsOnlyWholeText(document.object()))
            return authError(400, QStringLiteral("bad_json"), QStringLiteral("A text holds a lone UTF-16 surrogate"));
        body = document.object();
    }
    const QByteArray &method = request.method;
    // Endpoint and method must both match. A known endpoint with another method, such as GET
    // signup, falls through to the 404 at the end.
    if (endpoint == QLatin1String("signup") && method == "POST")
        return signUp(body);
    if (endpoint == QLatin1String("token") && method == "POST")
        return token(request, body);
    if (endpoint == QLatin1String("recover") && method == "POST")
        return recover(body);
    if (endpoint == QLatin1String("logout") && method == "POST")
        return logout(request, caller);
    if (endpoint == QLatin1String("user") && method == "GET")
        return user(caller);
    if (endpoint == QLatin1String("user") && method == "PUT")
        return updateUser(caller, body);
    return authError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

BackendResponse AuthHandler::signUp(const QJsonObject &body)
{
    // A missing field, or one that is not a string, becomes an empty string here and is then
    // refused by the e-mail or length check, so it needs no test of its own.
    const QString email = canonicalEmail(body.value(QStringLiteral("email")).toString());
    const QString password = body.value(QStringLiteral("password")).toString();
    if (!isEmail(email))
        return invalidEmail();
    if (password.size() < MinimumPasswordLength)
        return weakPassword();
    // Answers the common case before the password is hashed, which is slow by design. It does not
    // settle the matter, since another sign-up may insert the address between this query and the
    // insert below.
    if (m_context.db().scalar(QStringLiteral("SELECT count(*) FROM auth_users WHERE email = ?"), {email}) > 0)
        return authError(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    const QString hash = PasswordHasher::hash(password);
    if (hash.isEmpty())
        return authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("The password could not be stored"));
    const QString userId = ValueCodec::newUuid();
    const QString now = ValueCodec::nowTimestamp();
    // A missing "data", or one that is not an object, is stored as an empty object, so
    // user_metadata always starts as valid JSON.
    QJsonObject metadata = body.value(QStringLiteral("data")).toObject();
    SqliteStatement insert = m_context.db().prepare(QStringLiteral(
        "INSERT INTO auth_users (id, email, password_hash, user_metadata, created_at, updated_at, last_sign_in_at)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)"));
    insert.bindAll({userId, email, hash, QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact)), now,
                    now, now});
    if (!insert.run()) {
        // Two sign-ups with one address at once: the unique e-mail decides. Any other failure
        // stored nothing, and the address is still free.
        if (insert.errorCode() == SQLITE_CONSTRAINT_UNIQUE)
            return authError(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
        return authError(500, QStringLiteral("unexpected_failure"), insert.error());
    }
    // Only after the insert has succeeded, so an address that was refused or not stored is not
    // added to the known accounts.
    m_context.knownAccounts().add(email);
    return sessionWithDeviceProof(userId, email);
}

BackendResponse AuthHandler::token(const BackendRequest &request, const QJsonObject &body)
{
    const QString grant = request.queryValue(QStringLiteral("grant_type"));
    if (grant == QLatin1String("password"))
        return signInWithPassword(request, body);
    if (grant == QLatin1String("refresh_token"))
        return refresh(body);
    return authError(400, QStringLiteral("unsupported_grant_type"),
                     QStringLiteral("grant_type must be password or refresh_token"));
}

BackendResponse AuthHandler::signInWithPassword(const BackendRequest &request, const QJsonObject &body)
{
    const QString email = canonicalEmail(body.value(QStringLiteral("email")).toString());
    const QString password = body.value(QStringLiteral("password")).toString();
    // The server held this attempt for as long as the throttle asked before it came here.
    SignInThrottle &throttle = m_context.signInThrottle();
    // The attempt carries the canonical address, so changing capitals or adding spaces does not
    // make it look like an attempt on another account.
    const SignInThrottle::Attempt attempt{email, request.connection, m_context.deviceProof().nonceFor(request, email)};
    SqliteStatement find = m_context.db().prepare(QStringLiteral("SELECT id, password_hash FROM auth_users WHERE email = ?"));
    find.bind(1, email);
    const bool known = find.next();
    // An unknown address is checked against a stand-in hash, so it takes as long as a wrong password.
    const bool matches = PasswordHasher::verify(known ? find.text(1) : PasswordHasher::standInHash(), password) && known;
    if (!matches) {
        throttle.recordFailure(attempt);
        return authError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid login credentials"));
    }
    throttle.recordSuccess(attempt);
    // The statement still stands on the row found above, as next has not been called again; column
    // 0 is the id.
    const QString userId = find.text(0);
    SqliteStatement touch = m_context.db().prepare(QStringLiteral("UPDATE auth_users SET last_sign_in_at = ? WHERE id = ?"));
    touch.bindAll({ValueCodec::nowTimestamp(), userId});
    touch.run();
    return sessionWithDeviceProof(userId, email);
}

// Shared by sign-up and password sign-in, the two places where the caller has just set or shown
// the password. Refresh and recovery links go round it and so hand out no device proof.
BackendResponse AuthHandler::sessionWithDeviceProof(const QString &userId, const QString &email)
{
    QString error;
    QJsonObject session = newSession(userId, &error);
    if (session.isEmpty())
        return authError(500, QStringLiteral("unexpected_failure"), error);
    session.insert(QStringLiteral("device_proof"), m_context.deviceProof().issue(email));
    return BackendResponse::json(200, session);
}

// Trades a refresh token for a new pair within the same session. Say A is traded for B: A stays in
// the table marked revoked. If A is presented again, the session is deleted, and B then fails as
// well, because the join finds no session for it.
BackendResponse AuthHandler::refresh(const QJsonObject &body)
{
    const QString presented = body.value(QStringLiteral("refresh_token")).toString();
    // Marking the old token and storing its successor belong together. Without the transaction, a
    // failure between the two could leave the client with a spent token and no new one.
    SqliteTransaction transaction(m_context.db());
    SqliteStatement find = m_context.db().prepare(QStringLiteral(
        "SELECT t.session_id, t.revoked, s.user_id FROM auth_refresh_tokens t JOIN auth_sessions s ON s.id = t.session_id"
        " WHERE t.token_hash = ? AND NOT EXISTS"
        " (SELECT 1 FROM auth_recovery_sessions r WHERE r.session_id = s.id AND r.expires_at <= ?)"));
    // The join leaves out tokens of deleted sessions, and the NOT EXISTS those of expired recovery
    // sessions. With expires_at 4600, a refresh at 4599 works and one at 4600 does not. Refreshing
    // does not move that limit, since the session keeps its id and its recovery row.
    find.bindAll({tokenHash(presented), QDateTime::currentSecsSinceEpoch()});
    if (presented.isEmpty() || !find.next())
        return authError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    const QString sessionId = find.text(0);
    if (find.int64(1) != 0) {
        // A used token comes back only if someone copied it: the session it belongs to ends,
        // whoever holds its newest token.
        SqliteStatement end = m_context.db().prepare(QStringLiteral("DELETE FROM auth_sessions WHERE id = ?"));
        end.bind(1, sessionId);
        if (!end.run())
            return authError(500, QStringLiteral("unexpected_failure"), end.error());
        // The deletion has to be committed although the client gets an error; leaving early here
        // as the other refusals do would not make the end of the session last.
        if (!transaction.commit())
            return authError(500, QStringLiteral("unexpected_failure"), m_context.db().lastError());
        return authError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid Refresh Token: Already Used"));
    }
    const QString userId = find.text(2);
    SqliteStatement revoke = m_context.db().prepare(QStringLiteral("UPDATE auth_refresh_tokens SET revoked = 1 WHERE token_hash = ?"));
    revoke.bind(1, tokenHash(presented));
    QString error;
    if (!revoke.run())
        return authError(500, QStringLiteral("unexpected_failure"), revoke.error());
    const QJsonObject session = sessionAnswer(userId, sessionId, &error);
    if (session.isEmpty() || !transaction.commit())
        return authError(500, QStringLiteral("unexpected_failure"), error);
    return BackendResponse::json(200, session);
}

// Ends sessions by deleting their rows, which authenticate looks up on each request by a user, so
// access tokens already handed out stop working too. The scope "local" ends the caller's session
// and "others" ends the rest.
BackendResponse AuthHandler::logout(const BackendRequest &request, const Caller &caller)
{
    if (!caller.isUser())
        return authError(401, QStringLiteral("no_authorization"), QStringLiteral("This endpoint requires a Bearer token"));
    const QString scope = request.queryValue(QStringLiteral("scope"));
    SqliteStatement end;
    if (scope == QLatin1String("local")) {
        end = m_context.db().prepare(QStringLiteral("DELETE FROM auth_sessions WHERE id = ?"));
        end.bind(1, caller.sessionId);
    } else if (scope == QLatin1String("others")) {
        end = otherSessionsRemoval(m_context.db(), caller);
    } else {
        // A missing or unknown scope lands here and signs the account out everywhere, the caller
        // included.
        end = m_context.db().prepare(QStringLiteral("DELETE FROM auth_sessions WHERE user_id = ?"));
        end.bind(1, caller.userId);
    }
    if (!end.run())
        return authError(500, QStringLiteral("unexpected_failure"), end.error());
    return BackendResponse::empty(204);
}

BackendResponse AuthHandler::user(const Caller &caller)
{
    if (!caller.isUser())
        return authError(401, QStringLiteral("no_authorization"), QStringLiteral("This endpoint requires a Bearer token"));
    const QJsonObject record = userRecord(caller.userId);
    // An empty record means that the account's row is gone although the token was accepted.
    if (record.isEmpty())
        return authError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    return BackendResponse::json(200, record);
}

// Password, e-mail and metadata are handled one after another, each only if the body has it, and
// stand or fall together: a good password sent with a malformed e-mail returns before the commit,
// so neither is changed. The answer carries the record as it reads after the commit.
BackendResponse AuthHandler::updateUser(const Caller &caller, const QJsonObject &body)
{
    if (!caller.isUser())
        return authError(401, QStringLiteral("no_authorization"), QStringLiteral("This endpoint requires a Bearer token"));
    SqliteTransaction transaction(m_context.db());
    const QString now = ValueCodec::nowTimestamp();
    if (body.contains(QStringLiteral("password"))) {
        const QString password = body.value(QStringLiteral("password")).toString();
        if (password.size() < MinimumPasswordLength)
            return weakPassword();
        SqliteStatement change = m_context.db().prepare(QStringLiteral("UPDATE auth_users SET password_hash = ?, updated_at = ? WHERE id = ?"));
        change.bindAll({PasswordHasher::hash(password), now, caller.userId});
        if (!change.run())
            return authError(500, QStringLiteral("unexpected_failure"), change.error());
        // Whoever held the old password may hold a session too: only this one survives, unless
        // it came from a recovery link, which has done its one work.
        SqliteStatement endOthers = otherSessionsRemoval(m_context.db(), caller);
        if (!endOthers.run())
            return authError(500, QStringLiteral("unexpected_failure"), endOthers.error());
        // The subselect yields the caller's session only if it has a row in
        // auth_recovery_sessions, so for an ordinary session this deletes nothing. A user who came
        // by a recovery link must sign in again with the new password.
        SqliteStatement endRecovery = m_context.db().prepare(QStringLiteral(
            "DELETE FROM auth_sessions WHERE id IN (SELECT session_id FROM auth_recovery_sessions WHERE session_id = ?)"));
        endRecovery.bind(1, caller.sessionId);
        if (!endRecovery.run())
            return authError(500, QStringLiteral("unexpected_failure"), endRecovery.error());
    }
    if (body.contains(QStringLiteral("email"))) {
        const QString email = canonicalEmail(body.value(QStringLiteral("email")).toString());
        if (!isEmail(email))
            return invalidEmail();
        SqliteStatement change = m_context.db().prepare(QStringLiteral("UPDATE auth_users SET email = ?, updated_at = ? WHERE id = ?"));
        change.bindAll({email, now, caller.userId});
        if (!change.run())
            return authError(422, QStringLiteral("email_exists"), QStringLiteral("A user with this email address has already been registered"));
    }
    if (body.value(QStringLiteral("data")).isObject()) {
        // Merges at the top level only, starting from the stored metadata: {"a":1,"b":2} with
        // {"b":3} gives {"a":1,"b":3}. A nested object is replaced as a whole, and a null is
        // stored as null and does not remove the key.
        QJsonObject metadata = userRecord(caller.userId).value(QStringLiteral("user_metadata")).toObject();
        const QJsonObject changes = body.value(QStringLiteral("data")).toObject();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            metadata.insert(it.key(), it.value());
        SqliteStatement change = m_context.db().prepare(QStringLiteral("UPDATE auth_users SET user_metadata = ?, updated_at = ? WHERE id = ?"));
        change.bindAll({QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact)), now, caller.userId});
        change.run();
    }
    if (!transaction.commit())
        return authError(500, QStringLiteral("unexpected_failure"), m_context.db().lastError());
    // Waits for the commit, so that the known accounts follow what the database really holds.
    // Adding the new address as signUp does would not be enough, since the old one no longer
    // belongs to an account.
    if (body.contains(QStringLiteral("email")))
        m_context.knownAccounts().load(m_context.db());
    return BackendResponse::json(200, userRecord(caller.userId));
}

QString AuthHandler::outboxFolder(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("outbox"));
}

// Paces requests by address, then writes a message if the address has an account. The request row,
// the recovery session and its tokens share one transaction, committed only once the message has
// been written, so a failed write does not leave a live session behind or use up the address's
// turn.
BackendResponse AuthHandler::recover(const QJsonObject &body)
{
    const QString email = canonicalEmail(body.value(QStringLiteral("email")).toString());
    if (!isEmail(email))
        return invalidEmail();
    SqliteTransaction transaction(m_context.db());
    if (!transaction.isActive())
        return authError(500, QStringLiteral("unexpected_failure"), m_context.db().lastError());
    // Every address is paced alike, known or not, so the pace reveals nothing either.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 last = m_context.db().scalar(QStringLiteral("SELECT requested_at FROM auth_recovery_requests WHERE email = ?"),
                                              {email}, -1);
    // The -1 stands for no earlier request, as real times are not negative. With the last request
    // at 1000, one at 1045 is told to wait 15 seconds, and one at 1060 goes through.
    if (last >= 0 && now - last < RecoveryIntervalSeconds) {
        const qint64 wait = RecoveryIntervalSeconds - (now - last);
        BackendResponse refused = authError(429, QStringLiteral("over_email_send_rate_limit"),
                                            QStringLiteral("For security purposes, you can only request this after %1 seconds.").arg(wait));
        refused.setHeader("Retry-After", QByteArray::number(wait));
        return refused;
    }
    // Drops the rows of all addresses whose interval has passed, as they no longer hold anyone
    // back. This keeps the table down to the requests of about the last minute.
    SqliteStatement forget = m_context.db().prepare(QStringLiteral("DELETE FROM auth_recovery_requests WHERE requested_at <= ?"));
    forget.bind(1, now - RecoveryIntervalSeconds);
    SqliteStatement remember = m_context.db().prepare(
        QStringLiteral("INSERT OR REPLACE INTO auth_recovery_requests (email, requested_at) VALUES (?, ?)"));
    remember.bindAll({email, now});
    if (!forget.run() || !remember.run())
        return authError(500, QStringLiteral("unexpected_failure"), m_context.db().lastError());
    SqliteStatement find = m_context.db().prepare(QStringLiteral("SELECT id FROM auth_users WHERE email = ?"));
    find.bind(1, email);
    QString error;
    if (find.next() && !writeRecoveryMessage(email, find.text(0), &error))
        return authError(500, QStringLiteral("unexpected_failure"), error);
    if (!transaction.commit())
        return authError(500, QStringLiteral("unexpected_failure"), m_context.db().lastError());
    // The same answer whether or not the address has an account, so it reveals none.
    return BackendResponse::json(200, QJsonObject{{QStringLiteral("message"),
                                                   QStringLiteral("If the address belongs to an account, a recovery e-mail was sent.")}});
}

// Opens a session for the account, marks it as a recovery session and writes its tokens into a
// link. Must run inside the transaction of recover, which discards the session by not committing
// when this returns false. Each failure leaves its reason in error.
bool AuthHandler::writeRecoveryMessage(const QString &email, const QString &userId, QString *error)
{
    QString sessionId;
    const QJsonObject session = newSession(userId, error, &sessionId);
    if (session.isEmpty())
        return false;
    // This row is what sets the session apart: authenticate and refresh read its expiry, and
    // updateUser uses it to end the session after a password change. Without it the link would
    // open an ordinary session with no such limit.
    SqliteStatement recovery = m_context.db().prepare(
        QStringLiteral("INSERT INTO auth_recovery_sessions (session_id, expires_at) VALUES (?, ?)"));
    recovery.bindAll({sessionId, QDateTime::currentSecsSinceEpoch() + RecoveryLinkLifetimeSeconds});
    if (!recovery.run()) {
        *error = recovery.error();
        return false;
    }
    // Names the shorter of the two lifetimes, because the session ends with the link even if the
    // access token would run longer: a token lifetime of 7200 is given as 3600, one of 900 stays
    // 900. The tokens sit behind the #, a part of a link that is not sent to a server.
    const QString link = QStringLiteral("dorizozo://reset-password#access_token=%1&refresh_token=%2&type=recovery"
                                        "&expires_in=%3&token_type=bearer")
                             .arg(session.value(QStringLiteral("access_token")).toString(),
                                  session.value(QStringLiteral("refresh_token")).toString())
                             .arg(qMin(m_context.accessTokenLifetime(), RecoveryLinkLifetimeSeconds));
    const QDir outbox(outboxFolder(m_context.dataDir()));
    PrivateFiles::makeFolder(outbox.path());
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = outbox.filePath(QStringLiteral("recovery-%1.txt").arg(stamp));
    // Two messages within one millisecond get the same stamp, so the second is named with -2, the
    // third with -3.
    for (int n = 2; QFile::exists(path); ++n)
        path = outbox.filePath(QStringLiteral("recovery-%1-%2.txt").arg(stamp).arg(n));
    // The link signs its holder in, so only the owner may read the message.
    QFile message(path);
    // NewOnly makes the open fail if the file has appeared since the check above, instead of
    // overwriting another message. The permissions are given at creation, so there is no moment at
    // which the file is open to others.
    if (!message.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QStringLiteral("The recovery e-mail could not be written");
        return false;
    }
    message.write(QStringLiteral("To: %1\nSubject: Reset your password\n\n"
                                 "Follow this link to choose a new password:\n%2\n")
                      .arg(email, link)
                      .toUtf8());
    return true;
}

// Stores the session row first and then has sessionAnswer add the refresh token that refers to it.
// The id is handed out before the insert, so it means something only when the returned object is
// not empty.
QJsonObject AuthHandler::newSession(const QString &userId, QString *error, QString *sessionIdOut)
{
    const QString sessionId = ValueCodec::newUuid();
    if (sessionIdOut)
        *sessionIdOut = sessionId;
    SqliteStatement insert = m_context.db().prepare(QStringLiteral("INSERT INTO auth_sessions (id, user_id, created_at) VALUES (?, ?, ?)"));
    insert.bindAll({sessionId, userId, ValueCodec::nowTimestamp()});
    if (!insert.run()) {
        *error = insert.error();
        return {};
    }
    return sessionAnswer(userId, sessionId, error);
}

// Builds the answer for a session whose row already exists, whether new or being refreshed. It
// stores a refresh token on the way, so each call adds a row; callers must treat an empty object
// as failure.
QJsonObject AuthHandler::sessionAnswer(const QString &userId, const QString &sessionId, QString *error)
{
    const QJsonObject user = userRecord(userId);
    const QString refreshToken = issueRefreshToken(sessionId);
    if (user.isEmpty() || refreshToken.isEmpty()) {
        *error = QStringLiteral("The session could not be created");
        return {};
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 expiresAt = now + m_context.accessTokenLifetime();
    // authenticate reads role, sub, email and session_id back from these claims, so a renamed
    // claim must be changed there too. With now at 1000 and a lifetime of 3600, exp and expires_at
    // are 4600 while expires_in stays 3600.
    const QByteArray accessToken = m_context.signer().sign(QJsonObject{
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("iss"), QStringLiteral("dorizozo")},
        {QStringLiteral("sub"), userId},
        {QStringLiteral("email"), user.value(QStringLiteral("email"))},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("iat"), now},
        {QStringLiteral("exp"), expiresAt},
    });
    return QJsonObject{{QStringLiteral("access_token"), QString::fromLatin1(accessToken)},
                       {QStringLiteral("token_type"), QStringLiteral("bearer")},
                       {QStringLiteral("expires_in"), m_context.accessTokenLifetime()},
                       {QStringLiteral("expires_at"), expiresAt},
                       {QStringLiteral("refresh_token"), refreshToken},
                       {QStringLiteral("user"), user}};
}

QString AuthHandler::issueRefreshToken(const QString &sessionId)
{
    // The buffer may start uninitialised because randombytes_buf fills all 32 bytes at once. They
    // become 43 characters of the URL alphabet without padding, so the token fits into the
    // recovery link without escaping.
    QByteArray random(32, Qt::Uninitialized);
    randombytes_buf(random.data(), size_t(random.size()));
    const QString token = QString::fromLatin1(random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // Only a hash is stored: a copy of the database does not hand out sessions.
    SqliteStatement insert = m_context.db().prepare(
        QStringLiteral("INSERT INTO auth_refresh_tokens (token_hash, session_id, revoked, created_at) VALUES (?, ?, 0, ?)"));
    insert.bindAll({tokenHash(token), sessionId, ValueCodec::nowTimestamp()});
    // The plain token exists only in this return value. If its hash was not stored it could never
    // be refreshed, so the caller gets an empty string instead.
    return insert.run() ? token : QString();
}

// Returns an empty object when there is no such user, which callers test with isEmpty. The
// password hash is left out of the query, so it cannot slip into an answer.
QJsonObject AuthHandler::userRecord(const QString &userId) const
{
    SqliteStatement find = m_context.db().prepare(QStringLiteral(
        "SELECT id, email, user_metadata, created_at, updated_at, last_sign_in_at FROM auth_users WHERE id = ?"));
    find.bind(1, userId);
    if (!find.next())
        return {};
    // Accounts are confirmed as soon as they are made, so the creation time also serves as both
    // confirmation times.
    const QString created = find.text(3);
    return QJsonObject{
        {QStringLiteral("id"), find.text(0)},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), find.text(1)},
        {QStringLiteral("email_confirmed_at"), created},
        {QStringLiteral("confirmed_at"), created},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("last_sign_in_at"), find.isNull(5) ? QJsonValue() : QJsonValue(find.text(5))},
        {QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                                                     {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
        {QStringLiteral("user_metadata"), QJsonDocument::fromJson(find.utf8(2)).object()},
        {QStringLiteral("identities"), QJsonArray()},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), find.text(4)},
        {QStringLiteral("is_anonymous"), false},
    };
}
