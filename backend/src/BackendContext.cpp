/*
 * Holds what the request handlers share (the data folder, the signing secret's users, the database
 * and a cache of row counts) and decides who a caller is and which tables they may read or write.
 * It must be opened before use, since authenticate needs both the signer and the database. A
 * request's keys are first checked by signature and time in readKeys; a user's session is then
 * looked up in the database. The resulting Caller is what visibility and writeRefusal judge by.
 */
#include "BackendContext.h"

#include "PrivateFiles.h"
#include "SchemaMigrator.h"

#include <QDateTime>
#include <QDir>
#include <QUrlQuery>

BackendContext::BackendContext(const QString &dataDir, const TableCatalogue &catalogue)
    : m_dataDir(dataDir), m_catalogue(catalogue)
{
}

// Each step needs the one before: the folder holds the secret and the database, and the anonymous
// key is signed with the secret. Migration is skipped when the caller says that it has been done.
// Any failure stops here with false.
bool BackendContext::open(QString *error, Schema schema)
{
    if (!PrivateFiles::makeFolder(m_dataDir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(m_dataDir);
        return false;
    }
    QByteArray secret;
    if (!TokenSigner::loadOrCreateSecret(QDir(m_dataDir).filePath(QStringLiteral("jwt-secret")), &secret, error))
        return false;
    m_signer = TokenSigner(secret);
    m_deviceProof = DeviceProof(secret);
    // The anonymous key only names the role; it is stable for as long as the secret is.
    m_anonKey = m_signer.sign(QJsonObject{{QStringLiteral("iss"), QStringLiteral("dorizozo")},
                                          {QStringLiteral("role"), QStringLiteral("anon")},
                                          {QStringLiteral("iat"), 1700000000},
                                          {QStringLiteral("exp"), 4102444800LL}});
    if (!m_db.open(QDir(m_dataDir).filePath(QStringLiteral("backend.sqlite")), error))
        return false;
    return schema == Schema::AlreadyMigrated || SchemaMigrator(m_db, m_catalogue).migrate(error);
}

bool BackendContext::readKeys(const BackendRequest &request, const TokenSigner &signer, QJsonObject *claims,
                              QString *failure)
{
    QByteArray apiKey = request.header("apikey");
    if (apiKey.isEmpty())
        apiKey = request.queryValue(QStringLiteral("apikey")).toUtf8();
    QByteArray bearer;
    const QByteArray authorization = request.header("authorization");
    // The scheme is seven characters with its space and matches in any case: "Bearer abc" gives
    // "abc". A header with nothing after the scheme counts as no bearer at all.
    if (authorization.size() > 7 && authorization.left(7).toLower() == "bearer ")
        bearer = authorization.mid(7).trimmed();
    if (apiKey.isEmpty() && bearer.isEmpty()) {
        *failure = QStringLiteral("No API key found in request");
        return false;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!apiKey.isEmpty()) {
        const TokenSigner::Check check = signer.verify(apiKey, now, claims);
        if (check != TokenSigner::Check::Valid) {
            *failure = QStringLiteral("Invalid API key");
            return false;
        }
    }
    // Checked after the API key, so when both are sent the bearer's claims are the ones left for
    // authenticate. Both must be valid; a good bearer does not make up for a bad API key.
    if (!bearer.isEmpty()) {
        const TokenSigner::Check check = signer.verify(bearer, now, claims);
        if (check != TokenSigner::Check::Valid) {
            *failure = TokenSigner::describe(check);
            return false;
        }
    }
    return true;
}

void BackendContext::setLimits(qint64 maxAnswerBytes, int writeWaitMs)
{
    m_maxAnswerBytes = maxAnswerBytes;
    m_db.setWriteWait(writeWaitMs);
}

// Fills caller only on success; on false, failure holds the reason and caller is untouched. The
// anonymous role needs no session and skips the database.
bool BackendContext::authenticate(const BackendRequest &request, Caller *caller, QString *failure)
{
    QJsonObject claims;
    if (!readKeys(request, m_signer, &claims, failure))
        return false;
    const QString role = claims.value(QStringLiteral("role")).toString();
    if (role == QLatin1String("anon")) {
        *caller = Caller();
        return true;
    }
    if (role != QLatin1String("authenticated")) {
        *failure = QStringLiteral("invalid JWT: unknown role");
        return false;
    }
    Caller user;
    user.role = Caller::Role::User;
    user.userId = claims.value(QStringLiteral("sub")).toString().toLower();
    user.email = claims.value(QStringLiteral("email")).toString();
    user.sessionId = claims.value(QStringLiteral("session_id")).toString();
    // A signed-out session ends its access tokens at once, not only when they expire.
    // A recovery link's session also ends when the link expires.
    const qint64 live = m_db.scalar(
        QStringLiteral("SELECT count(*) FROM auth_sessions s WHERE s.id = ? AND s.user_id = ? AND NOT EXISTS"
                       " (SELECT 1 FROM auth_recovery_sessions r WHERE r.session_id = s.id AND r.expires_at <= ?)"),
        {user.sessionId, user.userId, QDateTime::currentSecsSinceEpoch()});
    if (live == 0) {
        *failure = QStringLiteral("invalid JWT: session not found");
        return false;
    }
    *caller = user;
    return true;
}

// Returns -1 when the count is not cached. Any change of the write stamp empties the whole cache,
// as there is no record of which counts a write touched.
qint64 BackendContext::cachedCount(const QString &key)
{
    const QByteArray stamp = m_db.writeStamp();
    if (stamp != m_countsStamp) {
        m_counts.clear();
        m_countsStamp = stamp;
    }
    return m_counts.value(key, -1);
}

// Does not look at the stamp itself, so cachedCount has to be called before the counting. A write
// during the counting changes the stamp, and the next cachedCount then drops the value stored
// here.
void BackendContext::rememberCount(const QString &key, qint64 count)
{
    constexpr qsizetype MaxCachedCounts = 512;
    // A full cache is emptied as a whole, which keeps it at 512 entries without tracking their
    // age.
    if (m_counts.size() >= MaxCachedCounts)
        m_counts.clear();
    m_counts.insert(key, count);
}

BackendContext::Visibility BackendContext::visibility(const TableInfo &table, const Caller &caller)
{
    if (!caller.isUser())
        return Visibility::Nothing;
    return table.ownerColumn.isEmpty() ? Visibility::AllRows : Visibility::OwnRows;
}

// A default ApiError means that the write may go ahead. Tables without an owner column are
// read-only for users, though visibility shows them every row: 401 means sign in first, 403 that
// signing in does not help.
ApiError BackendContext::writeRefusal(const TableInfo &table, const Caller &caller)
{
    const QString message = QStringLiteral("permission denied for table %1").arg(table.name);
    if (!caller.isUser())
        return {401, QStringLiteral("42501"), message, {}, {}};
    if (table.ownerColumn.isEmpty())
        return {403, QStringLiteral("42501"), message, {}, {}};
    return {};
}
