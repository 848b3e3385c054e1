/*
 * Prepares the database in two steps, a server start for the tables and a direct bulk load, before
 * any server is left running on it.
 */
#include "GeneratedDirectory.h"

#include "DemoInvestorGenerator.h"
#include "EmbeddedBackend.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"

#include <QDir>

void GeneratedDirectory::fill(const QString &folder, int investorCount)
{
    QString error;
    EmbeddedBackend migrate;
    migrate.setDemoInvestorCount(0);
    if (!migrate.start(folder, 0, &error))
        qFatal("migrate: %s", qPrintable(error));
    // Stopped before the file is opened directly below.
    migrate.stop();
    SqliteDatabase db;
    if (!db.open(QDir(folder).filePath("backend.sqlite"), &error)
        || !DemoInvestorGenerator::load(db, *TableCatalogue::builtIn().table("angel_investors"), investorCount, &error))
        qFatal("fill: %s", qPrintable(error));
    // Gives SQLite's query planner statistics on the rows just loaded.
    db.exec("ANALYZE");
}

void GeneratedDirectory::serve(const QString &folder, int investorCount, EmbeddedBackend &backend)
{
    fill(folder, investorCount);
    backend.setDemoInvestorCount(0);
    QString error;
    if (!backend.start(folder, 0, &error))
        qFatal("backend: %s", qPrintable(error));
}
