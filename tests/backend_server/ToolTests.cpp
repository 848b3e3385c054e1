// The dorizozo-backend tool and what it is built from: CSV import (all or nothing, bad lines
// named), deterministic demo data, and schema migration of an older database file.
#include "DemoInvestorGenerator.h"
#include "InvestorCsvImporter.h"
#include "SchemaMigrator.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "TrigramIndex.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

ToolRun runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(testing_support::backendToolPath(), arguments);
    tool.waitForFinished(120000);
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName();
}

bool openDatabase(SqliteDatabase &db, const QString &dataDir)
{
    return db.open(QDir(dataDir).filePath(QStringLiteral("backend.sqlite")));
}

QStringList investorRows(const QString &dataDir)
{
    SqliteDatabase db;
    if (!openDatabase(db, dataDir))
        return {};
    SqliteStatement rows = db.prepare(QStringLiteral("SELECT id || '|' || name || '|' || coalesce(company_categories, '') FROM angel_investors ORDER BY id"));
    QStringList out;
    while (rows.next())
        out.append(rows.text(0));
    return out;
}

// Each row's folded search columns as the trigram index holds them, and as the table does: a
// rebuild of the index from the table would hold the latter.
QStringList trigramContent(SqliteDatabase &db, const QString &source)
{
    SqliteStatement rows = db.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                                          .arg(TrigramIndex::indexedColumns(*TableCatalogue::builtIn().table("angel_investors"))
                                                   .join(QStringLiteral(", ")),
                                               source));
    QStringList out;
    while (rows.next()) {
        QStringList values;
        for (int c = 0; c < rows.columnCount(); ++c)
            values.append(rows.isNull(c) ? QStringLiteral("<null>") : rows.text(c));
        out.append(values.join(QLatin1Char('|')));
    }
    return out;
}

// Each character's and character pair's row count as the count table holds it.
QMap<QString, qint64> storedGramCounts(SqliteDatabase &db)
{
    SqliteStatement rows = db.prepare(QStringLiteral("SELECT gram, row_count FROM angel_investors__grams WHERE row_count <> 0"));
    QMap<QString, qint64> counts;
    while (rows.next())
        counts.insert(rows.text(0), rows.int64(1));
    return counts;
}

// The same counts taken from every row's search text now: each piece of one or two characters
// without the column separator, once per row.
QMap<QString, qint64> recountedGrams(SqliteDatabase &db)
{
    SqliteStatement rows = db.prepare(QStringLiteral("SELECT search_text__fold FROM angel_investors WHERE search_text__fold IS NOT NULL"));
    QMap<QString, qint64> counts;
    while (rows.next()) {
        const QList<uint> text = rows.text(0).toUcs4();
        QSet<QString> grams;
        for (qsizetype i = 0; i < text.size(); ++i) {
            for (qsizetype length = 1; length <= 2 && i + length <= text.size(); ++length) {
                const QString gram = QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData() + i), length);
                if (!gram.contains(TableCatalogue::SearchTextSeparator))
                    grams.insert(gram);
            }
        }
        for (const QString &gram : std::as_const(grams))
            ++counts[gram];
    }
    return counts;
}

} // namespace

TEST(InvestorImport, QuotedFieldsAreReadWhole)
{
    QList<InvestorCsvImporter::Record> records;
    QString error;
    ASSERT_TRUE(InvestorCsvImporter::parse("name,link,description\r\n\"Kay, Ek\",l,\"says \"\"hi\"\"\non two lines\"\r\n\nLast,l2,\n", &records, &error));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(1).fields, QStringList({"Kay, Ek", "l", "says \"hi\"\non two lines"}));
    EXPECT_EQ(records.at(2).line, 5);
    EXPECT_EQ(records.at(2).fields, QStringList({"Last", "l2", ""}));
    EXPECT_FALSE(InvestorCsvImporter::parse("name\n\"never closed\n", &records, &error));
    EXPECT_TRUE(error.contains("line 2"));
}

TEST(InvestorImport, ToolImportsAllOrNothingAndNamesBadLines)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    const QString good = writeFile(dir, "good.csv",
                                   "name,link,funding_numeric,company_categories\n"
                                   "\"Ek, Kay\",https://d.example/1,1500000,\"Fintech, Payments\"\n"
                                   "Ora Vel,https://d.example/2,,Mobile\n");
    const ToolRun imported = runTool({"import-investors", good, "--data", data});
    EXPECT_EQ(imported.exitCode, 0) << imported.errors.toStdString();
    EXPECT_TRUE(imported.output.contains("Imported 2 investors"));
    EXPECT_EQ(investorRows(data).size(), 2);

    const QString bad = writeFile(dir, "bad.csv",
                                  "name,link,funding_numeric\n"
                                  "Fine One,https://d.example/3,10\n"
                                  "No Link,,20\n"
                                  "Bad Number,https://d.example/5,lots\n"
                                  "\"Short\",x\n");
    const ToolRun refused = runTool({"import-investors", bad, "--data", data});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.contains("line 3")) << refused.errors.toStdString();
    EXPECT_TRUE(refused.errors.contains("line 4")) << refused.errors.toStdString();
    EXPECT_TRUE(refused.errors.contains("line 5")) << refused.errors.toStdString();
    EXPECT_FALSE(refused.errors.contains("line 2")) << refused.errors.toStdString();
    EXPECT_EQ(investorRows(data).size(), 2) << "a file with a bad row changes nothing";

    const ToolRun unknownColumn = runTool({"import-investors", writeFile(dir, "cols.csv", "name,link,password\nA,l,x\n"), "--data", data});
    EXPECT_EQ(unknownColumn.exitCode, 1);
    EXPECT_TRUE(unknownColumn.errors.contains("\"password\" is not a column"));
}

// Bulk writes index and count their rows in one go after the insert: the index and the character
// counts end equal to a rebuild from the table, the index checks out whole, a refused import
// leaves both as they were, and single writes after a bulk one are kept again by the triggers.
TEST(InvestorImport, BulkWritesKeepTheTrigramIndexAndCharacterCountsEqualToARebuild)
{
    QTemporaryDir dir;
    SqliteDatabase db;
    ASSERT_TRUE(openDatabase(db, dir.path()));
    QString error;
    ASSERT_TRUE(SchemaMigrator(db, TableCatalogue::builtIn()).migrate(&error)) << error.toStdString();
    const TableInfo &table = *TableCatalogue::builtIn().table("angel_investors");
    const auto expectInStep = [&](const char *label) {
        EXPECT_EQ(trigramContent(db, "angel_investors__trigram"), trigramContent(db, "angel_investors")) << label;
        EXPECT_TRUE(db.exec("INSERT INTO angel_investors__trigram (angel_investors__trigram) VALUES ('integrity-check')")) << label;
        EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'angel_investors__trigram_insert'"), 1) << label;
        EXPECT_EQ(storedGramCounts(db), recountedGrams(db)) << label;
        EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name GLOB 'angel_investors__grams_*'"), 3) << label;
    };
    ASSERT_TRUE(DemoInvestorGenerator::load(db, table, 300, &error)) << error.toStdString();
    expectInStep("demo data");

    InvestorCsvImporter importer(db, table);
    ASSERT_TRUE(importer.import("name,link,description,company_name\n"
                                "Ünal Çelik,l/1,\"Straße der Gründer, \"\"quoted\"\"\",ÆRØ Labs\n"
                                "Rana Osei,l/2,,\n"
                                "ΣΊΣΥΦΟΣ Capital,l/3,Backs 100% of_founders,Star*Fund\n"))
        << importer.problems().join('\n').toStdString();
    expectInStep("import");
    const TrigramMatch match = TrigramIndex::match({"name", "description"}, SqliteDatabase::fold("straße der"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM angel_investors__trigram WHERE " + match.condition("angel_investors__trigram"),
                        match.binds()),
              1);

    const QStringList before = trigramContent(db, "angel_investors__trigram");
    EXPECT_FALSE(importer.import("name,link\nKept Out,l/4\nNo Link,\n"));
    EXPECT_EQ(trigramContent(db, "angel_investors__trigram"), before) << "a refused import indexes nothing";
    expectInStep("refused import");

    ASSERT_TRUE(db.exec("INSERT INTO angel_investors (id, name, link) VALUES ('2b1c3a64-0c55-4b8e-9f1e-2f4a5d6c7b8a', 'Single Row', 'l/5')"));
    expectInStep("a single insert after the bulk ones");
    ASSERT_TRUE(db.exec("UPDATE angel_investors SET name = 'Ωmega Ünit', description = NULL WHERE name = 'Rana Osei'"));
    expectInStep("an update of search columns");
    ASSERT_TRUE(db.exec("INSERT OR REPLACE INTO angel_investors (id, name, link)"
                        " SELECT id, 'Replaced Row', link FROM angel_investors WHERE name = 'Ωmega Ünit'"));
    expectInStep("a replaced row");
    ASSERT_TRUE(db.exec("DELETE FROM angel_investors WHERE name IN ('Single Row', 'Replaced Row')"));
    expectInStep("a delete");

    // A file from before the counts gets them, for every row, when it is next opened.
    ASSERT_TRUE(db.exec("DROP TRIGGER angel_investors__grams_insert; DROP TRIGGER angel_investors__grams_update;"
                        "DROP TRIGGER angel_investors__grams_delete; DROP TABLE angel_investors__grams;"));
    ASSERT_TRUE(SchemaMigrator(db, TableCatalogue::builtIn()).migrate(&error)) << error.toStdString();
    expectInStep("a file migrated from before the counts");
}

TEST(DemoData, GeneratorIsDeterministicAndVaried)
{
    const QList<QJsonObject> first = DemoInvestorGenerator().generate(300);
    const QList<QJsonObject> second = DemoInvestorGenerator().generate(300);
    EXPECT_EQ(first, second);
    EXPECT_NE(DemoInvestorGenerator(7).generate(5), DemoInvestorGenerator(8).generate(5));

    QSet<QString> ids, types, places, names;
    for (const QJsonObject &row : first) {
        ids.insert(row.value("id").toString());
        types.insert(row.value("investor_type").toString());
        places.insert(row.value("location_identifiers").toString());
        names.insert(row.value("name").toString());
        EXPECT_FALSE(row.value("company_categories").toString().isEmpty());
        EXPECT_TRUE(row.value("linkedin").toString().startsWith("https://www.linkedin.com/in/"));
    }
    EXPECT_EQ(ids.size(), 300);
    EXPECT_GT(names.size(), 280);
    EXPECT_GE(types.size(), 4);
    EXPECT_GE(places.size(), 15);
}

// A description reads as a sentence: the role's article agrees with it and its initials stay.
TEST(DemoData, DescriptionsNameTheRoleWithItsArticle)
{
    QSet<QString> phrases;
    for (const QJsonObject &row : DemoInvestorGenerator().generate(300)) {
        const QString description = row.value("description").toString();
        const QString name = row.value("name").toString();
        ASSERT_TRUE(description.startsWith(name + QStringLiteral(" is "))) << description.toStdString();
        const QString phrase = description.mid(name.size() + 4).section(QStringLiteral(" at "), 0, 0);
        phrases.insert(phrase);
        const QString role = row.value("primary_job_title").toString();
        EXPECT_EQ(phrase.section(QLatin1Char(' '), 1).compare(role, Qt::CaseInsensitive), 0) << description.toStdString();
        const bool vowel = QStringLiteral("aeiouAEIOU").contains(role.front());
        EXPECT_TRUE(phrase.startsWith(vowel ? QStringLiteral("an ") : QStringLiteral("a "))) << description.toStdString();
        for (const QString &word : role.split(QLatin1Char(' '))) {
            if (word.size() > 1 && word == word.toUpper()) {
                EXPECT_TRUE(phrase.contains(word)) << description.toStdString();
            }
        }
    }
    EXPECT_GE(phrases.size(), 3);
}

TEST(DemoData, ToolWritesTheSameDirectoryTwice)
{
    QTemporaryDir dir;
    const ToolRun one = runTool({"demo-data", "--count", "40", "--data", dir.filePath("one")});
    const ToolRun two = runTool({"demo-data", "--count", "40", "--data", dir.filePath("two")});
    ASSERT_EQ(one.exitCode, 0) << one.errors.toStdString();
    ASSERT_EQ(two.exitCode, 0) << two.errors.toStdString();
    const QStringList rows = investorRows(dir.filePath("one"));
    EXPECT_EQ(rows.size(), 40);
    EXPECT_EQ(rows, investorRows(dir.filePath("two")));

    const ToolRun again = runTool({"demo-data", "--count", "40", "--data", dir.filePath("one")});
    EXPECT_EQ(again.exitCode, 0) << again.errors.toStdString();
    EXPECT_TRUE(again.output.contains("40 of the 40 demo investors were already in the directory")) << again.output.toStdString();
    EXPECT_EQ(investorRows(dir.filePath("one")), rows) << "nothing is written twice";
}

// Every app start seeds the demo investors, so the tool usually finds them: it adds only the
// missing ones and still writes the source folder for all of them.
TEST(DemoData, ToolOnADirectoryThatHoldsTheDemoInvestors)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    ASSERT_EQ(runTool({"demo-data", "--count", "30", "--data", data}).exitCode, 0);
    ASSERT_EQ(runTool({"demo-data", "--count", "45", "--data", dir.filePath("fresh")}).exitCode, 0);

    const QString source = dir.filePath("source");
    const ToolRun more = runTool({"demo-data", "--count", "45", "--data", data, "--source", source});
    ASSERT_EQ(more.exitCode, 0) << more.errors.toStdString();
    EXPECT_TRUE(more.output.contains("30 of the 45 demo investors were already in the directory")) << more.output.toStdString();
    EXPECT_TRUE(more.output.contains("Wrote 15 demo investors")) << more.output.toStdString();
    EXPECT_EQ(investorRows(data), investorRows(dir.filePath("fresh"))) << "the same 45 rows, none twice";
    EXPECT_FALSE(QDir(source).isEmpty()) << "the source folder is written";
    EXPECT_EQ(more.output.count(QStringLiteral("LinkedIn source folder")), 1) << "said once: " << more.output.toStdString();

    struct Refusal
    {
        const char *label;
        QStringList arguments;
        int exitCode;
        QString message;
    };
    QFile blocker(dir.filePath("a-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const QList<Refusal> refusals = {
        {"negative count", {"--count", "-3"}, 2, "--count takes a whole number of 0 or more, not \"-3\""},
        {"count not a number", {"--count", "many"}, 2, "--count takes a whole number of 0 or more, not \"many\""},
        {"source under a file", {"--count", "50", "--source", blocker.fileName() + "/source"}, 1, "cannot write the source folder"},
    };
    for (const Refusal &refusal : refusals) {
        const ToolRun run = runTool(QStringList{"demo-data", "--data", data} + refusal.arguments);
        EXPECT_EQ(run.exitCode, refusal.exitCode) << refusal.label;
        EXPECT_TRUE(run.errors.contains(refusal.message)) << refusal.label << ": " << run.errors.toStdString();
        EXPECT_EQ(investorRows(data).size(), 45) << refusal.label << ": nothing was written";
    }
}

TEST(SchemaMigration, AddsMissingColumnsAndKeepsRows)
{
    QTemporaryDir dir;
    SqliteDatabase db;
    ASSERT_TRUE(openDatabase(db, dir.path()));
    ASSERT_TRUE(db.exec("CREATE TABLE angel_investors (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, link TEXT NOT NULL);"
                        "INSERT INTO angel_investors VALUES ('2b1c3a64-0c55-4b8e-9f1e-2f4a5d6c7b8a', 'Old Row', 'l');"));
    QString error;
    ASSERT_TRUE(SchemaMigrator(db, TableCatalogue::builtIn()).migrate(&error)) << error.toStdString();
    ASSERT_TRUE(SchemaMigrator(db, TableCatalogue::builtIn()).migrate(&error)) << "migrating twice is harmless: " << error.toStdString();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM pragma_table_info('angel_investors') WHERE name = 'investor_type'"), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM angel_investors WHERE name__fold = 'old row'"), 1) << "existing rows are folded for search";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM angel_investors WHERE search_text__fold = ?", {QStringLiteral("old row\x1f\x1f\x1f\x1f")}), 1)
        << "existing rows get their search text";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM angel_investors__trigram WHERE angel_investors__trigram MATCH ?",
                        {QStringLiteral("{name__fold} : \"old r\"")}),
              1)
        << "existing rows are in the trigram index";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM schema_migrations WHERE version = ?", {TableCatalogue::builtIn().version()}), 1);
    for (const QString &table : TableCatalogue::builtIn().tableNames())
        EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {table}), 1) << table.toStdString();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'matched_investors_key_user_id_investor_id'"), 1);
}

// A file written before the joined search text existed: its triggers and search index have
// another shape, so every row is folded again and the index is rebuilt on the new columns.
TEST(SchemaMigration, RefoldsRowsWhenTheSearchLayoutChanged)
{
    QTemporaryDir dir;
    SqliteDatabase db;
    ASSERT_TRUE(openDatabase(db, dir.path()));
    QString error;
    ASSERT_TRUE(SchemaMigrator(db, TableCatalogue::builtIn()).migrate(&error)) << error.toStdString();
    ASSERT_TRUE(db.exec("INSERT INTO angel_investors (id, name, link, company_name) VALUES"
                        " ('2b1c3a64-0c55-4b8e-9f1e-2f4a5d6c7b8a', 'Ärzte Fund', 'l', 'ÆON');"
                        "DROP TRIGGER angel_investors_fold_insert; DROP TRIGGER angel_investors_fold_update;"
                        "UPDATE angel_investors SET name__fold = 'stale', search_text__fold = 'stale';"
                        "CREATE TRIGGER angel_investors_fold_insert AFTER INSERT ON angel_investors BEGIN SELECT 1; END;"
                        "DROP INDEX angel_investors_search; CREATE INDEX angel_investors_search ON angel_investors (name, name__fold);"));
    ASSERT_TRUE(SchemaMigrator(db, TableCatalogue::builtIn()).migrate(&error)) << error.toStdString();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM angel_investors WHERE name__fold = ? AND search_text__fold = ?",
                        {QStringLiteral("ärzte fund"), QStringLiteral("ärzte fund\x1f\x1f\x1f\x1f" "æon")}),
              1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM pragma_index_info('angel_investors_search') WHERE name = 'search_text__fold'"), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'angel_investors_search_text'"), 1);
}
