// The real server started on a data folder of an older release that holds one founder's
// duplicate shortlist rows in every outreach state (tests/backend_server/person_merge_cases.json,
// which the PostgreSQL schema's test reads too): what each merge keeps, read back over HTTP; then
// the standard SQLite library (Python's sqlite3 module) checks, vacuums and writes the data file,
// and the next start keys and merges the row it wrote. Runs against this build's server and,
// when DORIZOZO_RELEASE_BACKEND names one, a release build's.
#include "RawHttpClient.h"
#include "ServerProcess.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString PersonKey = QStringLiteral("profile_key");

// The path starts at the source directory, so the working directory does not matter. When the file
// cannot be opened or parsed the object comes back empty, and the test stops at its check that
// there are cases.
QJsonObject mergeCases()
{
    QFile file(QDir(testing_support::sourceDirectory()).filePath(QStringLiteral("tests/backend_server/person_merge_cases.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Builds a fixed UUID from the two indexes, so a test can name a row without looking it up: case
// 12, row 3 gives 00000000-0000-4000-8000-001200000003. The zero padding makes the ids of one case
// sort in row order, which the comparison of merged ids relies on.
QString rowId(qsizetype caseIndex, qsizetype rowIndex)
{
    return QStringLiteral("00000000-0000-4000-8000-%1%2").arg(caseIndex, 4, 10, QLatin1Char('0')).arg(rowIndex, 8, 10, QLatin1Char('0'));
}

// A value of the cases with "{person}" standing for the case's own name.
QJsonValue forPerson(const QJsonValue &value, const QString &person)
{
    // Only a string is searched for the placeholder. Numbers, booleans, nulls and arrays pass
    // unchanged, so a placeholder inside an array element would stay as written.
    return value.isString() ? QJsonValue(value.toString().replace(QStringLiteral("{person}"), person)) : value;
}

// A row of a case: its template's cells under its own.
QJsonObject caseRow(const QJsonObject &templates, const QJsonObject &row, const QString &person)
{
    // This is a copy, so the row's own cells never alter the template for the next row. A template
    // name that is not found gives an empty object, and the row then has its own cells alone.
    QJsonObject cells = templates.value(row.value(QStringLiteral("as")).toString()).toObject();
    for (auto it = row.begin(); it != row.end(); ++it) {
        // "as" only names the template. It must not reach the cells, because each of their keys
        // becomes a column name in insertRow().
        if (it.key() != QLatin1String("as"))
            cells.insert(it.key(), it.value());
    }
    // The name is filled in after the two sets of cells are joined, so placeholders from the
    // template and from the row are both replaced.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        it.value() = forPerson(it.value(), person);
    return cells;
}

// Turns a cell of the cases into a value to bind. SQLite has no boolean type, so true and false
// become 1 and 0, and an array becomes compact JSON text such as ["a","b"]. Null and objects fall
// to the default and give an invalid QVariant.
QVariant sqliteValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

} // namespace

// Holds one data folder through several server runs. A test sets dataPath, calls start(), and
// talks to the server over HTTP with exchange(), signUp() and rows(). The helpers that open the
// data file directly, makeOlder() and runPython(), stop the server first, so start() has to be
// called again before the next request.
class PersonMergeTest : public ::testing::Test
{
protected:
    // Starts the given build on whatever dataPath holds by now, which is how a test makes the
    // server take up changes to the file. A failed assertion leaves only this function, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void start(const ServerBuild &build)
    {
        // The running server has to go first: the assignment below builds the new process before
        // it drops the old one, and without this line two servers would have the same folder open.
        server.reset();
        server = std::make_unique<ServerProcess>(build.program, dataPath);
        ASSERT_TRUE(server->waitUntilListening()) << build.label;
    }

    // Sends one request on a connection of its own, with the head written by hand. An empty token
    // leaves the Authorization header out, and an empty body the content type. If no whole answer
    // arrives in time the status is 0, so a check of the status fails.
    HttpAnswer exchange(const QByteArray &method, const QByteArray &path, const QByteArray &body = {}, const QByteArray &token = {})
    {
        QByteArray head = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + server->anonKey + "\r\n";
        if (!token.isEmpty())
            head += "Authorization: Bearer " + token + "\r\n";
        if (!body.isEmpty())
            head += "Content-Type: application/json\r\n";
        RawHttpClient client(server->port);
        // The length is sent even for an empty body, as 0, and the empty line after it ends the
        // head.
        client.send(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        return client.readAnswer();
    }

    // A founder's id and access token.
    std::pair<QString, QByteArray> signUp(const QByteArray &email)
    {
        const HttpAnswer session = exchange("POST", "/auth/v1/signup", R"({"email":")" + email + R"(","password":"a long passphrase"})");
        EXPECT_EQ(session.status, 200) << session.body.toStdString();
        return {session.object().value("user").toObject().value("id").toString(), session.object().value("access_token").toString().toLatin1()};
    }

    // Reads every column of the rows this token may see. The fixed order by id lets two readings
    // be compared as whole arrays, as the check that a later start changes nothing does.
    QJsonArray rows(const QByteArray &table, const QByteArray &token)
    {
        const HttpAnswer answer = exchange("GET", "/rest/v1/" + table + "?select=*&order=id", {}, token);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.rows();
    }

    // Takes the file back to an older release's layout: no stored key, no person index and no
    // trigger on the link.
    void makeOlder(const std::function<void(SqliteDatabase &)> &write)
    {
        // The server must have let go of the data file before its tables are altered from here.
        server.reset();
        SqliteDatabase db;
        QString error;
        ASSERT_TRUE(db.open(QDir(dataPath).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
        // The indexes go before the column, since SQLite refuses to drop a column that an index
        // still uses. Deleting the version's row from schema_migrations takes away the record that
        // this layout was applied. Only the trigger may be missing: an index that is not there
        // fails the whole step.
        ASSERT_TRUE(db.exec(QStringLiteral("DROP TRIGGER IF EXISTS linkedin_profiles_link_changed;"
                                           "DROP INDEX linkedin_profiles_person_key; DROP INDEX linkedin_profiles_unkeyed;"
                                           "DROP INDEX linkedin_profiles_idx_user_id_profile_key;"
                                           "ALTER TABLE linkedin_profiles DROP COLUMN profile_key; DELETE FROM schema_migrations WHERE version = %1;")
                                .arg(TableCatalogue::builtIn().version()),
                            &error))
            << error.toStdString();
        // The caller's rows go in now, while no person index exists to refuse several rows of one
        // founder for the same person.
        write(db);
    }

    // Writes the cells as one row, naming only the columns given. Names cannot be bound, so they
    // are quoted into the statement, while the values are bound: cells for id and name give two
    // quoted names and "?,?". A failure returns from here only; the check around makeOlder() then
    // stops the test.
    static void insertRow(SqliteDatabase &db, const QJsonObject &cells)
    {
        // The keys come sorted, and both the values and the quoted names are built from this one
        // list, so each value meets its own column.
        const QStringList columns = cells.keys();
        QVariantList values;
        for (const QString &column : columns)
            values.append(sqliteValue(cells.value(column)));
        QStringList quoted;
        for (const QString &column : columns)
            quoted.append(TableCatalogue::quoted(column));
        SqliteStatement insert = db.prepare(QStringLiteral("INSERT INTO linkedin_profiles (%1) VALUES (%2)")
                                                .arg(quoted.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        insert.bindAll(values);
        ASSERT_TRUE(insert.run()) << insert.error().toStdString();
    }

    // Python's sqlite3 module, which knows none of the server's functions, on the stopped
    // server's file: its integrity check, a VACUUM and an insert of one row; what it printed.
    QString underStandardSqlite(const QJsonObject &row)
    {
        // The integrity check comes first, so it judges the file as the server left it; SQLite
        // answers with the single line "ok" when it finds nothing wrong. VACUUM cannot run inside
        // a transaction, and Python's module opens one before an INSERT, so VACUUM has to come
        // before the insert.
        return runPython(R"py(
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
check = [line for (line,) in db.execute("PRAGMA integrity_check")]
db.execute("VACUUM")
row = json.loads(sys.argv[2])
db.execute("INSERT INTO linkedin_profiles (%s) VALUES (%s)" % (", ".join('"%s"' % c for c in row), ", ".join("?" * len(row))),
           list(row.values()))
db.commit()
print(" ".join(check))
)py",
                         QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)));
    }

    // The same module changes a row's link, as a tool would; the row's stored key it then reads.
    QString linkChangedUnderStandardSqlite(const QString &id, const QString &link)
    {
        // The key is read back before any server has seen the change, so it shows what the file's
        // own schema did. A NULL key is printed as Python's None, which the test compares as the
        // text "None".
        return runPython(R"py(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE linkedin_profiles SET profile_url = ? WHERE id = ?", (sys.argv[3], sys.argv[2]))
db.commit()
print(db.execute("SELECT profile_key FROM linkedin_profiles WHERE id = ?", (sys.argv[2],)).fetchone()[0])
)py",
                         id, link);
    }

    // Runs a Python script on the stopped server's data file (its first argument); what it printed.
    QString runPython(const char *script, const QString &argument, const QString &another = {})
    {
        server.reset();
        QStringList arguments{QStringLiteral("-c"), QString::fromUtf8(script), QDir(dataPath).filePath(QStringLiteral("backend.sqlite")), argument};
        // Null means the argument was not given; an empty string is still passed on, so the
        // script's argument positions hold.
        if (!another.isNull())
            arguments.append(another);
        QProcess python;
        python.start(QStringLiteral("python3"), arguments);
        // This is false when python3 could not be started as well as when it took more than a
        // minute.
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    }

    // Set by each test before its first start(), to a temporary folder that belongs to the current
    // turn of its loop.
    QString dataPath;
    // Null while no server runs, the only state in which the helpers here open the data file
    // themselves.
    std::unique_ptr<ServerProcess> server;
};

// Goes through one folder per build. A first start creates the tables and two founders, the file
// is taken back to the older layout and filled with the cases, and a second start merges them. The
// later steps build on that result: a row written by Python, a start that must change nothing, and
// a link changed by Python, so their order matters.
TEST_F(PersonMergeTest, AnOlderFoldersDuplicatesKeepWhatTheFounderDidAndTheFileStaysTheStandardToolsOwn)
{
    const QJsonObject fixture = mergeCases();
    const QJsonObject templates = fixture.value("templates").toObject();
    const QJsonArray cases = fixture.value("cases").toArray();
    ASSERT_FALSE(cases.isEmpty());
    for (const ServerBuild &build : serverBuilds()) {
        const std::string label = build.label;
        // A new folder for each build, so that no build starts from data another has already
        // merged.
        const QTemporaryDir folder;
        dataPath = folder.path();
        ASSERT_NO_FATAL_FAILURE(start(build)) << label;
        const std::pair<QString, QByteArray> founderSession = signUp("founder@example.com");
        const std::pair<QString, QByteArray> otherSession = signUp("other@example.com");
        const QString founder = founderSession.first;
        const QByteArray token = founderSession.second;
        const QString firstPerson = QStringLiteral("person-0");
        ASSERT_NO_FATAL_FAILURE(makeOlder([&](SqliteDatabase &db) {
            for (qsizetype c = 0; c < cases.size(); ++c) {
                const QJsonArray caseRows = cases.at(c).toObject().value("rows").toArray();
                for (qsizetype r = 0; r < caseRows.size(); ++r) {
                    // Each case gets a person of its own, person-0, person-1 and so on. All cases
                    // belong to the same founder, so a shared name would merge rows across cases.
                    QJsonObject cells = caseRow(templates, caseRows.at(r).toObject(), QStringLiteral("person-%1").arg(c));
                    cells.insert("id", rowId(c, r));
                    cells.insert("user_id", founder);
                    insertRow(db, cells);
                }
            }
            // A second founder's row for the first case's person. Case number 999 keeps its id
            // apart from those of the cases, and the row must survive because merging stays within
            // one founder.
            insertRow(db, QJsonObject{{"id", rowId(999, 0)}, {"user_id", otherSession.first}, {"profile_url", "https://www.linkedin.com/in/" + firstPerson},
                                      {"name", "Another founder's"}, {"archived", false}, {"created_at", "2024-01-01T00:00:00+00:00"}});
        })) << label;

        // This is the start that finds the older layout and does the merging; everything read
        // below is its result.
        ASSERT_NO_FATAL_FAILURE(start(build)) << label;
        QHash<QString, QJsonObject> byId;
        for (const QJsonValue &row : rows("linkedin_profiles", token))
            byId.insert(row.toObject().value("id").toString(), row.toObject());
        // Each row of linkedin_profiles_merged holds a whole profile and the id of the row it was
        // merged into. Grouping by that id gives, for each kept row, the ids of the rows it
        // absorbed.
        QHash<QString, QStringList> setAsideFor;
        for (const QJsonValue &row : rows("linkedin_profiles_merged", token))
            setAsideFor[row.toObject().value("kept_id").toString()].append(row.toObject().value("profile").toObject().value("id").toString());
        for (qsizetype c = 0; c < cases.size(); ++c) {
            const QJsonObject test = cases.at(c).toObject();
            const QString person = QStringLiteral("person-%1").arg(c);
            const std::string caseLabel = label + ", " + test.value("label").toString().toStdString();
            const qsizetype rowCount = test.value("rows").toArray().size();
            QList<qsizetype> deleted;
            for (const QJsonValue &index : test.value("deleted").toArray())
                deleted.append(index.toInt());
            // A null "kept" marks a case whose rows must not be merged: every one of them is still
            // there, and none has been given a key.
            if (test.value("kept").isNull()) {
                for (qsizetype r = 0; r < rowCount; ++r) {
                    ASSERT_TRUE(byId.contains(rowId(c, r))) << caseLabel;
                    EXPECT_TRUE(byId.value(rowId(c, r)).value(PersonKey).isNull()) << caseLabel;
                }
                continue;
            }
            const QString keptId = rowId(c, test.value("kept").toInt());
            QStringList mergedIds;
            for (qsizetype r = 0; r < rowCount; ++r) {
                // Rows listed under "deleted" stay in the table beside the kept one. With three
                // rows, kept 1 and deleted [2], rows 1 and 2 must be found and row 0 must have
                // been set aside.
                const bool stays = rowId(c, r) == keptId || deleted.contains(r);
                EXPECT_EQ(byId.contains(rowId(c, r)), stays) << caseLabel << ", row " << r;
                if (!stays)
                    mergedIds.append(rowId(c, r));
            }
            QStringList setAside = setAsideFor.value(keptId);
            // The rows were read in the order of the merged table's own ids, so they are sorted
            // here; mergedIds is already ascending, since it was filled in row order.
            setAside.sort();
            EXPECT_EQ(setAside, mergedIds) << caseLabel << ": every merged row is kept whole beside the row kept";
            ASSERT_TRUE(byId.contains(keptId)) << caseLabel;
            const QJsonObject kept = byId.value(keptId);
            EXPECT_TRUE(kept.value(PersonKey).toString().startsWith(QLatin1String("linkedin.com/in/"))) << caseLabel;
            const QJsonObject expected = test.value("expect").toObject();
            // Only the columns a case names are compared, so a case states just the cells its
            // merge is about.
            for (auto it = expected.begin(); it != expected.end(); ++it)
                EXPECT_EQ(kept.value(it.key()), forPerson(it.value(), person)) << caseLabel << ", " << it.key().toStdString();
        }
        EXPECT_EQ(rows("linkedin_profiles", otherSession.second).size(), 1) << label << ": another founder's row of a person stays";

        // The first case's person as another tool writes it: no stored key, further in its outreach.
        const QString written = rowId(1000, 0);
        const QString check = underStandardSqlite(QJsonObject{{"id", written}, {"user_id", founder},
                                                              {"profile_url", "HTTPS://WWW.LINKEDIN.COM/IN/" + firstPerson.toUpper()},
                                                              {"outreach_status", "meeting completed"}, {"archived", 0},
                                                              {"created_at", "2024-06-01T00:00:00+00:00"}});
        EXPECT_EQ(check, QStringLiteral("ok")) << label;
        ASSERT_NO_FATAL_FAILURE(start(build)) << label;
        QJsonArray afterTool = rows("linkedin_profiles", token);
        QJsonObject keptAfterTool;
        for (const QJsonValue &row : afterTool) {
            EXPECT_NE(row.toObject().value("id").toString(), rowId(0, cases.at(0).toObject().value("kept").toInt()))
                << label << ": the row the tool wrote went further, so it is kept";
            if (row.toObject().value("id").toString() == written)
                keptAfterTool = row.toObject();
        }
        EXPECT_EQ(keptAfterTool.value(PersonKey).toString(), "linkedin.com/in/" + firstPerson) << label;
        // Python's row had no connection request and no contact flag, so both values can only have
        // come from the row merged into it.
        EXPECT_EQ(keptAfterTool.value("linkedin_connection_request").toString(), "Founder's request") << label;
        EXPECT_EQ(keptAfterTool.value("contact").toBool(), true) << label;
        // A plain insert for the same person must meet the unique key again, which shows that the
        // row Python wrote is now guarded like any other.
        const HttpAnswer again = exchange("POST", "/rest/v1/linkedin_profiles",
                                          R"({"profile_url":"https://www.linkedin.com/in/)" + firstPerson.toUtf8() + R"(","name":"Again"})", token);
        EXPECT_EQ(again.status, 409) << label << ": " << again.body.toStdString();

        ASSERT_NO_FATAL_FAILURE(start(build)) << label;
        // Whole rows are compared, every column included, so a second merge or a rewritten cell
        // would show here.
        EXPECT_EQ(rows("linkedin_profiles", token), afterTool) << label << ": a later start changes nothing";

        // The tool changes the row's link to another person: the stored key goes with the old
        // link, the next start keys the row as the new person, and the old person is free again.
        EXPECT_EQ(linkChangedUnderStandardSqlite(written, QStringLiteral("https://www.linkedin.com/in/Renamed-Person")).toStdString(), "None")
            << label;
        ASSERT_NO_FATAL_FAILURE(start(build)) << label;
        QJsonObject renamed;
        for (const QJsonValue &row : rows("linkedin_profiles", token)) {
            if (row.toObject().value("id").toString() == written)
                renamed = row.toObject();
        }
        EXPECT_EQ(renamed.value(PersonKey).toString().toStdString(), "linkedin.com/in/renamed-person") << label;
        // Without www, with a closing slash and in small letters, this link differs from the
        // stored one as text but gives the same key, so it is refused.
        const HttpAnswer renamedAgain = exchange("POST", "/rest/v1/linkedin_profiles", R"({"profile_url":"https://linkedin.com/in/renamed-person/","name":"Again"})", token);
        EXPECT_EQ(renamedAgain.status, 409) << label << ": " << renamedAgain.body.toStdString();
        // Nothing holds the first person's key any longer, so this insert succeeds where the same
        // link was refused before.
        const HttpAnswer formerPerson = exchange("POST", "/rest/v1/linkedin_profiles",
                                                 R"({"profile_url":"https://www.linkedin.com/in/)" + firstPerson.toUtf8() + R"(","name":"Back"})", token);
        EXPECT_EQ(formerPerson.status, 201) << label << ": " << formerPerson.body.toStdString();
        // The server belongs to the fixture and would outlive this turn of the loop, while the
        // folder is deleted at its end, so the server has to be stopped first.
        server.reset();
    }
}

// Keys the server did not give as today's rule does: one an older release stored with the link's
// letters decomposed (a second row of a person who has a row already), and one a tool wrote that
// names another person. The next start keys both from their links, merging the first into the
// person's row, and the person the wrong key named is free.
TEST_F(PersonMergeTest, KeysAnOlderRuleOrAToolStoredAreKeyedAgainAtTheNextStart)
{
    for (const ServerBuild &build : serverBuilds()) {
        const std::string label = build.label;
        const QTemporaryDir folder;
        dataPath = folder.path();
        ASSERT_NO_FATAL_FAILURE(start(build)) << label;
        const auto [founder, token] = signUp("founder@example.com");
        const QString keptId = rowId(1999, 0);
        // The person's proper row is made through the server, which gives it its key. Its link
        // holds é as the single character U+00E9.
        const HttpAnswer composed = exchange(
            "POST", "/rest/v1/linkedin_profiles",
            QStringLiteral(R"({"id":"%1","profile_url":"https://www.linkedin.com/in/%2lodie-roux","outreach_status":"message sent"})")
                .arg(keptId, QChar(0xe9))
                .toUtf8(),
            token);
        ASSERT_EQ(composed.status, 201) << label << ": " << composed.body.toStdString();
        // The same name as it looks on screen, but with é written as a plain e followed by the
        // combining accent U+0301. Compared character by character the two links differ.
        const QString decomposedLink = QStringLiteral("https://www.linkedin.com/in/e") + QChar(0x301) + QStringLiteral("lodie-roux");
        // Both rows bring a key of their own, and neither equals the key of the row already there,
        // so the unique index lets them in. The names "decomposed" and "wrong" are only labels;
        // the script walks through the values.
        const QJsonObject staleRows{
            {"decomposed", QJsonObject{{"id", rowId(2000, 0)}, {"user_id", founder}, {"profile_url", decomposedLink},
                                       {"profile_key", QStringLiteral("linkedin.com/in/e") + QChar(0x301) + QStringLiteral("lodie-roux")},
                                       {"headline", "Partner at Northwind"}, {"archived", 0}, {"created_at", "2024-01-01T00:00:00+00:00"}}},
            {"wrong", QJsonObject{{"id", rowId(2001, 0)}, {"user_id", founder}, {"profile_url", "https://www.linkedin.com/in/ada-quill"},
                                  {"profile_key", "linkedin.com/in/someone-else"}, {"archived", 0}, {"created_at", "2024-01-01T00:00:00+00:00"}}},
        };
        // The word is printed after the commit, so reading it back shows that both rows reached
        // the file.
        EXPECT_EQ(runPython(R"py(
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for row in json.loads(sys.argv[2]).values():
    db.execute("INSERT INTO linkedin_profiles (%s) VALUES (%s)" % (", ".join('"%s"' % c for c in row), ", ".join("?" * len(row))),
               list(row.values()))
db.commit()
print("written")
)py",
                            QString::fromUtf8(QJsonDocument(staleRows).toJson(QJsonDocument::Compact))),
                  QStringLiteral("written"))
            << label;

        ASSERT_NO_FATAL_FAILURE(start(build)) << label;
        QHash<QString, QJsonObject> byId;
        for (const QJsonValue &row : rows("linkedin_profiles", token))
            byId.insert(row.toObject().value("id").toString(), row.toObject());
        // Three rows went in: the composed one, the decomposed one and the one with the wrong key.
        // Two remain once the first two have become one.
        EXPECT_EQ(byId.keys().size(), 2) << label << ": the decomposed form's row joined the person's";
        EXPECT_EQ(byId.value(keptId).value("outreach_status").toString(), "message sent") << label;
        // The row kept had no headline, so this one was taken over from the merged row, while the
        // outreach status above is the kept row's own.
        EXPECT_EQ(byId.value(keptId).value("headline").toString(), "Partner at Northwind") << label;
        EXPECT_EQ(byId.value(rowId(2001, 0)).value(PersonKey).toString(), "linkedin.com/in/ada-quill") << label;
        const HttpAnswer decomposedAgain = exchange("POST", "/rest/v1/linkedin_profiles",
                                                    QStringLiteral(R"({"profile_url":"%1"})").arg(decomposedLink).toUtf8(), token);
        EXPECT_EQ(decomposedAgain.status, 409) << label << ": " << decomposedAgain.body.toStdString();
        // The wrong key had reserved this name for a row about somebody else. Once that row is
        // keyed from its own link, the name can be used.
        const HttpAnswer namedWrongly = exchange("POST", "/rest/v1/linkedin_profiles",
                                                 R"({"profile_url":"https://www.linkedin.com/in/someone-else"})", token);
        EXPECT_EQ(namedWrongly.status, 201) << label << ": " << namedWrongly.body.toStdString();
        server.reset();
    }
}
