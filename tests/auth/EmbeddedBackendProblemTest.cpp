// What the sign-in screen says when the built-in backend cannot open the founder's data: each
// cause made real on a throw-away data folder where it can be, through the backend itself.
#include "services/auth/EmbeddedBackendProblem.h"

#include "EmbeddedBackend.h"
#include "SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using EmbeddedBackendProblem::Cause;

// The backend's failure on the folder as the case leaves it; empty when it started.
QString startFailure(const QString &folder)
{
    EmbeddedBackend backend;
    backend.setDemoInvestorCount(0);
    QString failure;
    if (backend.start(folder, 0, &failure)) {
        backend.stop();
        return {};
    }
    return failure;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct ProblemCase
{
    const char *what;
    // Prepares the folder (a fresh one that a first start has filled) and returns the data folder.
    std::function<QString(const QString &folder)> prepare;
    Cause cause;
    bool namesTheFolder;
    // Root may write everywhere: a refused permission cannot be made for it.
    bool needsAnOrdinaryUser = false;
};

TEST(EmbeddedBackendProblemTest, EachCauseGetsItsOwnSentenceWithItsNextStep)
{
    const ProblemCase cases[] = {
        {"a damaged database", [](const QString &folder) {
             EXPECT_TRUE(writeFile(QDir(folder).filePath(QStringLiteral("backend.sqlite")), QByteArray(4096, 'x')));
             QFile::remove(QDir(folder).filePath(QStringLiteral("backend.sqlite-wal")));
             QFile::remove(QDir(folder).filePath(QStringLiteral("backend.sqlite-shm")));
             return folder;
         }, Cause::DamagedFile, true},
        {"a damaged token secret", [](const QString &folder) {
             EXPECT_TRUE(writeFile(QDir(folder).filePath(QStringLiteral("jwt-secret")), QByteArray("short")));
             return folder;
         }, Cause::DamagedFile, true},
        {"a newer version's data", [](const QString &folder) {
             SqliteDatabase db;
             EXPECT_TRUE(db.open(QDir(folder).filePath(QStringLiteral("backend.sqlite"))));
             EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (9999, '2031-01-01')")));
             return folder;
         }, Cause::NewerVersion, false},
        {"a file where the folder should be", [](const QString &folder) {
             const QString blocker = QDir(folder).filePath(QStringLiteral("in-the-way"));
             EXPECT_TRUE(writeFile(blocker, "x"));
             return blocker + QStringLiteral("/data");
         }, Cause::NoPermission, true},
        {"a folder the founder may not change", [](const QString &folder) {
             EXPECT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
             EXPECT_TRUE(QFile::setPermissions(QDir(folder).filePath(QStringLiteral("backend.sqlite")), QFileDevice::ReadOwner));
             return folder;
         }, Cause::NoPermission, true, true},
    };
    for (const ProblemCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsAnOrdinaryUser && ::geteuid() == 0)
            continue;
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString folder = home.filePath(QStringLiteral("data"));
        ASSERT_TRUE(startFailure(folder).isEmpty()) << "a first start fills the folder";
        const QString dataFolder = c.prepare(folder);
        const QString failure = startFailure(dataFolder);
        ASSERT_FALSE(failure.isEmpty()) << "the backend refuses the folder";
        EXPECT_EQ(EmbeddedBackendProblem::causeOf(dataFolder, failure), c.cause) << failure.toStdString();
        const QString text = EmbeddedBackendProblem::textFor(c.cause, dataFolder);
        EXPECT_EQ(text.contains(QDir::toNativeSeparators(dataFolder)), c.namesTheFolder) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("so you cannot sign in or sign up"))) << text.toStdString();
        EXPECT_FALSE(text.contains(failure)) << "the backend's own words stay in the log";
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// A newer version's file is refused before anything in it changes, so the newer version opens
// it again as it left it.
TEST(EmbeddedBackendProblemTest, ANewerVersionsDataIsLeftAsItWas)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("data"));
    ASSERT_TRUE(startFailure(folder).isEmpty());
    {
        SqliteDatabase db;
        ASSERT_TRUE(db.open(QDir(folder).filePath(QStringLiteral("backend.sqlite"))));
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (9999, '2031-01-01');"
                                           "CREATE TABLE newer_only (id INTEGER);")));
    }
    ASSERT_FALSE(startFailure(folder).isEmpty());
    SqliteDatabase db;
    ASSERT_TRUE(db.open(QDir(folder).filePath(QStringLiteral("backend.sqlite"))));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM schema_migrations WHERE version > 9999")), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT max(version) FROM schema_migrations")), 9999);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'newer_only'")), 1);
}

// Causes no test can make on its own disk are read from the words SQLite and the system use.
TEST(EmbeddedBackendProblemTest, AFullDiskIsReadFromTheFailure)
{
    QTemporaryDir home;
    for (const char *failure : {"database or disk is full", "cannot create the token secret /x/jwt-secret: No space left on device"}) {
        SCOPED_TRACE(failure);
        EXPECT_EQ(EmbeddedBackendProblem::causeOf(home.path(), QString::fromLatin1(failure)), Cause::DiskFull);
    }
    EXPECT_EQ(EmbeddedBackendProblem::causeOf(home.path(), QStringLiteral("cannot listen on 127.0.0.1:0")), Cause::Unknown);
    EXPECT_TRUE(EmbeddedBackendProblem::textFor(Cause::DiskFull, home.path()).contains(QStringLiteral("Free some space")));
}

} // namespace
