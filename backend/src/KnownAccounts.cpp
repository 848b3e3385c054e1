/*
 * Keeps a set of account addresses in memory behind one mutex, compared exactly as given.
 */
#include "KnownAccounts.h"

#include "SqliteDatabase.h"

bool KnownAccounts::load(SqliteDatabase &db)
{
    SqliteStatement read = db.prepare(QStringLiteral("SELECT email FROM auth_users"));
    QSet<QString> emails;
    while (read.next())
        emails.insert(read.text(0));
    if (!read.isValid() || read.failed())
        return false;
    // The lock is taken only after the query has ended well, so a failed read leaves the earlier
    // set in place.
    QMutexLocker locker(&m_lock);
    m_emails = std::move(emails);
    return true;
}

void KnownAccounts::add(const QString &email)
{
    QMutexLocker locker(&m_lock);
    m_emails.insert(email);
}

bool KnownAccounts::contains(const QString &email) const
{
    QMutexLocker locker(&m_lock);
    return m_emails.contains(email);
}
