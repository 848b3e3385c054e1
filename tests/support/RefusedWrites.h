// A table of the account session's embedded backend that refuses one kind of write, as a server
// whose database fails does, until end() or the end of the scope.
#pragma once

#include "platform/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

class RefusedWrites
{
public:
    // operation: INSERT, UPDATE or DELETE.
    RefusedWrites(const QString &table, const QString &operation)
        : m_trigger(QStringLiteral("refuse_%1_%2").arg(table, operation).toLower())
    {
        m_active = run(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused'); END;").arg(m_trigger, operation, table));
    }
    ~RefusedWrites() { end(); }
    RefusedWrites(const RefusedWrites &) = delete;
    RefusedWrites &operator=(const RefusedWrites &) = delete;

    // False when the refusal could not be set up.
    bool active() const { return m_active; }

    // False when the table could not be given back its writes.
    bool end()
    {
        if (!m_active)
            return true;
        m_active = false;
        return run(QStringLiteral("DROP TRIGGER %1;").arg(m_trigger));
    }

private:
    static bool run(const QString &sql)
    {
        sqlite3 *db = nullptr;
        const QByteArray path = QFile::encodeName(QDir(AppSettings::shared().dataDirectory()).filePath(QStringLiteral("backend.sqlite")));
        if (sqlite3_open(path.constData(), &db) != SQLITE_OK) {
            sqlite3_close(db);
            return false;
        }
        // The backend may be writing (an action being tracked) at this moment.
        sqlite3_busy_timeout(db, 10000);
        const bool done = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return done;
    }

    QString m_trigger;
    bool m_active = false;
};
