/*
 * Covers two ends of the log traffic that runs over NotificationCenter. AppLogManager listens for
 * browser, command and bridge notifications and turns them into entries, while LoggingService
 * buffers entries and, when asked, posts the newest ones as bridge notifications. The collector
 * must exist before anything is posted to it, and the receiver in the second test is attached late
 * on purpose.
 */
#include "services/infra/AppLogManager.h"
#include "services/infra/LoggingService.h"
#include "services/infra/LogsViewModel.h"

#include "support/RunTask.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

TEST(AppLogManagerTest, CollectsTextLinesAndIgnoresOthers)
{
    AppLogManager collector;
    NotificationCenter &center = NotificationCenter::shared();
    // Six posts give four entries. The number 42 and the wrong key are dropped, but the bridge
    // post without a message is kept as "Unknown message". The order of posting is kept, so the
    // entries are page loaded, boom, Unknown message and page loaded again.
    center.post(AppLogManager::BrowserLogNotification, {{QStringLiteral("message"), 42}});
    center.post(AppLogManager::BrowserLogNotification, {{QStringLiteral("log"), QStringLiteral("wrong key")}});
    center.post(AppLogManager::BrowserLogNotification, {{QStringLiteral("message"), QStringLiteral("page loaded")}});
    center.post(AppLogManager::CommandErrorNotification, {{QStringLiteral("error"), QStringLiteral("boom")}});
    center.post(LogsViewModel::PythonBridgeLogNotification, {{QStringLiteral("other"), 1}});
    center.post(AppLogManager::CommandOutputNotification, {{QStringLiteral("output"), QStringLiteral("page loaded")}});
    ASSERT_TRUE(waitFor([&] { return collector.logs().size() == 4; }));
    const QList<AppLogManager::LogEntry> &logs = collector.logs();
    EXPECT_EQ(logs.at(0).category, QStringLiteral("Browser"));
    EXPECT_EQ(logs.at(1).level, QStringLiteral("error"));
    EXPECT_EQ(logs.at(1).category, QStringLiteral("CommandError"));
    EXPECT_EQ(logs.at(2).level, QStringLiteral("info"));
    EXPECT_EQ(logs.at(2).category, QStringLiteral("PythonBridge"));
    EXPECT_EQ(logs.at(2).message, QStringLiteral("Unknown message"));
    EXPECT_NE(logs.at(0).id, logs.at(3).id) << "same text, new id";
}

TEST(LoggingServiceTest, BuffersPostsAndAnswersRequestsWithTheNewestFifty)
{
    // Without a stored identifier the service has to make one and store it: 36 characters in
    // capitals, the length of a UUID with hyphens and no braces.
    Defaults::standard().remove(QStringLiteral("DeviceIdentifier"));
    LoggingService service;
    service.log(QStringLiteral("notice"), QStringLiteral("Test"), QStringLiteral("first"));
    const QString device = Defaults::standard().text(QStringLiteral("DeviceIdentifier"));
    EXPECT_EQ(device.size(), 36);
    EXPECT_EQ(device, device.toUpper());
    EXPECT_EQ(service.bufferedEntries().first().deviceId, device);
    EXPECT_FALSE(service.bufferedEntries().first().toJson().contains(QStringLiteral("userId")));

    for (int i = 0; i < 80; ++i)
        service.log(QStringLiteral("info"), QStringLiteral("Test"), QStringLiteral("line %1").arg(i));
    ASSERT_EQ(service.bufferedEntries().size(), 81);

    QObject receiver;
    QStringList posted;
    // Attached after the 81 entries were logged, so posted holds just what the request sends.
    NotificationCenter::shared().observe(LogsViewModel::PythonBridgeLogNotification, &receiver,
                                         [&](const QVariantMap &info) { posted.append(info.value(QStringLiteral("message")).toString()); });
    service.handleLogRequest();
    ASSERT_EQ(posted.size(), 51);
    EXPECT_EQ(posted.first(), QStringLiteral("line 30"));
    EXPECT_EQ(posted.at(49), QStringLiteral("line 79"));
    EXPECT_EQ(posted.last(), QStringLiteral("Sent 50 recent logs to LogsView"));

    service.flush();
    EXPECT_TRUE(service.bufferedEntries().isEmpty());
}

} // namespace
