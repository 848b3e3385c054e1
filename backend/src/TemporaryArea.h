// The data folder's temporary area (storage/.incoming/): staged uploads, and bodies and answers
// too large to hold in memory. A server holds it for as long as it serves; the first one on the
// folder finishes the storage writes a crash interrupted and then empties it, while one that
// finds another server on the folder leaves it as it is.
#pragma once

#include <QString>

class SqliteDatabase;

class TemporaryArea
{
public:
    TemporaryArea() = default;
    ~TemporaryArea();
    TemporaryArea(const TemporaryArea &) = delete;
    TemporaryArea &operator=(const TemporaryArea &) = delete;

    static QString pathIn(const QString &dataDir);
    bool open(const QString &dataDir, SqliteDatabase &db, QString *error);
    QString path() const { return m_path; }

private:
    void empty() const;

    QString m_path;
    // A lock file: shared while serving, exclusive for the sweep at start.
    int m_lock = -1;
};
