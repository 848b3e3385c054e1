// The addresses of the accounts the data file holds, kept in memory so that the server's thread
// can tell, without reading the file, whether a sign-in names an account that exists (its
// owner's attempt has a place in the hashing queue that sign-ins for other addresses cannot
// take). Read when the workers open, and kept up by sign-ups and address changes; shared by
// every worker thread and the server.
#pragma once

#include <QMutex>
#include <QSet>
#include <QString>

class SqliteDatabase;

class KnownAccounts
{
public:
    // Reads every account's address afresh; false when the file could not be read.
    bool load(SqliteDatabase &db);
    void add(const QString &email);
    bool contains(const QString &email) const;

private:
    mutable QMutex m_lock;
    QSet<QString> m_emails;
};
