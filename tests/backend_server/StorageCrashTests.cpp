// Storage writes of the real server killed (kill -9) at each of their steps, and the server
// started again on the same folder: every row has its file with the size the row gives, every
// file has its row, nothing is left in the temporary area, and the write is there whole or not
// at all. Runs against this build's server and, when DORIZOZO_RELEASE_BACKEND names one, a
// release build's.
#include "RawHttpClient.h"
#include "ServerProcess.h"
#include "SqliteDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace {

constexpr auto CrashPointVariable = "DORIZOZO_TEST_CRASH_POINT";
const QByteArray OldContent(40000, 'o');
const QByteArray NewContent(90000, 'n');

} // namespace

class StorageCrashTest : public ::testing::Test
{
protected:
    enum class Write { Replace, Create, Delete };
    enum class Outcome { Old, New, Gone };

    void start(const ServerBuild &build, const QString &crashPoint = {})
    {
        server.reset();
        QProcessEnvironment environment;
        if (!crashPoint.isEmpty())
            environment.insert(QString::fromLatin1(CrashPointVariable), crashPoint);
        server = std::make_unique<ServerProcess>(build.program, dataPath, environment);
        ASSERT_TRUE(server->waitUntilListening()) << build.label;
    }

    HttpAnswer exchange(const QByteArray &request)
    {
        RawHttpClient client(server->port);
        client.send(request);
        return client.readAnswer();
    }

    QByteArray request(const QByteArray &method, const QByteArray &name, const QByteArray &body = {},
                       const QByteArray &type = {}) const
    {
        QByteArray head = method + " /storage/v1/object/pitch-decks/" + userId + '/' + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "apikey: " + server->anonKey + "\r\nAuthorization: Bearer " + token + "\r\nx-upsert: true\r\n";
        if (!type.isEmpty())
            head += "Content-Type: " + type + "\r\n";
        return head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    void signUp()
    {
        const QByteArray body = R"({"email":"keeper@example.com","password":"a long passphrase"})";
        const HttpAnswer session = exchange("POST /auth/v1/signup HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + server->anonKey
                                            + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        ASSERT_EQ(session.status, 200) << session.body.toStdString();
        token = session.object().value("access_token").toString().toLatin1();
        userId = session.object().value("user").toObject().value("id").toString().toLatin1();
    }

    // The rows' sizes and the files' sizes, by object path; the temporary area's files apart.
    QMap<QString, qint64> rows() const
    {
        SqliteDatabase db;
        EXPECT_TRUE(db.open(QDir(dataPath).filePath("backend.sqlite")));
        SqliteStatement all = db.prepare(QStringLiteral("SELECT bucket || '/' || name, size FROM storage_objects"));
        QMap<QString, qint64> sizes;
        while (all.next())
            sizes.insert(all.text(0), all.int64(1));
        return sizes;
    }
    QMap<QString, qint64> files() const
    {
        const QDir storage(QDir(dataPath).filePath("storage"));
        QMap<QString, qint64> sizes;
        for (QDirIterator it(storage.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = storage.relativeFilePath(it.next());
            if (!path.startsWith(QLatin1String(".incoming/")))
                sizes.insert(path, it.fileInfo().size());
        }
        return sizes;
    }
    QStringList leftInTemporaryArea() const
    {
        QStringList left = QDir(QDir(dataPath).filePath("storage/.incoming")).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral(".lock"));
        return left;
    }

    QString dataPath;
    std::unique_ptr<ServerProcess> server;
    QByteArray token;
    QByteArray userId;
};

TEST_F(StorageCrashTest, AfterAKillAtAnyStepEveryRowHasItsFileAndEveryFileItsRow)
{
    struct Case
    {
        const char *label;
        const char *crashPoint;
        Write write;
        Outcome outcome;
    };
    const QList<Case> cases = {
        {"a replacing upload killed once its bytes are staged", "upload staged", Write::Replace, Outcome::Old},
        {"a replacing upload killed once its row is committed", "upload committed", Write::Replace, Outcome::New},
        {"a replacing upload killed once its file is in place", "upload placed", Write::Replace, Outcome::New},
        {"a new object's upload killed once its bytes are staged", "upload staged", Write::Create, Outcome::Gone},
        {"a new object's upload killed once its row is committed", "upload committed", Write::Create, Outcome::New},
        {"a delete killed once its row is gone", "delete committed", Write::Delete, Outcome::Gone},
        {"a delete killed once its file is gone", "delete removed", Write::Delete, Outcome::Gone},
    };
    for (const ServerBuild &build : serverBuilds()) {
        const QTemporaryDir folder;
        dataPath = folder.path();
        ASSERT_NO_FATAL_FAILURE(start(build)) << build.label;
        ASSERT_NO_FATAL_FAILURE(signUp()) << build.label;
        int created = 0;
        for (const Case &test : cases) {
            const std::string label = std::string(build.label) + ", " + test.label;
            const QByteArray name = test.write == Write::Create ? "new-" + QByteArray::number(++created) + ".pdf" : "deck.pdf";
            if (test.write != Write::Create) {
                ASSERT_EQ(exchange(request("POST", name, OldContent, "text/plain")).status, 200) << label;
            }

            ASSERT_NO_FATAL_FAILURE(start(build, QString::fromLatin1(test.crashPoint))) << label;
            RawHttpClient writer(server->port);
            writer.send(test.write == Write::Delete ? request("DELETE", name) : request("POST", name, NewContent, "application/pdf"));
            ASSERT_TRUE(server->waitUntilKilled()) << label << ": the server never reached " << test.crashPoint;

            ASSERT_NO_FATAL_FAILURE(start(build)) << label;
            EXPECT_EQ(rows(), files()) << label << ": rows and files disagree";
            EXPECT_EQ(leftInTemporaryArea(), QStringList()) << label;
            const HttpAnswer stored = exchange(request("GET", name));
            switch (test.outcome) {
            case Outcome::Old:
                EXPECT_EQ(stored.status, 200) << label;
                EXPECT_TRUE(stored.body == OldContent) << label << ": " << stored.body.size() << " bytes";
                EXPECT_EQ(stored.header("Content-Type"), "text/plain") << label;
                break;
            case Outcome::New:
                EXPECT_EQ(stored.status, 200) << label;
                EXPECT_TRUE(stored.body == NewContent) << label << ": " << stored.body.size() << " bytes";
                EXPECT_EQ(stored.header("Content-Type"), "application/pdf") << label;
                break;
            case Outcome::Gone:
                EXPECT_EQ(stored.status, 404) << label;
                break;
            }
        }
    }
}
