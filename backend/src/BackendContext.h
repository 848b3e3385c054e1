// What every handler of the backend shares on the backend thread: the database, the catalogue,
// the token signer and settings, and the rules that say who the caller is and what they may touch.
#pragma once

#include "BackendHttp.h"
#include "DeviceProof.h"
#include "KnownAccounts.h"
#include "SignInThrottle.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "TokenSigner.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <memory>

struct Caller
{
    enum class Role { Anonymous, User };
    Role role = Role::Anonymous;
    QString userId; // lower case
    QString email;
    QString sessionId;

    bool isUser() const { return role == Role::User; }
};

class BackendContext
{
public:
    enum class Visibility { Nothing, OwnRows, AllRows };

    // Whether open() brings the schema up to date (the first connection) or trusts that an
    // earlier connection of this process did.
    enum class Schema { Migrate, AlreadyMigrated };

    BackendContext(const QString &dataDir, const TableCatalogue &catalogue);

    bool open(QString *error, Schema schema = Schema::Migrate);

    SqliteDatabase &db() { return m_db; }
    const TableCatalogue &catalogue() const { return m_catalogue; }
    const TokenSigner &signer() const { return m_signer; }
    const DeviceProof &deviceProof() const { return m_deviceProof; }
    QString dataDir() const { return m_dataDir; }
    QByteArray anonKey() const { return m_anonKey; }
    int accessTokenLifetime() const { return m_accessTokenLifetime.load(); }
    void setAccessTokenLifetime(int seconds) { m_accessTokenLifetime.store(seconds); }
    // The largest answer a read may build, and how long a write waits for another writer.
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }
    void setLimits(qint64 maxAnswerBytes, int writeWaitMs);
    // Failed sign-ins are counted across every connection of the server that shares this.
    SignInThrottle &signInThrottle() { return *m_signInThrottle; }
    void shareSignInThrottle(std::shared_ptr<SignInThrottle> throttle) { m_signInThrottle = std::move(throttle); }
    // The accounts' addresses, kept up by every connection of the server that shares this.
    KnownAccounts &knownAccounts() { return *m_knownAccounts; }
    void shareKnownAccounts(std::shared_ptr<KnownAccounts> accounts) { m_knownAccounts = std::move(accounts); }

    // Resolves the caller from the Authorization bearer or the apikey header. On failure the
    // status (401) and a message are returned through the pointers.
    bool authenticate(const BackendRequest &request, Caller *caller, QString *failure);
    // The claims of the request's apikey and bearer token, if every one it carries is valid;
    // reads no database, so it may judge a request before its body has arrived.
    static bool readKeys(const BackendRequest &request, const TokenSigner &signer, QJsonObject *claims, QString *failure);

    // Exact counts of a search are kept until anything is written, so paging through one
    // search counts it once. The key is the full SQL with its bound values.
    qint64 cachedCount(const QString &key);
    void rememberCount(const QString &key, qint64 count);

    // Row-level rules: users see and change only rows they own; shared tables (no owner
    // column) are read-only to signed-in users; anonymous callers see nothing.
    static Visibility visibility(const TableInfo &table, const Caller &caller);
    static ApiError writeRefusal(const TableInfo &table, const Caller &caller);

private:
    QString m_dataDir;
    const TableCatalogue &m_catalogue;
    SqliteDatabase m_db;
    TokenSigner m_signer;
    DeviceProof m_deviceProof;
    QByteArray m_anonKey;
    std::atomic<int> m_accessTokenLifetime = 3600;
    qint64 m_maxAnswerBytes = 32 * 1024 * 1024;
    std::shared_ptr<SignInThrottle> m_signInThrottle = std::make_shared<SignInThrottle>();
    std::shared_ptr<KnownAccounts> m_knownAccounts = std::make_shared<KnownAccounts>();
    QHash<QString, qint64> m_counts;
    QByteArray m_countsStamp;
};
