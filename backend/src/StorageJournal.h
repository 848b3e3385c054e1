// Storage writes change a stored file and its row together. The row's change and a note of the
// file step it needs commit in one transaction; the step follows (a staged file renamed over the
// object's path, or the object's file removed), made durable with its folders, and then the note
// goes. The first server to start on a data folder does the steps that notes left by a crash
// still name, so that every row has its file and every file its row.
#pragma once

#include <QString>

class SpoolFile;
class SqliteDatabase;

class StorageJournal
{
public:
    explicit StorageJournal(SqliteDatabase &db) : m_db(db) {}

    // Creates the notes' table when it is missing.
    static bool prepare(SqliteDatabase &db, QString *error);
    // At start, before anything is served: does what every note left names, then drops them.
    static bool finishInterrupted(SqliteDatabase &db, const QString &dataDir, QString *error);
    static QString objectPath(const QString &dataDir, const QString &bucket, const QString &name);

    // The name a staged file has in the temporary area, as notes give it.
    static QString stagedName(const SpoolFile &staged);
    // Inside the caller's transaction: once it commits, the staged file becomes the object's
    // file, or, with no staged file named, the object's file goes.
    bool note(const QString &bucket, const QString &name, const QString &staged = {});
    // After the commit: the step itself, durable once it returns true.
    static bool place(const QString &path, SpoolFile &staged);
    static bool remove(const QString &path);
    // After the step: its note goes (only that one: a later write of the object has its own).
    void forget(const QString &bucket, const QString &name, const QString &staged = {});

    // Syncs a folder, so that the names created, renamed or removed in it last.
    static bool syncFolder(const QString &path);

private:
    SqliteDatabase &m_db;
};
