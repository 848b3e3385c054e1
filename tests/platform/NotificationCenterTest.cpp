/*
 * Checks who gets a posted notification, on which thread and in what order. A post from the main
 * thread runs its observers before it returns, while one from another thread is queued for the
 * main thread. An observer lasts until its receiver is destroyed or its id is removed. The center
 * is shared by the whole process, so each test uses names of its own.
 */
#include "platform/NotificationCenter.h"
#include "support/RunTask.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>

TEST(NotificationCenter, DeliversOnlyToObserversOfTheName)
{
    QObject receiver;
    QStringList seen;
    NotificationCenter::shared().observe(QStringLiteral("InvestorProcessed"), &receiver,
                                         [&](const QVariantMap &info) { seen << info.value("id").toString(); });
    NotificationCenter::shared().observe(QStringLiteral("Other"), &receiver,
                                         [&](const QVariantMap &) { seen << QStringLiteral("wrong"); });

    NotificationCenter::shared().post(QStringLiteral("InvestorProcessed"), {{"id", "a1"}});

    // No events are processed before this, so the observer ran inside post.
    EXPECT_EQ(seen, QStringList{"a1"});
}

TEST(NotificationCenter, PostsFromAnotherThreadArriveOnTheMainThreadInOrder)
{
    QObject receiver;
    QList<int> order;
    bool allOnMainThread = true;
    NotificationCenter::shared().observe(QStringLiteral("AutomationProgress"), &receiver, [&](const QVariantMap &info) {
        allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
        order << info.value("n").toInt();
    });

    constexpr int count = 200;
    std::unique_ptr<QThread> poster(QThread::create([] {
        for (int n = 0; n < count; ++n)
            NotificationCenter::shared().post(QStringLiteral("AutomationProgress"), {{"n", n}});
    }));
    poster->start();
    // The main thread is blocked until all 200 posts are made, so they pile up and are delivered
    // only once waitFor processes events.
    poster->wait();

    ASSERT_TRUE(waitFor([&] { return order.size() == count; }));
    EXPECT_TRUE(allOnMainThread);
    for (int n = 0; n < count; ++n)
        ASSERT_EQ(order[n], n);
}

TEST(NotificationCenter, ReceiverDestroyedBeforeDeliveryIsNotCalled)
{
    int calls = 0;
    auto receiver = std::make_unique<QObject>();
    NotificationCenter::shared().observe(QStringLiteral("BrowserLogUpdate"), receiver.get(),
                                         [&](const QVariantMap &) { ++calls; });

    std::unique_ptr<QThread> poster(QThread::create(
        [] { NotificationCenter::shared().post(QStringLiteral("BrowserLogUpdate")); }));
    poster->start();
    poster->wait();
    receiver.reset(); // the queued post has not been delivered yet

    // Gives the queued post its chance to arrive; the post after it covers direct delivery to a
    // receiver that is gone.
    QCoreApplication::processEvents();
    NotificationCenter::shared().post(QStringLiteral("BrowserLogUpdate"));
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, RemovedObserverIsNotCalledEvenWithinTheSamePost)
{
    QObject receiver;
    int secondCalls = 0;
    int secondId = 0;
    // The id is captured by reference because it is known only after the second observe. This
    // observer, registered first, runs first and removes the second while the post is still going
    // through its observers.
    NotificationCenter::shared().observe(QStringLiteral("AppWillTerminate"), &receiver,
                                         [&](const QVariantMap &) { NotificationCenter::shared().removeObserver(secondId); });
    secondId = NotificationCenter::shared().observe(QStringLiteral("AppWillTerminate"), &receiver,
                                                    [&](const QVariantMap &) { ++secondCalls; });

    NotificationCenter::shared().post(QStringLiteral("AppWillTerminate"));
    EXPECT_EQ(secondCalls, 0);
}
