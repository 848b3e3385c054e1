// The home of unsaved typing follows the account session: typing belongs to the account that
// typed it, is kept for it (on this machine, but its secrets) when its session ends without a
// discard, comes back at its next sign-in and never shows to another account; a kept file that
// cannot be read is moved aside and said, never deleted.
#include "platform/AppSettings.h"
#include "services/auth/AuthService.h"
#include "services/session/UnsavedWork.h"
#include "support/SessionHelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The third member is left at its default here and set to true for the password place below. That
// flag parts the two at sign-out: this typing reaches the kept file, the password does not.
const UnsavedWork::Place typedReply{QStringLiteral("inbox/reply/c-1"), QStringLiteral("your reply to Ada Park in the LinkedIn inbox")};
const UnsavedWork::Place newPasswordPlace{QStringLiteral("settings/password/new"), QStringLiteral("the new password you typed in Settings"), true};

QString keptFolder()
{
    return AppSettings::shared().dataDirectory() + QStringLiteral("/kept-typing");
}

// The id is lower-cased whatever case the session gives it in, so an id "AB-1" is looked for as
// "ab-1.json"; on a case-sensitive disk another spelling would miss the file.
QString keptFileOf(const QString &userId)
{
    return keptFolder() + QLatin1Char('/') + userId.toLower() + QStringLiteral(".json");
}

class UnsavedWorkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Signing out comes before the folder is emptied, because a session that ends with typing
        // held writes a kept file. A failed sign-up below ends the case before its body runs, so
        // no test works with an empty m_userId.
        SessionHelpers::signOut();
        QDir(keptFolder()).removeRecursively();
        m_email = SessionHelpers::uniqueEmail();
        ASSERT_TRUE(SessionHelpers::signUpFresh(m_email));
        m_userId = AuthService::shared().currentUser()->id;
    }

    void TearDown() override
    {
        // Discarding first matters: signing out with typing still held would leave a kept file
        // behind for the next case.
        m_home.discardAll();
        SessionHelpers::signOut();
    }

    // Built with the fixture, before SetUp runs, so it lives through every sign-in and sign-out of
    // a case and has to follow them by itself.
    UnsavedWork m_home;
    QString m_email;
    QString m_userId;
};

// One home goes through three sessions: the owner's, a stranger's, then the owner's again. The
// file is examined between the first two, while nobody is signed in.
TEST_F(UnsavedWorkTest, TypingEndedWithItsSessionComesBackToItsAccountAloneAndItsSecretNever)
{
    m_home.hold(typedReply, QStringLiteral("Thanks, Ada: Tuesday works."));
    m_home.hold(newPasswordPlace, QStringLiteral("a new long passphrase"));
    ASSERT_EQ(m_home.captions(), (QStringList{typedReply.caption, newPasswordPlace.caption}));

    SessionHelpers::signOut();
    EXPECT_TRUE(m_home.isEmpty());
    EXPECT_TRUE(m_home.keepsTypingOfSignedOutAccount());
    QFile kept(keptFileOf(m_userId));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray stored = kept.readAll();
    kept.close();
    EXPECT_TRUE(stored.contains("Tuesday works"));
    EXPECT_FALSE(stored.contains("passphrase"));
    // The mask picks out the group and other bits, so 0 means that only the owner can read or
    // write the file; the folder is held to the same rule below.
    EXPECT_EQ(QFile::permissions(kept.fileName()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(QFile::permissions(keptFolder()) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther), 0);

    ASSERT_TRUE(SessionHelpers::signUpFresh());
    EXPECT_TRUE(m_home.isEmpty()) << "another account sees nothing of the first one's typing";
    EXPECT_TRUE(m_home.held(typedReply.key).isNull());
    SessionHelpers::signOut();

    // The same email brings back the same account, and with it the reply. The password is gone for
    // good, since it was never written.
    ASSERT_TRUE(SessionHelpers::signIn(m_email));
    EXPECT_EQ(m_home.heldText(typedReply.key), QStringLiteral("Thanks, Ada: Tuesday works."));
    EXPECT_FALSE(m_home.holds(newPasswordPlace.key));
    EXPECT_FALSE(QFile::exists(keptFileOf(m_userId))) << "typing taken back is no longer kept on this machine";
}

TEST_F(UnsavedWorkTest, TypingKeptOnThisMachineComesBackInALaterRun)
{
    {
        // An earlier run's home: the session ends unasked, then the app quits from the sign-in screen.
        UnsavedWork earlierRun;
        // The typing is a JSON object this time, not a plain string, so the case also shows that
        // named fields survive the trip through the file.
        earlierRun.hold(typedReply, QJsonObject{{QStringLiteral("days"), QStringLiteral("3")}, {QStringLiteral("context"), QStringLiteral("met at the demo day")}});
        SessionHelpers::signOut();
    }
    ASSERT_TRUE(QFile::exists(keptFileOf(m_userId)));
    // earlierRun is destroyed by now, so m_home is the one home left to take the file back. It
    // held nothing at the sign-out, so what it shows now can only have come from the file.
    ASSERT_TRUE(SessionHelpers::signIn(m_email));
    EXPECT_EQ(m_home.held(typedReply.key).toObject().value(QStringLiteral("context")).toString(), QStringLiteral("met at the demo day"));
    EXPECT_EQ(m_home.captions(), QStringList{typedReply.caption});
}

TEST_F(UnsavedWorkTest, ADiscardDropsEveryPlaceAndKeepsNothingForTheAccount)
{
    m_home.hold(typedReply, QStringLiteral("Thanks"));
    QStringList dropped;
    // Connected before the discard, since a signal sent earlier would be missed; the list then
    // shows one signal for the one place held.
    QObject::connect(&m_home, &UnsavedWork::dropped, [&dropped](const QString &key) { dropped.append(key); });
    m_home.discardAll();
    EXPECT_EQ(dropped, QStringList{typedReply.key});
    SessionHelpers::signOut();
    EXPECT_FALSE(QFile::exists(keptFileOf(m_userId)));
    EXPECT_FALSE(m_home.keepsTypingOfSignedOutAccount());
}

TEST_F(UnsavedWorkTest, AKeptFileThatCannotBeReadIsMovedAsideAndSaid)
{
    // Each text fails at a different depth: no bytes, JSON cut short, no JSON at all, valid JSON
    // with an unknown format number, and the known format with a place that lacks its value.
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", QByteArrayLiteral("{\"format\":1,\"places\":[{\"key\":\"inbox/reply/c-1\",\"capt")},
        {"not JSON", QByteArrayLiteral("reply: Thanks")},
        {"another format", QByteArrayLiteral("{\"format\":7,\"places\":[]}")},
        {"a place without its typing", QByteArrayLiteral("{\"format\":1,\"places\":[{\"key\":\"k\",\"caption\":\"c\"}]}")},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The kept file is read at sign-in, so each pass has to start signed out and write its
        // file before signing in again.
        SessionHelpers::signOut();
        QDir().mkpath(keptFolder());
        // The previous pass left its own file under this name; removing it ensures that the one
        // found below comes from this pass.
        QFile::remove(keptFileOf(m_userId) + QStringLiteral(".unreadable"));
        QFile file(keptFileOf(m_userId));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testCase.text);
        // Closing flushes the bytes to disk before the sign-in reads them.
        file.close();

        ASSERT_TRUE(SessionHelpers::signIn(m_email));
        EXPECT_TRUE(m_home.isEmpty());
        EXPECT_FALSE(QFile::exists(file.fileName()));
        QFile aside(file.fileName() + QStringLiteral(".unreadable"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), testCase.text) << "moved aside as it was, never deleted";
        EXPECT_EQ(m_home.unreadableKept(), QStringLiteral("Typing you had not saved, kept on this computer, could not be read, so it was not "
                                                         "brought back. The file is kept in %1, under a name ending in “.unreadable”.")
                                               .arg(QDir::toNativeSeparators(keptFolder())));
    }
}

} // namespace
