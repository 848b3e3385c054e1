/*
 * Plays both the running application and a later start in one process, with SingleInstance objects
 * that share one socket path. The hand-over tests make one instance primary, send it lines through
 * handOver or a raw QLocalSocket, and collect what its signals announce. Those signals need a
 * turning event loop, so the checks on received URLs come after a waitFor.
 */
#include "app/SingleInstance.h"

#include "support/RunTask.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    // Lies in the test's own temporary folder, so a test never meets another test's socket or that
    // of an application in use.
    QString socketPath() const { return m_folder.filePath(QStringLiteral("instance.socket")); }

    QTemporaryDir m_folder;
};

TEST_F(SingleInstanceTest, SecondStartHandsItsUrlsToTheFirst)
{
    SingleInstance first(socketPath());
    ASSERT_TRUE(first.becomePrimary());
    QStringList received;
    QObject::connect(&first, &SingleInstance::urlReceived, [&received](const QString &url) { received << url; });

    SingleInstance second(socketPath());
    EXPECT_FALSE(second.becomePrimary());
    const QStringList urls = {QStringLiteral("dorizozo://reset#type=recovery&access_token=a"), QStringLiteral("https://example.com/x")};
    // The hand-over blocks on the socket, so the first instance answers from a queued call.
    bool handedOver = false;
    QTimer::singleShot(0, [&] { handedOver = second.handOver(urls); });
    ASSERT_TRUE(waitFor([&] { return received.size() == 2; }));
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(received, urls);
}

TEST_F(SingleInstanceTest, HandOverDropsLinesThatAreNotUrls)
{
    SingleInstance first(socketPath());
    ASSERT_TRUE(first.becomePrimary());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    QStringList received;
    QObject::connect(&first, &SingleInstance::urlReceived, [&received](const QString &url) { received << url; });

    QLocalSocket client;
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(2000));
    // Three lines: plain text, an empty one and a URL. Only the URL may come out, and the whole
    // hand-over still counts as one activation.
    client.write("not a url\n\ndorizozo://open\n");
    client.flush();
    client.disconnectFromServer();
    ASSERT_TRUE(waitFor([&] { return activations.count() == 1; }));
    EXPECT_EQ(received, QStringList{QStringLiteral("dorizozo://open")});
}

TEST_F(SingleInstanceTest, OversizedHandOverIsRefusedWhole)
{
    SingleInstance first(socketPath());
    ASSERT_TRUE(first.becomePrimary());
    QStringList received;
    QObject::connect(&first, &SingleInstance::urlReceived, [&received](const QString &url) { received << url; });

    QLocalSocket client;
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(2000));
    // The second line alone is 100 * 1024 = 102400 bytes. The valid first line must be dropped
    // with it, so no URL may be announced before the size is known to be acceptable.
    client.write("dorizozo://first\n" + QByteArray(100 * 1024, 'a') + "\n");
    client.flush();
    client.disconnectFromServer();

    // This later hand-over ends the wait: finding its URL alone shows that the oversized one left
    // nothing behind and that the primary still answers.
    SingleInstance(socketPath()).handOver({QStringLiteral("dorizozo://second")});
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{QStringLiteral("dorizozo://second")});
}

TEST_F(SingleInstanceTest, StaleSocketFromACrashedInstanceDoesNotBlockTheNextStart)
{
    {
        // A plain file at the socket's path plays the left-over of a crash.
        QFile stale(socketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance fresh(socketPath());
    EXPECT_TRUE(fresh.becomePrimary());
    // A further start finds fresh answering, so fresh did not merely report success.
    SingleInstance later(socketPath());
    EXPECT_FALSE(later.becomePrimary());
}

TEST(SingleInstanceNameTest, DefaultSocketLivesInTheUsersRuntimeFolder)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    ASSERT_FALSE(runtime.isEmpty());
    // The slash keeps out a sibling folder whose name only begins alike.
    EXPECT_TRUE(SingleInstance::defaultServerName().startsWith(runtime + QLatin1Char('/')));
}

} // namespace
